/*
 * Decodes text in a named character set through the Windows code pages. A name is first mapped to
 * a code page number, which must be one the system knows. DecodeWithSystem converts through UTF-16
 * to UTF-32, and when the whole input fails it decodes character by character with U+FFFD for bad
 * bytes. SystemSingleByteTable builds a 256-entry map for single-byte pages. Both treat the C1
 * fillers of the ANSI pages as undecodable.
 */
#include "platform/CodePages.h"

#include <windows.h>

#include <cctype>
#include <charconv>
#include <string>

namespace zantor::platform {

namespace {

bool Parse(std::string_view digits, unsigned& value) {
    if (digits.empty()) return false;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    return error == std::errc() && end == digits.data() + digits.size();
}

// The Windows code page of a character set's name, as XML declarations and the tables name them; 0
// for none.
unsigned CodePageOf(std::string_view charset) {
    std::string name;
    for (char c : charset)
        name += char(std::tolower(static_cast<unsigned char>(c)));
    struct Named {
        const char* name;
        unsigned codePage;
    };
    static constexpr Named kNamed[] = {
        {"us-ascii", 20127}, {"ascii", 20127},       {"macintosh", 10000},   {"koi8-r", 20866},
        {"koi8-u", 21866},   {"shift_jis", 932},     {"sjis", 932},          {"euc-jp", 20932},
        {"gb2312", 936},     {"gbk", 936},           {"big5", 950},          {"euc-kr", 51949},
        {"utf-8", 65001},    {"iso-8859-13", 28603}, {"iso-8859-15", 28605}, {"latin1", 28591},
    };
    for (const Named& n : kNamed)
        if (name == n.name) return n.codePage;
    unsigned number = 0;
    // Numbered names map directly: windows-1252 gives 1252 and cp437 gives 437; Parse rejects any
    // trailing text, so cp12a gives nothing.
    for (std::string_view prefix : {"windows-", "cp", "ibm", "x-cp"})
        if (name.rfind(prefix, 0) == 0 && Parse(std::string_view(name).substr(prefix.size()), number))
            return number;
    // iso-8859-2 gives 28592; 13 and 15 come from the table, and any other number above 9 gives 0.
    if (name.rfind("iso-8859-", 0) == 0 && Parse(std::string_view(name).substr(9), number) && number >= 1 &&
        number <= 9)
        return 28590 + number;
    return 0;
}

// Windows fills the holes of its ANSI code pages (0x81 of windows-1252 and the like) with the C1
// control of the same number; other systems, and the XML standard's tables, have no character there.
bool IsHole(unsigned codePage, unsigned char byte, wchar_t decoded) {
    const bool ansi = (codePage >= 1250 && codePage <= 1258) || codePage == 874;
    // In windows-1252, 0x81 decoding to U+0081 is a hole; 0x80 decoding to U+20AC is not.
    return ansi && byte >= 0x80 && byte < 0xA0 && decoded == wchar_t(byte);
}

bool Known(unsigned codePage) {
    CPINFO info{};
    return codePage != 0 && ::IsValidCodePage(codePage) && ::GetCPInfo(codePage, &info);
}

// Decodes bytes that form whole characters; false when they do not.
bool DecodeWhole(unsigned codePage, std::string_view bytes, std::wstring& out) {
    const DWORD flags = codePage == 65001 || codePage < 50000 ? MB_ERR_INVALID_CHARS : 0;
    const int size = ::MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), nullptr, 0);
    // The first call only sizes the result; a size of zero or less, as with a byte the page
    // rejects, counts as failure.
    if (size <= 0) return false;
    const std::size_t at = out.size();
    out.resize(at + std::size_t(size));
    ::MultiByteToWideChar(codePage, flags, bytes.data(), int(bytes.size()), out.data() + at, size);
    // Only when each byte gave one UTF-16 unit do bytes[i] and out[at + i] line up, so holes are
    // checked just then; on a hole, out is cut back to its earlier length.
    if (std::size_t(size) == bytes.size())
        for (std::size_t i = 0; i < bytes.size(); ++i)
            if (IsHole(codePage, static_cast<unsigned char>(bytes[i]), out[at + i])) {
                out.resize(at);
                return false;
            }
    return true;
}

void AppendUtf32(std::wstring_view wide, std::u32string& out) {
    for (std::size_t i = 0; i < wide.size(); ++i) {
        const char32_t unit = wide[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide.size() && wide[i + 1] >= 0xDC00 &&
            wide[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600; a surrogate without its
            // partner is copied as it is.
            out += char32_t(0x10000 + ((unit - 0xD800) << 10) + (char32_t(wide[i + 1]) - 0xDC00));
            ++i;
        } else {
            out += unit;
        }
    }
}

} // namespace

std::optional<std::u32string> DecodeWithSystem(std::string_view bytes, std::string_view charset) {
    const unsigned codePage = CodePageOf(charset);
    if (!Known(codePage)) return std::nullopt;
    std::wstring wide;
    // Empty input skips DecodeWhole, where a zero size would read as failure, and gives an empty
    // string.
    if (bytes.empty() || DecodeWhole(codePage, bytes, wide)) {
        std::u32string out;
        AppendUtf32(wide, out);
        return out;
    }
    // Some byte is not in the set: character by character, the shortest run that decodes, else one
    // replacement for one byte.
    std::u32string out;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t taken = 0;
        // In UTF-8, A 0xFF B decodes as A; then 0xFF fails at lengths 1 and 2 and becomes U+FFFD;
        // then B decodes.
        for (std::size_t length = 1; length <= 4 && at + length <= bytes.size() && taken == 0; ++length) {
            // DecodeWhole appends, so each try starts from an empty buffer.
            wide.clear();
            if (DecodeWhole(codePage, bytes.substr(at, length), wide)) taken = length;
        }
        if (taken == 0) {
            out += U'\uFFFD';
            ++at;
        } else {
            AppendUtf32(wide, out);
            at += taken;
        }
    }
    return out;
}

std::optional<std::array<char32_t, 256>> SystemSingleByteTable(std::string_view charset,
                                                               char32_t noCharacter) {
    const unsigned codePage = CodePageOf(charset);
    CPINFO info{};
    // A MaxCharSize of 1 excludes multi-byte pages such as 932.
    if (!Known(codePage) || !::GetCPInfo(codePage, &info) || info.MaxCharSize != 1) return std::nullopt;
    std::array<char32_t, 256> map{};
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        wchar_t wide[4];
        const int n = ::MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, &byte, 1, wide, 4);
        // A hole, or a byte the page rejects, maps to noCharacter.
        if (n == 1 && !IsHole(codePage, static_cast<unsigned char>(b), wide[0]))
            map[b] = wide[0];
        else if (n == 1)
            map[b] = noCharacter;
        else if (n == 0)
            map[b] = noCharacter;
        else
            return std::nullopt; // one byte standing for several characters
    }
    return map;
}

} // namespace zantor::platform
