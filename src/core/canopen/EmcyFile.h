#pragma once

// emcydef.xml: the EMCY producers of both source buses, told apart by bit 5 of bypass_set.

#include "canopen/TableFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor {

// One EMCY producer of a source bus: its node id, a mask and an enable mask per field of the EMCY
// message, the translate flag and the byte that takes the node id on the other bus.
struct TClEmcy {
    // The texts in the attribute order of emcydef.xml, as typed, read or imported.
    enum Text {
        id_dev,
        mask_eq_ec,
        mask_eq_er,
        mask_eq_m1,
        mask_eq_m2,
        mask_eq_m3,
        enmask_eq_ec,
        enmask_eq_er,
        enmask_eq_m1,
        enmask_eq_m2,
        enmask_eq_m3,
        TextCount
    };
    std::array<std::string, TextCount> texts;
    bool enable = false;
    int bypass = 0; // 0 to 15; the window offers 0 to 8

    bool operator==(const TClEmcy&) const = default;
};

namespace canopen {

inline constexpr const char* kEmcyRoot = "emcydef";
inline constexpr std::array<const char*, TClEmcy::TextCount> kEmcyAttributes = {
    "id_dev",       "mask_eq_ec",   "mask_eq_er",   "mask_eq_m1",   "mask_eq_m2",  "mask_eq_m3",
    "enmask_eq_ec", "enmask_eq_er", "enmask_eq_m1", "enmask_eq_m2", "enmask_eq_m3"};
inline constexpr const char* kBypassSetAttribute = "bypass_set";

// bypass_set: bit 0 enable, bits 1 to 4 bypass, bit 5 the list (1 = From CAN 1); higher bits are
// written as 0 and ignored when read.
std::int32_t BypassSet(const TClEmcy& entry, std::size_t list);
struct DecodedBypassSet {
    bool enable;
    int bypass;
    std::size_t list;
    bool operator==(const DecodedBypassSet&) const = default;
};
DecodedBypassSet DecodeBypassSet(std::int32_t value);

struct EmcyEntry {
    std::size_t list = 0; // 0: "From CAN 0"; 1: "From CAN 1"
    TClEmcy entry;
    bool operator==(const EmcyEntry&) const = default;
};

// The entries in file order; an empty text reads as "0". Never throws.
TableRows<EmcyEntry> ReadEmcyFile(const std::filesystem::path& file);

// The file's text, the entries in the order given (list 0 first, each ascending by id_dev, as saved).
std::string SerializeEmcy(const std::vector<EmcyEntry>& entries);
// Writes the file atomically; throws AppError when it cannot.
void WriteEmcyFile(const std::filesystem::path& file, const std::vector<EmcyEntry>& entries);

} // namespace canopen
} // namespace zantor
