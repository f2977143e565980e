#include "xmlfile/XmlWriter.h"

#include "platform/AppError.h"
#include "xmlfile/XmlName.h"

#include <array>
#include <cassert>

namespace zantor::xml {

namespace {

[[noreturn]] void Unwritable(const std::string& what) {
    throw AppError("The XML file cannot be written: " + what + ".");
}

// What a byte of an attribute value asks for: nothing (copied as it is), an escape, or a look at the
// text from there on (a control character or the start of a multi-byte character).
enum : unsigned char { kPlain, kEscape, kLook };

constexpr std::array<unsigned char, 256> MakeByteKinds() {
    std::array<unsigned char, 256> kinds{};
    for (int b = 0; b < 256; ++b)
        kinds[b] = b < 0x20 || b >= 0x80 ? kLook : kPlain;
    kinds['\t'] = kinds['\n'] = kinds['\r'] = kEscape;
    kinds['"'] = kinds['&'] = kinds['<'] = kEscape;
    return kinds;
}

constexpr std::array<unsigned char, 256> kByteKinds = MakeByteKinds();

} // namespace

Name::Name(std::string_view name, Kind kind) : text_(name) {
    if (!IsName(name))
        Unwritable(std::string(kind == Kind::Element ? "the element" : "the attribute") + " name \"" + text_ +
                   "\" is not a valid XML name");
}

void Writer::CloseStartTag() {
    if (startTagOpen_) out_ += '>';
    startTagOpen_ = false;
}

void Writer::Start(const Name& element) {
    CloseStartTag();
    out_ += '<';
    out_ += element.text();
    open_.push_back(&element);
    startTagOpen_ = true;
}

void Writer::Attribute(const Name& attribute, std::string_view value) {
    assert(startTagOpen_);
    out_ += ' ';
    out_ += attribute.text();
    out_ += "=\"";
    std::size_t run = 0;      // start of the bytes not yet copied
    bool lookedAhead = false; // the rest of the value is known to be carried
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto byte = static_cast<unsigned char>(value[i]);
        const unsigned char kind = kByteKinds[byte];
        if (kind == kPlain) continue;
        if (kind == kLook) {
            // A control character, a noncharacter or bytes that are no UTF-8 stop the write; every
            // other character is copied as it is. The rest of the value is judged once, at its first
            // byte that is not plain ASCII.
            if (lookedAhead) continue;
            if (const std::optional<Uncarried> found = FindUncarried(value.substr(i)))
                Unwritable("the attribute \"" + std::string(attribute.text()) + "\" of element <" +
                           std::string(open_.back()->text()) + "> holds " + found->name +
                           ", which XML 1.0 cannot carry");
            lookedAhead = true;
            continue;
        }
        out_.append(value, run, i - run);
        run = i + 1;
        switch (byte) {
        case '"':
            out_ += "&quot;";
            break;
        case '&':
            out_ += "&amp;";
            break;
        case '<':
            out_ += "&lt;";
            break;
        default: // tab, line feed, carriage return, kept through a parser's normalisation of the value
            out_ += "&#";
            out_ += static_cast<char>('0' + byte / 10);
            out_ += static_cast<char>('0' + byte % 10);
            out_ += ';';
        }
    }
    out_.append(value, run);
    out_ += '"';
}

void Writer::Text(std::string_view text) {
    assert(!open_.empty());
    if (text.empty()) return;
    if (const std::optional<Uncarried> found = FindUncarried(text))
        Unwritable("the text of element <" + std::string(open_.back()->text()) + "> holds " + found->name +
                   ", which XML 1.0 cannot carry");
    CloseStartTag();
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A carriage return written as it is would read back as a line feed.
        const char* escape = text[i] == '&'    ? "&amp;"
                             : text[i] == '<'  ? "&lt;"
                             : text[i] == '>'  ? "&gt;"
                             : text[i] == '\r' ? "&#13;"
                                               : nullptr;
        if (!escape) continue;
        out_.append(text, run, i - run);
        out_ += escape;
        run = i + 1;
    }
    out_.append(text, run);
}

void Writer::End() {
    assert(!open_.empty());
    if (startTagOpen_) {
        out_ += "/>";
        startTagOpen_ = false;
    } else {
        out_ += "</";
        out_ += open_.back()->text();
        out_ += '>';
    }
    open_.pop_back();
}

std::string Writer::Take() {
    assert(open_.empty());
    return std::move(out_);
}

} // namespace zantor::xml
