/*
 * Builds Devices only from 0 or 1: Of throws for any other number, and Parse accepts only the
 * exact text.
 */
#include "image/Device.h"

#include "platform/AppError.h"

#include <string>

namespace zantor {

Device Device::Of(int number) {
    if (number != 0 && number != 1)
        throw AppError("There is no Device " + std::to_string(number) + ": choose Device 0 or Device 1");
    return Device(number);
}

std::optional<Device> Device::Parse(std::string_view text) {
    if (text == "0") return Zero();
    if (text == "1") return One();
    return std::nullopt;
}

} // namespace zantor
