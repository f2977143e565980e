#pragma once

// A part of a zip package read as a stream of XML events, for the parts that grow with the sheet:
// the whole document is never held, only the event at hand.

#include "workbook/ZipPackage.h"

#include <string>
#include <string_view>

namespace zantor::workbook {

class XmlEvents {
public:
    virtual ~XmlEvents() = default;
    // An element's start: its local name (the part after a namespace prefix) and its attributes as
    // name, value pairs ended by a null name. Throwing stops the stream and leaves StreamXml with it.
    virtual void Start(std::string_view localName, const char** attributes) = 0;
    virtual void End() = 0;
    // Character data of the innermost open element, in one or more pieces.
    virtual void Text(std::string_view text) = 0;
};

// Streams the part through the program's one XML parser into the events. Fails as ZipPackage::LoadXml
// does when the part is missing, damaged, too large, not well-formed or declares a document type.
void StreamXml(const ZipPackage& package, const std::string& part, XmlEvents& events);

// The value of the attribute of exactly this name, or nullptr.
const char* FindAttribute(const char** attributes, std::string_view name);

} // namespace zantor::workbook
