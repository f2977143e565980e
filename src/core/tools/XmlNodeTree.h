#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

// The kinds of node the XML tool shows, in the order of their images.
enum class XmlNodeKind { File = 0, Element = 1, Attribute = 2, ProcessingInstruction = 3, Declaration = 4 };

struct XmlNode {
    XmlNodeKind kind = XmlNodeKind::File;
    std::string name;  // element, attribute or declaration name, or the instruction's target
    std::string value; // attribute value, instruction data, or an element's own text
    std::size_t parent = 0;
    std::vector<std::size_t> children;
};

// Nodes in document order, node 0 being the file itself. Children are held by index, so neither
// building nor dropping a deeply nested tree recurses.
struct XmlNodeTree {
    std::vector<XmlNode> nodes;
};

// Parses a whole XML text into the tree the XML tool shows: under the file node the declaration
// (its pseudo-attributes as attribute children), the processing instructions and the root element;
// under an element its attributes in start-tag order, then its child elements and processing
// instructions in document order. An element's value is its own text and CDATA, references
// resolved, joined and trimmed of blanks; comments are left out. Names and values are UTF-8,
// whatever the encoding the document declares (UTF-8, UTF-16, or one byte per character such as
// windows-1252 or ISO-8859-2).
// Read by the program's one XML parser: throws AppError "Error in reading file "<sourceName>". <reason>"
// when the text is not well-formed XML (the parser's reason, line and column), holds a document type
// declaration, or declares an encoding this program cannot read (naming it). No external file or
// entity is ever read.
XmlNodeTree ReadXmlNodeTree(std::string_view text, const std::string& sourceName);

} // namespace zantor
