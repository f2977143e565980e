/*
 * Builds the text of user-facing messages by putting the given arguments in place of each "%s" of
 * a pattern, in order.
 */
#include "platform/AppError.h"

namespace zantor {

std::string FormatText(std::string_view pattern, std::initializer_list<std::string_view> args) {
    std::string out;
    out.reserve(pattern.size() + 32);
    auto next = args.begin();
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // A "%s" with no argument left, or a lone '%', is copied as it stands: "a%sb%s" with {"X"}
        // gives "aXb%s".
        if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && next != args.end()) {
            out += *next++;
            ++i;
        } else {
            out += pattern[i];
        }
    }
    return out;
}

} // namespace zantor
