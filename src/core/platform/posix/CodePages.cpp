#include "platform/CodePages.h"

#include <cerrno>
#include <cstdint>
#include <iconv.h>
#include <utility>
#include <vector>

namespace zantor::platform {

namespace {

const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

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

} // namespace

std::optional<std::u32string> DecodeWithSystem(std::string_view bytes, std::string_view charset) {
    const iconv_t cd = ConverterFrom(charset);
    if (cd == kNoConverter) return std::nullopt;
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
        out += U'\uFFFD';
        ++in;
        --inLeft;
    }
    Flush(cd, out);
    return out;
}

std::optional<std::array<char32_t, 256>> SystemSingleByteTable(std::string_view charset,
                                                               char32_t noCharacter) {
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
            map[b] = noCharacter;
        } else if (decoded.size() == 1) {
            map[b] = decoded[0];
        } else {
            return std::nullopt; // a shift byte, or one byte standing for several characters
        }
    }
    return map;
}

} // namespace zantor::platform
