#include "cobid/CobIdCheck.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace zantor;

constexpr auto A = NetworkType::Can20A;
constexpr auto B = NetworkType::Can20B;

// The one COB-ID rule, and the editor's cell check that says it in the user's words.
TEST(ParseCobId, TakesAnIntegerTextWithinTheNetwork) {
    struct Case {
        const char* text;
        NetworkType type;
        std::optional<std::uint32_t> id;
    } const cases[] = {
        {"0", A, 0u},
        {"2047", A, 0x7FFu},
        {"$7FF", A, 0x7FFu},
        {"0x7ff", A, 0x7FFu},
        {"  +0x10", A, 0x10u}, // leading blanks and a sign, as any integer text
        {"-0", A, 0u},
        {"0x800", A, std::nullopt},
        {"-1", A, std::nullopt},
        {"7FF", A, std::nullopt}, // hexadecimal without a prefix
        {"1 ", A, std::nullopt},  // a trailing blank
        {"", A, std::nullopt},
        {"0x800", B, 0x800u},
        {"0x1FFFFFFF", B, 0x1FFFFFFFu},
        {"536870911", B, 0x1FFFFFFFu},
        {"0x20000000", B, std::nullopt},
        {"0xFFFFFFFF", B, std::nullopt}, // reads as -1
        {"abc", B, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "' " + Traits(c.type).name);
        EXPECT_EQ(ParseCobId(c.text, c.type), c.id);
        const std::optional<std::string> error = CobIdCellError(Direction::Can1_to_Can0, 3, c.text, c.type);
        if (c.id || std::string(c.text).empty())
            EXPECT_EQ(error, std::nullopt);
        else
            EXPECT_EQ(error, std::string("Table Can1 to Can0. Error in row 5") + Traits(c.type).rangeText);
    }
}

} // namespace
