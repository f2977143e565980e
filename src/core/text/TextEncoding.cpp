/*
 * Converts between code points and UTF-8 and decodes legacy byte encodings into UTF-8.
 * DecodeWellFormed is the one UTF-8 validator, behind both the replacing decode of NextCodePoint
 * and the check of IsValidUtf8. Named character sets go to the platform converter once
 * IsCharsetName accepts the name. DecodeCodePage turns a Windows code page number into such a
 * name, and falls back to a built-in Windows-1252 table for 1252, for pages with no name and for
 * bytes the converter refuses.
 */
#include "text/TextEncoding.h"

#include "platform/CodePages.h"

#include <cstdint>

namespace zantor::text {

namespace {

// Windows-1252 0x80..0x9F; the five holes keep their C1 value, as the system's own table does.
constexpr std::array<char16_t, 32> kCp1252High = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

} // namespace

void AppendUtf8(std::string& out, char32_t cp) {
    // Replaced before encoding, so the output is always well-formed UTF-8.
    if ((cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF) cp = kReplacementCharacter;
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

namespace {

// Decodes one well-formed sequence at pos; false (pos unchanged) when the bytes there are ill-formed.
bool DecodeWellFormed(std::string_view text, std::size_t& pos, char32_t& cp) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    std::size_t length;
    char32_t minimum;
    if (lead < 0x80) {
        cp = lead;
        ++pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // Leads C0 and C1 are refused outright, since they could only start overlong two-byte
        // forms.
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    // A sequence cut off by the end of the text is ill-formed and is never read past the end.
    if (text.size() - pos < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(pos + i))) return false;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    // Catches what the lead byte alone cannot: overlong forms such as E0 80 80 (value 0, below
    // 0x800), values past U+10FFFF from F4 90, and encoded surrogates from ED A0.
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    pos += length;
    return true;
}

} // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    char32_t cp;
    if (DecodeWellFormed(text, pos, cp)) return cp;
    // Skips one byte only, so the next byte is tried as a lead: "\xC3A" gives U+FFFD and then "A".
    ++pos;
    return kReplacementCharacter;
}

bool IsValidUtf8(std::string_view text) {
    std::size_t pos = 0;
    char32_t cp;
    while (pos < text.size())
        if (!DecodeWellFormed(text, pos, cp)) return false;
    return true;
}

namespace {

// What a document may name as its character set. Converters read "//" suffixes as options, so a name
// holding one is no character set of ours.
bool IsCharsetName(std::string_view name) {
    // The 64-byte limit and the allowed set of letters, digits, '.', '_' and '-' keep "/" and
    // other separators out of the name passed to the converter.
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

// The system's name of a Windows code page; empty for none.
std::string CodePageCharset(int codePage) {
    switch (codePage) {
    case 10000:
        return "MACINTOSH";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 28603:
        return "ISO-8859-13";
    case 28605:
        return "ISO-8859-15";
    default:
        break;
    }
    // Pages 28592 to 28599 map by offset: 28592 gives ISO-8859-2 and 28599 gives ISO-8859-9.
    if (codePage >= 28592 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
    // Any other page below 10000 is named CP plus its number, such as CP1251. Unlisted pages above
    // 10000, zero and negatives get no name.
    if (codePage > 0 && codePage < 10000) return "CP" + std::to_string(codePage);
    return {};
}

} // namespace

std::optional<std::string> DecodeCharset(std::string_view bytes, std::string_view charset) {
    if (!IsCharsetName(charset)) return std::nullopt;
    const std::optional<std::u32string> decoded = platform::DecodeWithSystem(bytes, charset);
    if (!decoded) return std::nullopt;
    std::string out;
    // Sized to the input as a first guess; multi-byte characters let the string grow past it.
    out.reserve(bytes.size());
    for (char32_t cp : *decoded)
        AppendUtf8(out, cp);
    return out;
}

std::optional<std::array<char32_t, 256>> SingleByteCharset(std::string_view charset) {
    if (!IsCharsetName(charset)) return std::nullopt;
    return platform::SystemSingleByteTable(charset, kNoCharacter);
}

std::string DecodeCodePage(std::string_view bytes, int codePage) {
    std::string out;
    out.reserve(bytes.size());
    // UTF-8 never goes through the converter; ill-formed bytes become U+FFFD one byte at a time.
    if (codePage == 65001) {
        std::size_t pos = 0;
        while (pos < bytes.size())
            AppendUtf8(out, NextCodePoint(bytes, pos));
        return out;
    }
    if (codePage != 1252 && codePage != 28591) {
        const std::string charset = CodePageCharset(codePage);
        // An empty name, or a converter that refuses the bytes, leaves the loop below to decode
        // them as Windows-1252.
        if (!charset.empty())
            if (std::optional<std::string> decoded = DecodeCharset(bytes, charset)) return *decoded;
    }
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        // For 28591 each byte is its own code point. Otherwise 0x80 to 0x9F use the table, so 0x80
        // gives U+20AC.
        if (b >= 0x80 && b < 0xA0 && codePage != 28591)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

std::string ShownInMessage(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 0xF];
        } else {
            shown += c;
        }
    }
    return shown;
}

} // namespace zantor::text
