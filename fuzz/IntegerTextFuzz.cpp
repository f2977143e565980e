// IntegerText on any text, checked against the standard library's conversion of the same text form.

#include "FuzzSupport.h"

#include "platform/AppError.h"
#include "text/IntegerText.h"

#include <charconv>

namespace {

using namespace zantor;

std::optional<std::int32_t> Reference(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text.remove_prefix(first);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    for (std::string_view prefix : {"0x", "0X", "$", "x", "X"}) {
        if (text.starts_with(prefix)) {
            base = 16;
            text.remove_prefix(prefix.size());
            break;
        }
    }
    // from_chars would take a second sign.
    if (text.empty() || text.front() == '-') return std::nullopt;
    if (base == 16) {
        const std::size_t significant = text.find_first_not_of('0');
        if (significant != std::string_view::npos && text.size() - significant > 8) {
            // Too many digits, unless one of them is no digit at all: invalid either way.
            return std::nullopt;
        }
    }
    std::uint64_t magnitude = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (base == 16) {
        const auto value = static_cast<std::uint32_t>(magnitude);
        return static_cast<std::int32_t>(negative ? 0u - value : value);
    }
    if (magnitude > (negative ? 2147483648u : 2147483647u)) return std::nullopt;
    return static_cast<std::int32_t>(negative ? -static_cast<std::int64_t>(magnitude)
                                              : static_cast<std::int64_t>(magnitude));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    const std::optional<std::int32_t> parsed = IntegerText::Parse(text);
    if (parsed != Reference(text)) fuzz::Broken("Parse differs from the reference conversion");
    try {
        if (IntegerText::Strict(text) != parsed) fuzz::Broken("Strict differs from Parse");
    } catch (const AppError& e) {
        if (parsed) fuzz::Broken("Strict refused a valid text");
        // what() is a C string, so the message ends at a NUL the text holds.
        if (std::string_view(e.what()) != IntegerText::InvalidMessage(text).c_str())
            fuzz::Broken("Strict's message");
    }
    if (IntegerText::WithDefault(text, 12345) != parsed.value_or(12345)) fuzz::Broken("WithDefault");
    return 0;
}
