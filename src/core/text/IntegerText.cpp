/*
 * Turns 32-bit integer text, decimal or hexadecimal, into a value. Parse gives nothing on bad
 * input, Strict throws an AppError with a quoted message, and WithDefault falls back to a given
 * value.
 */
#include "text/IntegerText.h"

#include "platform/AppError.h"
#include "text/TextEncoding.h"

namespace zantor::IntegerText {

namespace {

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

// Accepts leading spaces, an optional sign and a hex prefix of "$", "0x" or "x". Trailing
// characters of any kind, spaces included, make it fail.
std::optional<std::int32_t> Parse(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    bool hex = false;
    if (i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        hex = true;
        ++i;
    }
    // Empty text, or a sign or prefix with no digits after it, gives nothing; "0x" alone ends
    // here.
    if (i == text.size()) return std::nullopt;

    if (hex) {
        std::uint32_t value = 0;
        int significant = 0;
        for (; i < text.size(); ++i) {
            int d = HexDigit(text[i]);
            if (d < 0) return std::nullopt;
            // Leading zeros do not count, so "$000000FF" passes while nine significant digits
            // fail.
            if (significant > 0 || d != 0) ++significant;
            if (significant > 8) return std::nullopt;
            value = (value << 4) | static_cast<std::uint32_t>(d);
        }
        // Hex wraps as two's complement: "$FFFFFFFF" is -1, and "-$1" is -1 too.
        if (negative) value = 0u - value;
        return static_cast<std::int32_t>(value);
    }

    // Accumulate as a negative magnitude so that -2147483648 fits.
    std::int64_t magnitude = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        if (c < '0' || c > '9') return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // The bound admits 2147483648 so that "-2147483648" parses; the same digits without a
        // minus fail the check after the loop.
        if (magnitude > 2147483648LL) return std::nullopt;
    }
    std::int64_t value = negative ? -magnitude : magnitude;
    if (value > 2147483647LL) return std::nullopt;
    return static_cast<std::int32_t>(value);
}

std::string InvalidMessage(std::string_view text) {
    return FormatText("'%s' is not a valid integer value", {text::ShownInMessage(text)});
}

std::int32_t Strict(std::string_view text) {
    if (auto v = Parse(text)) return *v;
    throw AppError(InvalidMessage(text));
}

std::int32_t WithDefault(std::string_view text, std::int32_t fallback) {
    return Parse(text).value_or(fallback);
}

} // namespace zantor::IntegerText
