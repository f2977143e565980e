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
        const Slot element = Recent(recentElement_, name);
        const std::size_t first = doc_.attributes_.size();
        for (const char** a = attributes; *a; a += 2) {
            const std::size_t position = std::size_t(a - attributes) / 2;
            if (position == recentAttributes_.size()) recentAttributes_.emplace_back();
            const Slot attributeName = Recent(recentAttributes_[position], a[0]);
            Document::AttributeRecord& attribute = doc_.attributes_.emplace_back();
            attribute.name = attributeName.at;
            attribute.nameLength = attributeName.length;
            Store(a[1], attribute.value, attribute.valueLength);
        }
        Document::NodeRecord& record = doc_.nodes_[index];
        record.name = element.at;
        record.nameLength = element.length;
        record.value = Checked(first);
        record.valueLength = Checked(doc_.attributes_.size() - first);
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
    // A name kept once in the text, however often it is used: a table repeats its element and
    // attribute names in every row, which would otherwise make up most of the text.
    struct Slot {
        std::uint32_t at = 0, length = Document::kNone; // kNone: an empty slot
    };

    // The name, found first where it was last: a row's attributes mostly have the names of the row before
    // it, in the same order.
    Slot Recent(Slot& recent, const char* name) {
        if (recent.length != Document::kNone) {
            const char* known = doc_.text_.data() + recent.at;
            std::uint32_t i = 0;
            while (i < recent.length && name[i] == known[i])
                ++i;
            if (i == recent.length && name[i] == '\0') return recent;
        }
        recent = Intern(name);
        return recent;
    }

    // FNV-1a.
    static std::uint32_t Hash(std::string_view text) {
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        return hash;
    }

    Slot Intern(const char* name) {
        const std::string_view text(name);
        std::size_t i = Hash(text) & (slots_.size() - 1);
        for (; slots_[i].length != Document::kNone; i = (i + 1) & (slots_.size() - 1))
            if (doc_.View(slots_[i].at, slots_[i].length) == text) return slots_[i];
        Slot& slot = slots_[i];
        Store(text, slot.at, slot.length);
        const Slot found = slot;
        // Kept at most half full, so a search ends soon.
        if (++interned_ * 2 > slots_.size()) {
            std::vector<Slot> old(slots_.size() * 2);
            old.swap(slots_);
            for (const Slot& s : old) {
                if (s.length == Document::kNone) continue;
                std::size_t j = Hash(doc_.View(s.at, s.length)) & (slots_.size() - 1);
                while (slots_[j].length != Document::kNone)
                    j = (j + 1) & (slots_.size() - 1);
                slots_[j] = s;
            }
        }
        return found;
    }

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
        if (name) {
            const Slot target = Intern(name);
            node.name = target.at;
            node.nameLength = target.length;
        }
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
    std::vector<Slot> slots_ = std::vector<Slot>(64);
    std::size_t interned_ = 0;
    Slot recentElement_;
    std::vector<Slot> recentAttributes_; // by position in the start tag
};

Document Document::Parse(std::string_view bytes, const ReadOptions& options) {
    Document doc;
    // Room for a table file's records, so they are not copied as they grow: its values come to less than
    // the file, a row takes 64 bytes of it and more, an attribute some 16. Memory reserved and not
    // used is never touched.
    doc.text_.reserve(bytes.size());
    doc.attributes_.reserve(bytes.size() / 16);
    doc.nodes_.reserve(bytes.size() / 64 + 1);
    DocumentBuilder builder(doc, options);
    xml::Parse(bytes, builder);
    return doc;
}

} // namespace zantor::xml
