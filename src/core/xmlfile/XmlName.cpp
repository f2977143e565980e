/*
 * Checks UTF-8 text against the XML 1.0 character rules. IsName tests the first character against
 * the name-start ranges and the rest against the name ranges. FindUncarried reports the first
 * character a document cannot hold, and IsCharacterData is true when there is none. Both functions
 * test plain ASCII bytes directly and decode code points with text::NextCodePoint only when they
 * must.
 */
#include "xmlfile/XmlName.h"

#include "text/TextEncoding.h"

#include <algorithm>
#include <cstdio>

namespace zantor::xml {

namespace {

// Code points past 0xFFFF are accepted too, so callers must pass fully decoded characters, not
// UTF-16 units.
bool IsNameStartChar(char32_t c) {
    return c == ':' || (c >= 'A' && c <= 'Z') || c == '_' || (c >= 'a' && c <= 'z') ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D) ||
           (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) ||
           (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

// Digits, '-', '.', U+00B7 and the combining ranges may follow the first character but not start a
// name, so "a-1" passes and "-a" fails.
bool IsNameChar(char32_t c) {
    return IsNameStartChar(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

} // namespace

bool IsName(std::string_view text) {
    // An ASCII name, as nearly every one is, is judged byte by byte without decoding.
    const auto ascii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    // An ASCII byte's value is its code point, so no decoding is needed; empty text skips this
    // branch and is refused below.
    if (!text.empty() && std::all_of(text.begin(), text.end(), ascii)) {
        const auto byte = [](char c) { return static_cast<char32_t>(static_cast<unsigned char>(c)); };
        return IsNameStartChar(byte(text[0])) &&
               std::all_of(text.begin() + 1, text.end(), [&](char c) { return IsNameChar(byte(c)); });
    }
    // Text with any ill-formed sequence is refused whole, so NextCodePoint below only ever sees
    // valid UTF-8.
    if (text.empty() || !text::IsValidUtf8(text)) return false;
    std::size_t pos = 0;
    if (!IsNameStartChar(text::NextCodePoint(text, pos))) return false;
    while (pos < text.size())
        if (!IsNameChar(text::NextCodePoint(text, pos))) return false;
    return true;
}

bool IsCharacterData(std::string_view text) {
    return !FindUncarried(text);
}

std::optional<Uncarried> FindUncarried(std::string_view text) {
    // Plain ASCII text, what almost every file holds, needs no decoding: only its control characters
    // are looked at.
    std::size_t pos = 0;
    while (pos < text.size()) {
        const auto byte = static_cast<unsigned char>(text[pos]);
        // This loop stops at the first non-ASCII byte or forbidden control byte, and the decoding
        // loop resumes from there. For "ab\x01", pos stops at 2, and U+0001 is reported at offset
        // 2.
        if (byte >= 0x80 || (byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r')) break;
        ++pos;
    }
    while (pos < text.size()) {
        const std::size_t start = pos;
        const char32_t c = text::NextCodePoint(text, pos);
        // The longest message, "the byte 0xFF (not UTF-8)", needs 26 bytes including its
        // terminator.
        char name[32];
        // A U+FFFD written as valid UTF-8 is allowed; only a replacement for bad bytes counts,
        // reported by its first byte.
        if (c == text::kReplacementCharacter && !text::IsValidUtf8(text.substr(start, pos - start))) {
            std::snprintf(name, sizeof name, "the byte 0x%02X (not UTF-8)",
                          static_cast<unsigned char>(text[start]));
            return Uncarried{start, name};
        }
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF) {
            std::snprintf(name, sizeof name, "the character U+%04X", static_cast<unsigned>(c));
            return Uncarried{start, name};
        }
    }
    return std::nullopt;
}

} // namespace zantor::xml
