#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::xml {

class FlatDocument;

// Whether n bytes at a and b are the same, compared a word at a time in place: meant for names, which
// are short, where a call would cost more than the comparison.
inline bool SameBytes(const char* a, const char* b, std::size_t n) {
    const auto same = [&](std::size_t at, auto word) {
        decltype(word) x, y;
        std::memcpy(&x, a + at, sizeof x);
        std::memcpy(&y, b + at, sizeof y);
        return x == y;
    };
    if (n >= 8) {
        // The last word overlaps the one before it.
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (!same(i, std::uint64_t())) return false;
        return same(n - 8, std::uint64_t());
    }
    if (n >= 4) return same(0, std::uint32_t()) && same(n - 4, std::uint32_t());
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

// An attribute of a FlatDocument, read the way a pugi::xml_attribute is (the names match, so a reader
// written once serves both); name and value are views into the document.
class FlatAttribute {
public:
    FlatAttribute() = default;
    explicit operator bool() const { return doc_ != nullptr; }
    std::string_view name() const;
    std::string_view value() const;
    FlatAttribute next_attribute() const;

private:
    friend class FlatNode;
    FlatAttribute(const FlatDocument* doc, std::uint32_t index, std::uint32_t end)
        : doc_(doc), index_(index), end_(end) {}
    const FlatDocument* doc_ = nullptr;
    std::uint32_t index_ = 0, end_ = 0;
};

// An element of a FlatDocument, read the way a pugi::xml_node is. Every node of such a document is an
// element: anything else makes the scan hand the text to the full parser.
class FlatNode {
public:
    FlatNode() = default;
    explicit operator bool() const { return doc_ != nullptr; }
    pugi::xml_node_type type() const { return doc_ ? pugi::node_element : pugi::node_null; }
    std::string_view name() const;
    FlatAttribute first_attribute() const;
    FlatNode first_child() const;
    FlatNode next_sibling() const;
    // The first child element of that name, or none.
    FlatNode child(std::string_view name) const;

private:
    friend class FlatDocument;

    FlatNode(const FlatDocument* doc, std::uint32_t index) : doc_(doc), index_(index) {}
    const FlatDocument* doc_ = nullptr;
    std::uint32_t index_ = 0;
};

// A quick reading of XML text that takes only the plain shape the program writes its table files in,
// and what editing them by hand commonly adds: elements, attributes in double quotes whose values may
// hold the five named entities, whitespace between elements. It keeps views into the text, which must
// outlive it. Anything beyond that (a declaration, a comment, text, a character reference, a control
// character, single quotes, a name beyond ASCII, a mismatched or unclosed tag...) ends the scan with
// false, without judging whether it is well-formed: the caller then reads the text with pugixml, so
// errors and the odd cases are always pugixml's. What the scan takes, pugixml reads to the same
// elements and attributes.
class FlatDocument {
public:
    // text[size] must be a zero byte, as after a std::string's or a read file's bytes.
    bool Scan(const char* text, std::size_t size);
    FlatNode document_element() const;

private:
    friend class FlatNode;
    friend class FlatAttribute;
    // Records hold offsets into the text rather than views, at a third of the size: a table's records
    // come to about as much memory as its file, and every page of it touched anew costs.
    struct Element {
        std::uint32_t name = 0;
        std::uint16_t nameLength = 0, attributeCount = 0;
        std::uint32_t firstAttribute = 0;
        std::uint32_t firstChild = kNone, nextSibling = kNone;
    };
    struct Attribute {
        // value indexes side_ when valueLength is kSide.
        std::uint32_t name = 0, value = 0;
        std::uint16_t nameLength = 0, valueLength = 0;
    };
    static constexpr std::uint32_t kNone = UINT32_MAX;
    static constexpr std::uint16_t kSide = UINT16_MAX;

    std::string_view Name(std::uint32_t at, std::uint16_t length) const { return {text_ + at, length}; }

    const char* text_ = nullptr;
    std::vector<Element> elements_;
    std::vector<Attribute> attributes_;
    // Values that held entities, decoded, and values too long for a record's length.
    std::vector<std::string_view> side_;
    std::deque<std::string> decoded_;
};

// Read once per attribute of a table: defined here, so they cost no call.

inline std::string_view FlatAttribute::name() const {
    const FlatDocument::Attribute& a = doc_->attributes_[index_];
    return doc_->Name(a.name, a.nameLength);
}

inline std::string_view FlatAttribute::value() const {
    const FlatDocument::Attribute& a = doc_->attributes_[index_];
    return a.valueLength != FlatDocument::kSide ? doc_->Name(a.value, a.valueLength) : doc_->side_[a.value];
}

inline FlatAttribute FlatAttribute::next_attribute() const {
    return index_ + 1 < end_ ? FlatAttribute(doc_, index_ + 1, end_) : FlatAttribute();
}

inline std::string_view FlatNode::name() const {
    const FlatDocument::Element& e = doc_->elements_[index_];
    return doc_->Name(e.name, e.nameLength);
}

inline FlatAttribute FlatNode::first_attribute() const {
    const FlatDocument::Element& e = doc_->elements_[index_];
    return e.attributeCount > 0 ? FlatAttribute(doc_, e.firstAttribute, e.firstAttribute + e.attributeCount)
                                : FlatAttribute();
}

inline FlatNode FlatNode::first_child() const {
    const std::uint32_t child = doc_->elements_[index_].firstChild;
    return child == FlatDocument::kNone ? FlatNode() : FlatNode(doc_, child);
}

inline FlatNode FlatNode::next_sibling() const {
    const std::uint32_t next = doc_->elements_[index_].nextSibling;
    return next == FlatDocument::kNone ? FlatNode() : FlatNode(doc_, next);
}

inline FlatNode FlatDocument::document_element() const {
    return elements_.empty() ? FlatNode() : FlatNode(this, 0);
}

} // namespace zantor::xml
