/*
 * Converts text between the program's UTF-8 and the UTF-16 that system calls take, prepares paths
 * for file calls, and maps system error codes to portable conditions. Widen walks the bytes with
 * SequenceAt and falls back to Cp1252 for each byte that starts no valid sequence. Narrow leaves
 * the work to WideCharToMultiByte. LastError reads the thread's last error through FromSystem.
 */
#include "platform/win32/Wide.h"

#include <windows.h>

namespace zantor::win32 {

namespace {

// Windows-1252 at 0x80..0x9F; the rest of the upper half is Latin-1.
constexpr wchar_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                     0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                     0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                     0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Bytes 0x80 to 0x9F are looked up in the table. Every other byte is taken as the code point of
// the same value.
wchar_t Cp1252(unsigned char byte) {
    return byte >= 0x80 && byte < 0xA0 ? kCp1252High[byte - 0x80] : wchar_t(byte);
}

// The length of the valid UTF-8 sequence at text[at], or 0.
std::size_t SequenceAt(std::string_view text, std::size_t at, char32_t& code) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at);
    std::size_t length;
    char32_t min;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    // A sequence cut off by the end of the text counts as invalid, so its lead byte goes through
    // Cp1252.
    if (at + length > text.size()) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return 0;
        code = (code << 6) | (byte(at + i) & 0x3F);
    }
    // Overlong forms, surrogate code points and values past the Unicode range are refused. For
    // example, C0 80 decodes to 0, which is below the 0x80 a two-byte form needs, while C3 A9
    // gives 0xE9.
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

} // namespace

std::wstring Widen(std::string_view utf8) {
    std::wstring wide;
    wide.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        char32_t code = 0;
        const std::size_t length = SequenceAt(utf8, at, code);
        if (length == 0) {
            // Each invalid byte becomes one UTF-16 unit and the walk moves on by one byte, so a
            // broken sequence never swallows the bytes after it.
            wide += Cp1252(static_cast<unsigned char>(utf8[at++]));
            continue;
        }
        at += length;
        // Beyond the BMP a surrogate pair is written. For U+1F600, subtracting 0x10000 gives
        // 0xF600; its high ten bits give 0xD83D and its low ten bits give 0xDE00.
        if (code >= 0x10000) {
            wide += wchar_t(0xD800 + ((code - 0x10000) >> 10));
            wide += wchar_t(0xDC00 + ((code - 0x10000) & 0x3FF));
        } else {
            wide += wchar_t(code);
        }
    }
    return wide;
}

std::string Narrow(std::wstring_view wide) {
    if (wide.empty()) return {};
    // The first call measures and the second writes. A failed measure (0) yields an empty string.
    const int size =
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), nullptr, 0, nullptr, nullptr);
    std::string utf8(std::size_t(size > 0 ? size : 0), '\0');
    if (size > 0)
        ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), utf8.data(), size, nullptr, nullptr);
    return utf8;
}

std::wstring SystemPath(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::filesystem::path chosen = ec ? path : absolute;
    // If absolute fails, the path is used as given and the long-path form is never tried. Text
    // that already starts with two backslashes keeps its form.
    std::wstring text = chosen.make_preferred().wstring();
    // Beyond MAX_PATH only the \\?\ form reaches the file; it must be absolute and without "..".
    if (text.size() >= MAX_PATH - 12 && text.rfind(L"\\\\", 0) != 0 && !ec)
        return L"\\\\?\\" + absolute.lexically_normal().make_preferred().wstring();
    return text;
}

std::error_code FromSystem(unsigned long code) {
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
        return std::make_error_code(std::errc::no_such_file_or_directory);
    case ERROR_ACCESS_DENIED:
        return std::make_error_code(std::errc::permission_denied);
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return std::make_error_code(std::errc::file_exists);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return std::make_error_code(std::errc::no_space_on_device);
    case ERROR_DIRECTORY:
        return std::make_error_code(std::errc::not_a_directory);
    default:
        // Codes with no portable match keep the system category, whose message is the system's own
        // text.
        return {int(code), std::system_category()};
    }
}

std::error_code LastError() {
    return FromSystem(::GetLastError());
}

} // namespace zantor::win32
