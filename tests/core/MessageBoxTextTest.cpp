/*
 * Checks that MessageBoxText leaves texts of up to kMessageBoxBytes bytes unchanged. It cuts
 * longer ones at the limit, adding an ellipsis and the count of bytes left out, and moves the cut
 * back rather than split a UTF-8 character.
 */
#include "platform/Ports.h"

#include <gtest/gtest.h>

namespace zantor {
namespace {

TEST(MessageBoxText, CutsOnlyTextsBeyondTheLimitAndNeverInsideACharacter) {
    const std::string quoted = "'" + std::string(1u << 20, '7') + "' is not a valid integer value";
    // An "é" (two bytes) across the limit is left out whole.
    const std::string accented = std::string(kMessageBoxBytes - 1, 'a') + "\xC3\xA9" + "tail";
    struct Case {
        const char* name;
        std::string text;
        std::string shown;
    } const cases[] = {
        {"short", "Error in reading file XML", "Error in reading file XML"},
        {"at the limit", std::string(kMessageBoxBytes, 'x'), std::string(kMessageBoxBytes, 'x')},
        {"a quoted megabyte", quoted,
         quoted.substr(0, kMessageBoxBytes) + "\u2026 (" + std::to_string(quoted.size() - kMessageBoxBytes) +
             " more bytes not shown)"},
        {"a character across the limit", accented,
         std::string(kMessageBoxBytes - 1, 'a') + "\u2026 (6 more bytes not shown)"},
    };
    // In the accented case the cut falls at kMessageBoxBytes - 1, so the two bytes of é and the
    // four of "tail" give the 6 bytes reported.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(MessageBoxText(c.text), c.shown);
    }
}

} // namespace
} // namespace zantor
