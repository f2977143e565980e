/*
 * Pins down Device as exactly two values: device 0 with the Can0_to_Can1 table and device 1 with
 * Can1_to_Can0. Each is reachable as Zero or One, through Of by number, and as kDevices[number].
 * Of throws an AppError naming the number for anything else. Parse accepts only the exact texts
 * "0" and "1", refusing leading zeros, blanks, signs, hex and empty text.
 */
#include "image/Device.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace zantor;

TEST(Device, EachDeviceCarriesItsOwnTable) {
    struct Case {
        Device device;
        int number;
        Direction direction;
        const char* table;
    } const cases[] = {
        {Device::Zero(), 0, Direction::Can0_to_Can1, "Table Can0 to Can1"},
        {Device::One(), 1, Direction::Can1_to_Can0, "Table Can1 to Can0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(c.device.number(), c.number);
        EXPECT_EQ(c.device.direction(), c.direction);
        EXPECT_STREQ(c.device.tableName(), c.table);
        EXPECT_EQ(Device::Of(c.number), c.device);
        // kDevices is indexed by device number.
        EXPECT_EQ(kDevices[c.number], c.device);
    }
}

TEST(Device, OnlyDeviceZeroAndOneCanBeMade) {
    for (int number : {-1, 2, 7}) {
        try {
            Device::Of(number);
            ADD_FAILURE() << number << ": no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.what(),
                      "There is no Device " + std::to_string(number) + ": choose Device 0 or Device 1");
        }
    }
}

TEST(Device, ParsesExactlyZeroOrOne) {
    struct Case {
        const char* text;
        std::optional<Device> device;
    } const cases[] = {
        {"0", Device::Zero()}, {"1", Device::One()},  {"2", std::nullopt},  {"01", std::nullopt},
        {" 1", std::nullopt},  {"1 ", std::nullopt},  {"+1", std::nullopt}, {"0x1", std::nullopt},
        {"", std::nullopt},    {"one", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Device::Parse(c.text), c.device) << "'" << c.text << "'";
}

} // namespace
