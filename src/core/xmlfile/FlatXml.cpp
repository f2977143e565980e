#include "xmlfile/FlatXml.h"

#include <array>
#include <cstring>

namespace zantor::xml {

namespace {

enum : unsigned char {
    kSpace = 1,     // whitespace between markup
    kNameStart = 2, // may begin a name
    kName = 4,      // may stand in a name
    // Ends the plain run of an attribute value: a quote, markup, an entity, a control character.
    kValueStop = 8,
};

constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> classes{};
    for (int c : {' ', '\t', '\n', '\r'})
        classes[c] |= kSpace;
    for (int c = 0; c < 256; ++c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':';
        if (letter) classes[c] |= kNameStart | kName;
        if ((c >= '0' && c <= '9') || c == '-' || c == '.') classes[c] |= kName;
        if (c < 0x20 || c == '"' || c == '&' || c == '<') classes[c] |= kValueStop;
    }
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

bool Is(char c, unsigned char what) {
    return (kClasses[static_cast<unsigned char>(c)] & what) != 0;
}

// The five named entities, the only references the scan decodes; p stands at the '&'.
bool DecodeEntity(const char*& p, std::string& out) {
    static constexpr std::pair<std::string_view, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    for (const auto& [entity, character] : kEntities) {
        // Compared byte by byte, so the zero after the text ends a comparison before it runs past.
        std::size_t n = 0;
        while (n < entity.size() && p[n] == entity[n])
            ++n;
        if (n == entity.size()) {
            out += character;
            p += n;
            return true;
        }
    }
    return false;
}

} // namespace

FlatNode FlatNode::child(std::string_view name) const {
    for (FlatNode n = first_child(); n; n = n.next_sibling())
        if (n.name() == name) return n;
    return {};
}

bool FlatDocument::Scan(const char* text, std::size_t size) {
    elements_.clear();
    attributes_.clear();
    side_.clear();
    decoded_.clear();
    text_ = text;
    // Offsets and lengths are held in 32 and 16 bits; anything larger is left to the full parser.
    if (size >= kNone) return false;
    // A row of a table file takes some 60 bytes and three attributes.
    elements_.reserve(size / 48 + 1);
    attributes_.reserve(size / 16 + 1);

    // The zero byte after the text stops every loop below, as no class takes it, so no loop needs to
    // look at the length; a zero inside the text ends the scan where it stands.
    const char* p = text;
    const char* const end = text + size;
    const auto skipSpace = [&p] {
        const char* start = p;
        while (Is(*p, kSpace))
            ++p;
        return p != start;
    };
    const auto scanName = [&p, text](std::uint32_t& name, std::uint16_t& length) {
        if (!Is(*p, kNameStart)) return false;
        const char* start = p++;
        while (Is(*p, kName))
            ++p;
        if (p - start >= kSide) return false;
        name = static_cast<std::uint32_t>(start - text);
        length = static_cast<std::uint16_t>(p - start);
        return true;
    };

    // The open elements, each with the last child linked so far.
    struct Open {
        std::uint32_t element, lastChild;
    };
    std::vector<Open> open;
    skipSpace();
    while (true) {
        // At a '<' that starts an element or ends the element open last.
        if (*p != '<') return false;
        if (p[1] == '/') {
            if (open.empty()) return false;
            p += 2;
            std::uint32_t name = 0;
            std::uint16_t length = 0;
            const Element& closed = elements_[open.back().element];
            if (!scanName(name, length) || length != closed.nameLength ||
                !SameBytes(text + name, text + closed.name, length) || *p != '>')
                return false;
            ++p;
            open.pop_back();
        } else {
            ++p;
            std::uint32_t name = 0;
            std::uint16_t length = 0;
            if (!scanName(name, length)) return false;
            if (elements_.size() >= kNone - 1) return false;
            const auto index = static_cast<std::uint32_t>(elements_.size());
            if (!open.empty()) {
                Open& parent = open.back();
                if (parent.lastChild == kNone)
                    elements_[parent.element].firstChild = index;
                else
                    elements_[parent.lastChild].nextSibling = index;
                parent.lastChild = index;
            }
            // Built where it stays; nothing else is added to the elements until it is done.
            Element& element = elements_.emplace_back();
            element.name = name;
            element.nameLength = length;
            element.firstAttribute = static_cast<std::uint32_t>(attributes_.size());
            bool empty = false;
            while (true) {
                const bool spaced = skipSpace();
                if (*p == '>') {
                    ++p;
                    break;
                }
                if (*p == '/') {
                    if (p[1] != '>') return false;
                    p += 2;
                    empty = true;
                    break;
                }
                Attribute attribute;
                if (!spaced || !scanName(attribute.name, attribute.nameLength) || p[0] != '=' || p[1] != '"')
                    return false;
                p += 2;
                const char* start = p;
                while (!Is(*p, kValueStop))
                    ++p;
                if (*p == '"' && p - start < kSide) {
                    attribute.value = static_cast<std::uint32_t>(start - text);
                    attribute.valueLength = static_cast<std::uint16_t>(p - start);
                } else if (*p == '"') {
                    attribute.value = static_cast<std::uint32_t>(side_.size());
                    attribute.valueLength = kSide;
                    side_.emplace_back(start, static_cast<std::size_t>(p - start));
                } else {
                    // Entities: the value is decoded into storage of its own.
                    std::string value(start, p);
                    while (*p != '"') {
                        if (*p != '&' || !DecodeEntity(p, value)) return false;
                        start = p;
                        while (!Is(*p, kValueStop))
                            ++p;
                        value.append(start, p);
                    }
                    attribute.value = static_cast<std::uint32_t>(side_.size());
                    attribute.valueLength = kSide;
                    side_.push_back(decoded_.emplace_back(std::move(value)));
                }
                ++p; // the closing quote
                attributes_.push_back(attribute);
            }
            if (attributes_.size() - element.firstAttribute >= kSide) return false;
            element.attributeCount = static_cast<std::uint16_t>(attributes_.size() - element.firstAttribute);
            if (!empty) open.push_back({index, kNone});
        }
        // Only whitespace stands between elements; text of any other kind is left to the full parser.
        skipSpace();
        if (open.empty()) return p == end;
    }
}

} // namespace zantor::xml
