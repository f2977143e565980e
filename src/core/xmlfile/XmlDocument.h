#pragma once

// A parsed XML document, read-only: what every reader of the program walks. Built from the one
// parser's events (XmlParser.h), so it holds only what a well-formed document can hold. Names, values
// and text live in one block of UTF-8 and nodes in one array, so a table of thousands of rows costs a
// few allocations, not one per value.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::xml {

class Document;

enum class NodeKind : std::uint8_t { Document, Element, Text, Comment, ProcessingInstruction };

struct ReadOptions {
    // Text of blanks only (spaces, tabs, line ends) is dropped unless kept here, so a file indented by
    // hand reads like one written without indentation. A CDATA section is text like any other.
    bool keepBlankText = false;
};

// An attribute of an element, in start-tag order. A default-made one is none (false), with an empty name
// and value.
class Attribute {
public:
    Attribute() = default;
    explicit operator bool() const { return doc_ != nullptr; }
    std::string_view name() const;
    std::string_view value() const;
    // The attribute after it in the start tag, or none.
    Attribute Next() const;

private:
    friend class Node;
    Attribute(const Document* doc, std::uint32_t index, std::uint32_t end)
        : doc_(doc), index_(index), end_(end) {}
    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0, end_ = 0;
};

// A node of a Document: the document itself, an element, a text, a comment or a processing
// instruction. A default-made one is none (false); every step that finds nothing gives none, and every
// step from none gives none again, so a path of steps needs one test at its end.
class Node {
public:
    Node() = default;
    explicit operator bool() const { return doc_ != nullptr; }
    bool operator==(const Node&) const = default;

    // Only for a node that is one.
    NodeKind kind() const;
    bool IsElement() const { return doc_ && kind() == NodeKind::Element; }
    // An element's name or an instruction's target; empty for other nodes.
    std::string_view name() const;
    // A text's, comment's or instruction's content; empty for an element.
    std::string_view value() const;

    Node Parent() const;
    Node FirstChild() const;
    Node NextSibling() const;
    // The first child element of that name.
    Node Child(std::string_view name) const;
    // The next sibling element of that name.
    Node NextSibling(std::string_view name) const;

    Attribute FirstAttribute() const;
    // The first attribute of that name.
    Attribute FindAttribute(std::string_view name) const;

    // An element's text and CDATA with its descendants', joined in document order; a comment's,
    // instruction's or text's own content.
    std::string Text() const;

private:
    friend class Document;
    friend class Attribute;
    Node(const Document* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const Document* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

class Document {
public:
    // The XML declaration as written; present is false when the document has none.
    struct Declaration {
        bool present = false;
        std::string version, encoding;
        int standalone = -1; // -1 absent, 0 "no", 1 "yes"
    };

    // Parses the bytes whole. Throws SyntaxError (XmlParser.h) with the parser's reason, line and column
    // when they are not a well-formed document the program reads.
    static Document Parse(std::string_view bytes, const ReadOptions& options = {});

    // The document node: its children are the comments and processing instructions outside the root,
    // and the root element.
    Node Top() const { return Node(this, 0); }
    // The root element.
    Node Root() const;
    const Declaration& declaration() const { return declaration_; }

private:
    friend class Node;
    friend class Attribute;
    friend class DocumentBuilder;

    static constexpr std::uint32_t kNone = UINT32_MAX;
    // Strings are offsets and lengths into text_.
    struct NodeRecord {
        std::uint32_t name = 0, nameLength = 0;
        // An element's attributes: the first and how many; other nodes' value.
        std::uint32_t value = 0, valueLength = 0;
        std::uint32_t parent = kNone, firstChild = kNone, nextSibling = kNone;
        NodeKind kind = NodeKind::Document;
    };
    struct AttributeRecord {
        std::uint32_t name = 0, nameLength = 0, value = 0, valueLength = 0;
    };

    std::string_view View(std::uint32_t at, std::uint32_t length) const {
        return {text_.data() + at, length};
    }

    std::string text_;
    std::vector<NodeRecord> nodes_;
    std::vector<AttributeRecord> attributes_;
    Declaration declaration_;
};

// Walked once per attribute or row of a table: defined here, so they cost no call.

inline std::string_view Attribute::name() const {
    if (!doc_) return {};
    const Document::AttributeRecord& a = doc_->attributes_[index_];
    return doc_->View(a.name, a.nameLength);
}

inline std::string_view Attribute::value() const {
    if (!doc_) return {};
    const Document::AttributeRecord& a = doc_->attributes_[index_];
    return doc_->View(a.value, a.valueLength);
}

inline Attribute Attribute::Next() const {
    return index_ + 1 < end_ ? Attribute(doc_, index_ + 1, end_) : Attribute();
}

inline NodeKind Node::kind() const {
    return doc_->nodes_[index_].kind;
}

inline std::string_view Node::name() const {
    if (!doc_) return {};
    const Document::NodeRecord& n = doc_->nodes_[index_];
    return doc_->View(n.name, n.nameLength);
}

inline std::string_view Node::value() const {
    if (!doc_) return {};
    const Document::NodeRecord& n = doc_->nodes_[index_];
    return n.kind == NodeKind::Element ? std::string_view() : doc_->View(n.value, n.valueLength);
}

inline Node Node::Parent() const {
    if (!doc_) return {};
    const std::uint32_t parent = doc_->nodes_[index_].parent;
    return parent == Document::kNone ? Node() : Node(doc_, parent);
}

inline Node Node::FirstChild() const {
    if (!doc_) return {};
    const std::uint32_t child = doc_->nodes_[index_].firstChild;
    return child == Document::kNone ? Node() : Node(doc_, child);
}

inline Node Node::NextSibling() const {
    if (!doc_) return {};
    const std::uint32_t next = doc_->nodes_[index_].nextSibling;
    return next == Document::kNone ? Node() : Node(doc_, next);
}

inline Attribute Node::FirstAttribute() const {
    if (!doc_) return {};
    const Document::NodeRecord& n = doc_->nodes_[index_];
    if (n.kind != NodeKind::Element || n.valueLength == 0) return {};
    return Attribute(doc_, n.value, n.value + n.valueLength);
}

} // namespace zantor::xml
