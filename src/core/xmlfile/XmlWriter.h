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

// Writes a document of elements, attributes and text straight into its text, as every file of the
// program is written: raw (no declaration, no indentation), UTF-8, attributes in the order written,
// empty elements as "<a/>". A value or text holding a character XML 1.0 cannot carry (a control
// character, a noncharacter, bytes that are no UTF-8) throws AppError "The XML file cannot be written:
// ..." naming the attribute or element, so nothing a conforming parser would refuse is ever written.
class Writer {
public:
    // Starts a child of the element open last, or the root.
    void Start(const Name& element);
    // An attribute of the element started last; only before its first child.
    void Attribute(const Name& attribute, std::string_view value);
    // Text inside the element started last; nothing for an empty text, so the element stays "<a/>".
    void Text(std::string_view text);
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
