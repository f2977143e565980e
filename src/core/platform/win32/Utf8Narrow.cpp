// Narrow strings inside the program are UTF-8. The C++ library of MinGW turns a narrow string into a
// path through mbrtowc, which knows only the code page of the moment; the build links every program with
// --wrap=mbrtowc, so that this one decodes instead. A character beyond the BMP cannot come out of one
// call: it is refused (the path's constructor reports it) rather than replaced.
#include "platform/win32/Wide.h"

#include <cerrno>
#include <cstddef>
#include <cwchar>

extern "C" std::size_t __wrap_mbrtowc(wchar_t* out, const char* text, std::size_t size, std::mbstate_t*) {
    if (!text) return 0;
    if (size == 0) return std::size_t(-2);
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 1;
    char32_t code = lead, min = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, min = 0x80, code = lead & 0x1F;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, min = 0x800, code = lead & 0x0F;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, min = 0x10000, code = lead & 0x07;
    bool valid = lead < 0x80 || length > 1;
    for (std::size_t i = 1; valid && i < length; ++i) {
        if (i >= size) return std::size_t(-2);
        valid = (byte(i) & 0xC0) == 0x80;
        code = (code << 6) | (byte(i) & 0x3F);
    }
    if (valid && (code < min || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)) valid = false;
    if (valid && code >= 0x10000) {
        errno = EILSEQ;
        return std::size_t(-1);
    }
    if (!valid) {
        // A lone byte of another code page, as old files carry: its Windows-1252 character.
        const std::wstring one = zantor::win32::Widen(std::string_view(text, 1));
        if (out) *out = one[0];
        return 1;
    }
    if (out) *out = wchar_t(code);
    return code == 0 ? 0 : length;
}
