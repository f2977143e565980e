#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zantor::xml {

// An element or attribute name judged once, so a name written thousands of times (a table's row and
// its columns) is checked once. Throws AppError "The XML file cannot be written: the element name "a b"
// is not a valid XML name." for a name that is none.
class Name {
public:
    enum class Kind { Element, Attribute };
    Name(std::string_view name, Kind kind);
    std::string_view text() const { return text_; }

private:
    std::string text_;
};

// Writes a document of elements and attributes straight into its text, byte for byte as Serialize
// writes the same document built with pugixml (raw, no declaration, empty elements as "<a/>"), without
// building it. Every value is checked as Serialize checks it: a character XML 1.0 cannot carry throws
// the same AppError, naming the attribute and its element.
class Writer {
public:
    // Starts a child of the element open last, or the root.
    void Start(const Name& element);
    // An attribute of the element started last; only before its first child.
    void Attribute(const Name& attribute, std::string_view value);
    // Ends the element started last.
    void End();
    // The text written; every element must have ended.
    std::string Take();

private:
    void CloseStartTag();

    std::string out_;
    std::vector<const Name*> open_;
    bool startTagOpen_ = false;
};

} // namespace zantor::xml
