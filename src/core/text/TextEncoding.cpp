#include "text/TextEncoding.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <utility>
#include <vector>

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
        length = 2, cp = lead & 0x1F, minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, cp = lead & 0x0F, minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, cp = lead & 0x07, minimum = 0x10000;
    } else {
        return false;
    }
    if (text.size() - pos < length) return false;
    for (std::size_t i = 1; i < length; ++i) {
        if (!IsContinuation(byte(pos + i))) return false;
        cp = (cp << 6) | (byte(pos + i) & 0x3F);
    }
    if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) return false;
    pos += length;
    return true;
}

} // namespace

char32_t NextCodePoint(std::string_view text, std::size_t& pos) {
    char32_t cp;
    if (DecodeWellFormed(text, pos, cp)) return cp;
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

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// What a document may name as its character set. iconv reads "//" suffixes as options, so a name
// holding one is no character set of ours.
bool IsCharsetName(std::string_view name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool letterOrDigit = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!letterOrDigit && c != '.' && c != '_' && c != '-') return false;
    }
    return true;
}

// Converters to UTF-32, kept open per thread: opening one loads the system's conversion module, and
// rich text asks for the same page at every run of escaped bytes. Unknown names are kept too.
class Converters {
public:
    ~Converters() {
        for (auto& [name, cd] : open_)
            if (cd != kNoConverter) iconv_close(cd);
    }

    // The converter from the character set in its initial state, or kNoConverter.
    iconv_t Get(std::string_view charset) {
        for (auto& [name, cd] : open_)
            if (name == charset) {
                if (cd != kNoConverter) iconv(cd, nullptr, nullptr, nullptr, nullptr);
                return cd;
            }
        if (open_.size() == kKept) {
            if (open_.front().second != kNoConverter) iconv_close(open_.front().second);
            open_.erase(open_.begin());
        }
        const iconv_t cd = iconv_open("UTF-32LE", std::string(charset).c_str());
        open_.emplace_back(std::string(charset), cd);
        return cd;
    }

private:
    static constexpr std::size_t kKept = 8;
    std::vector<std::pair<std::string, iconv_t>> open_;
};

iconv_t ConverterFrom(std::string_view charset) {
    thread_local Converters converters;
    return converters.Get(charset);
}

// Appends the UTF-32LE code units between begin and end.
void TakeUtf32(const char* begin, const char* end, std::u32string& out) {
    for (const char* p = begin; p + 4 <= end; p += 4) {
        const auto byte = [&](int i) { return std::uint32_t(static_cast<unsigned char>(p[i])); };
        out += char32_t(byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24);
    }
}

// Ends a conversion: some converters (Windows-1255, Windows-1258) hold a letter back until they
// know whether an accent follows.
void Flush(iconv_t cd, std::u32string& out) {
    char buffer[64];
    char* o = buffer;
    std::size_t left = sizeof buffer;
    iconv(cd, nullptr, nullptr, &o, &left);
    TakeUtf32(buffer, o, out);
}

std::u32string Convert(iconv_t cd, std::string_view bytes) {
    std::u32string out;
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char buffer[1024];
    while (inLeft > 0) {
        char* o = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &o, &outLeft);
        const int error = errno;
        TakeUtf32(buffer, o, out);
        if (result != std::size_t(-1) || error == E2BIG) continue;
        // A byte the set does not hold, or a character cut off at the end: one replacement, one
        // byte further.
        out += kReplacementCharacter;
        ++in;
        --inLeft;
    }
    Flush(cd, out);
    return out;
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
    if (codePage >= 28592 && codePage <= 28599) return "ISO-8859-" + std::to_string(codePage - 28590);
    if (codePage > 0 && codePage < 10000) return "CP" + std::to_string(codePage);
    return {};
}

} // namespace

std::optional<std::string> DecodeCharset(std::string_view bytes, std::string_view charset) {
    if (!IsCharsetName(charset)) return std::nullopt;
    const iconv_t cd = ConverterFrom(charset);
    if (cd == kNoConverter) return std::nullopt;
    std::string out;
    out.reserve(bytes.size());
    for (char32_t cp : Convert(cd, bytes))
        AppendUtf8(out, cp);
    return out;
}

std::optional<std::array<char32_t, 256>> SingleByteCharset(std::string_view charset) {
    if (!IsCharsetName(charset)) return std::nullopt;
    const iconv_t cd = ConverterFrom(charset);
    if (cd == kNoConverter) return std::nullopt;
    std::array<char32_t, 256> map{};
    for (int b = 0; b < 256; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char byte = static_cast<char>(b);
        char* in = &byte;
        std::size_t inLeft = 1;
        char buffer[64];
        char* o = buffer;
        std::size_t outLeft = sizeof buffer;
        const std::size_t result = iconv(cd, &in, &inLeft, &o, &outLeft);
        const int error = errno;
        std::u32string decoded;
        TakeUtf32(buffer, o, decoded);
        Flush(cd, decoded);
        if (result == std::size_t(-1)) {
            if (error != EILSEQ) return std::nullopt; // the first byte of a longer sequence
            map[b] = kNoCharacter;
        } else if (decoded.size() == 1) {
            map[b] = decoded[0];
        } else {
            return std::nullopt; // a shift byte, or one byte standing for several characters
        }
    }
    return map;
}

std::string DecodeCodePage(std::string_view bytes, int codePage) {
    std::string out;
    out.reserve(bytes.size());
    if (codePage == 65001) {
        std::size_t pos = 0;
        while (pos < bytes.size())
            AppendUtf8(out, NextCodePoint(bytes, pos));
        return out;
    }
    if (codePage != 1252 && codePage != 28591) {
        const std::string charset = CodePageCharset(codePage);
        if (!charset.empty())
            if (std::optional<std::string> decoded = DecodeCharset(bytes, charset)) return *decoded;
    }
    for (char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b < 0xA0 && codePage != 28591)
            AppendUtf8(out, kCp1252High[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
    return out;
}

} // namespace zantor::text
