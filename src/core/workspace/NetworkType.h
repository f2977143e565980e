#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace zantor {

// The network the gateway joins: CAN 2.0A (11-bit identifiers) or CAN 2.0B (29-bit identifiers).
// pargen.xml holds it as an integer; the workspace keeps any other value read there as it is and
// gives a NetworkType only for 0 and 1. It lives beside the workspace, which hands it out.
enum class NetworkType { Can20A = 0, Can20B = 1 };

struct NetworkTraits {
    std::size_t rowsPerTable; // rows of each COB-ID grid
    std::uint32_t highestId;  // highest identifier the network carries
    const char* rangeText;    // tail of the COB-ID editor's range message
    const char* name;
};

inline constexpr NetworkTraits kCan20ATraits{2048, 0x7FF, ". The CobID must between 0x000 and 0x7FF",
                                             "CAN 2.0A"};
inline constexpr NetworkTraits kCan20BTraits{
    2000, 0x1FFFFFFF, ". The CobID must between 0x0000 0000 and 0x1FFF FFFF", "CAN 2.0B"};

constexpr const NetworkTraits& Traits(NetworkType type) {
    return type == NetworkType::Can20A ? kCan20ATraits : kCan20BTraits;
}

// The network type for the integer held in pargen.xml; nothing for any value but 0 and 1.
constexpr std::optional<NetworkType> NetworkTypeFromInt(int value) {
    switch (value) {
    case 0:
        return NetworkType::Can20A;
    case 1:
        return NetworkType::Can20B;
    default:
        return std::nullopt;
    }
}

constexpr int ToInt(NetworkType type) {
    return static_cast<int>(type);
}

} // namespace zantor
