#pragma once

#include "cobid/Direction.h"

#include <array>
#include <optional>
#include <string_view>

namespace zantor {

// One of the gateway's two devices, Device 0 or Device 1. No other can be held: a number from
// outside is refused where the Device is made. Everything that differs between the two devices is
// derived from here.
class Device {
public:
    static constexpr Device Zero() { return Device(0); }
    static constexpr Device One() { return Device(1); }
    // Throws AppError "There is no Device N: choose Device 0 or Device 1" for any number but 0 and 1.
    static Device Of(int number);
    // The device a command line names, exactly "0" or "1"; nothing for any other text.
    static std::optional<Device> Parse(std::string_view text);

    // 0 or 1: as the user names the device, and its place in anything held per device.
    constexpr int number() const { return number_; }
    // The table its image carries: the frames it forwards to the other device.
    constexpr Direction direction() const {
        return number_ == 0 ? Direction::Can0_to_Can1 : Direction::Can1_to_Can0;
    }
    constexpr const char* tableName() const { return TableName(direction()); }

    constexpr bool operator==(const Device&) const = default;

private:
    constexpr explicit Device(int number) : number_(number) {}
    int number_;
};

inline constexpr std::array<Device, 2> kDevices = {Device::Zero(), Device::One()};

} // namespace zantor
