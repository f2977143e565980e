#include "xmlfile/XmlDocument.h"

#include "xmlfile/XmlParser.h"

#include <cstring>
#include <limits>
#include <utility>

namespace zantor::xml {

Node Node::Child(std::string_view name) const {
    for (Node child = FirstChild(); child; child = child.NextSibling())
        if (child.IsElement() && child.name() == name) return child;
    return {};
}

Node Node::NextSibling(std::string_view name) const {
    for (Node next = NextSibling(); next; next = next.NextSibling())
        if (next.IsElement() && next.name() == name) return next;
    return {};
}

Attribute Node::FindAttribute(std::string_view name) const {
    for (Attribute a = FirstAttribute(); a; a = a.Next())
        if (a.name() == name) return a;
    return {};
}

std::string Node::Text() const {
    if (!doc_) return {};
    if (kind() != NodeKind::Element && kind() != NodeKind::Document) return std::string(value());
    // Walked along the links rather than by recursion, so no nesting depth can exhaust the stack.
    std::string out;
    Node n = FirstChild();
    while (n) {
        if (n.kind() == NodeKind::Text) {
            out += n.value();
        } else if (n.kind() == NodeKind::Element && n.FirstChild()) {
            n = n.FirstChild();
            continue;
        }
        while (!n.NextSibling()) {
            n = n.Parent();
            if (n == *this) return out;
        }
        n = n.NextSibling();
    }
    return out;
}

Node Document::Root() const {
    for (Node child = Top().FirstChild(); child; child = child.NextSibling())
        if (child.IsElement()) return child;
    return {};
}

// Builds a Document from the parser's events; no recursion, however deep the document.
class DocumentBuilder : public Events {
public:
    DocumentBuilder(Document& doc, const ReadOptions& options) : doc_(doc), options_(options) {
        doc_.nodes_.emplace_back();
        open_.push_back({0, Document::kNone});
    }

    void StartElement(const char* name, const char** attributes) override {
        FlushText();
        const std::uint32_t index = Add(NodeKind::Element);
        Document::NodeRecord& element = doc_.nodes_[index];
        Store(name, element.name, element.nameLength);
        const std::size_t first = doc_.attributes_.size();
        for (const char** a = attributes; *a; a += 2) {
            Document::AttributeRecord& attribute = doc_.attributes_.emplace_back();
            Store(a[0], attribute.name, attribute.nameLength);
            Store(a[1], attribute.value, attribute.valueLength);
        }
        // Taken again: the stores may have moved the records.
        doc_.nodes_[index].value = Checked(first);
        doc_.nodes_[index].valueLength = Checked(doc_.attributes_.size() - first);
        open_.push_back({index, Document::kNone});
    }

    void EndElement() override {
        FlushText();
        open_.pop_back();
    }

    void Text(std::string_view text) override { pending_ += text; }

    void Comment(const char* text) override {
        FlushText();
        AddWithValue(NodeKind::Comment, nullptr, text);
    }

    void ProcessingInstruction(const char* target, const char* data) override {
        FlushText();
        AddWithValue(NodeKind::ProcessingInstruction, target, data);
    }

    void Declaration(const char* version, const char* encoding, int standalone) override {
        doc_.declaration_ = {true, version ? version : "", encoding ? encoding : "", standalone};
    }

private:
    struct Open {
        std::uint32_t index;
        std::uint32_t lastChild;
    };

    static std::uint32_t Checked(std::size_t value) {
        if (value >= Document::kNone) throw AppError("The XML document is larger than 4 GiB");
        return static_cast<std::uint32_t>(value);
    }

    void Store(std::string_view text, std::uint32_t& at, std::uint32_t& length) {
        at = Checked(doc_.text_.size());
        length = Checked(text.size());
        doc_.text_ += text;
        Checked(doc_.text_.size());
    }

    std::uint32_t Add(NodeKind kind) {
        const std::uint32_t index = Checked(doc_.nodes_.size());
        Open& parent = open_.back();
        Document::NodeRecord& node = doc_.nodes_.emplace_back();
        node.kind = kind;
        node.parent = parent.index;
        if (parent.lastChild == Document::kNone)
            doc_.nodes_[parent.index].firstChild = index;
        else
            doc_.nodes_[parent.lastChild].nextSibling = index;
        parent.lastChild = index;
        return index;
    }

    void AddWithValue(NodeKind kind, const char* name, std::string_view value) {
        const std::uint32_t index = Add(kind);
        Document::NodeRecord& node = doc_.nodes_[index];
        if (name) Store(name, node.name, node.nameLength);
        std::uint32_t at = 0, length = 0;
        Store(value, at, length);
        doc_.nodes_[index].value = at;
        doc_.nodes_[index].valueLength = length;
    }

    void FlushText() {
        if (pending_.empty()) return;
        if (options_.keepBlankText || pending_.find_first_not_of(" \t\r\n") != std::string::npos)
            AddWithValue(NodeKind::Text, nullptr, pending_);
        pending_.clear();
    }

    Document& doc_;
    const ReadOptions& options_;
    std::vector<Open> open_;
    std::string pending_; // text not yet known to end
};

Document Document::Parse(std::string_view bytes, const ReadOptions& options) {
    Document doc;
    // Names and values come to less than the file in the shapes the program reads.
    doc.text_.reserve(bytes.size());
    DocumentBuilder builder(doc, options);
    xml::Parse(bytes, builder);
    return doc;
}

} // namespace zantor::xml
