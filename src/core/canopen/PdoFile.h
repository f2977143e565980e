#pragma once

// rpdodef.xml: the PDOs translated in each direction, told apart by bit 1 of en_bypass.

#include "canopen/TableFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor::canopen {

inline constexpr const char* kPdoRoot = "rpdodef";

// One PDO; the texts exactly as typed or read.
struct PdoEntry {
    enum Field { Cobid, IdDevOrig, Posind, NTpdo, FieldCount };
    std::size_t direction = 0; // 0: "PDO From Can0 to Can1"; 1: "PDO From Can1 to Can0"
    bool bypass = false;       // the en_bypass flag
    std::array<std::string, FieldCount> fields;

    bool operator==(const PdoEntry&) const = default;
};

// en_bypass: bit 1 set for "PDO From Can0 to Can1" (direction 0), bit 0 the flag.
inline constexpr DirectionAndFlag kEnBypass{2, 0, 1};

enum class PdoRead {
    Entries, // all five attributes
    Keys,    // only cobid and en_bypass: the stored-PDO editor's PDO lists
};

// The PDOs in file order. Never throws.
TableRows<PdoEntry> ReadPdoFile(const std::filesystem::path& file, PdoRead what = PdoRead::Entries);

// The order a direction's PDOs are written in, for their cobid values in grid order: ascending, of
// equal values the later row first.
std::vector<std::size_t> PdoFileOrder(const std::vector<std::int32_t>& cobids);

// The file's text, the PDOs in the order given (direction 0 first, each in PdoFileOrder, as saved).
std::string SerializePdo(const std::vector<PdoEntry>& entries);
// Writes the file atomically; throws AppError when it cannot.
void WritePdoFile(const std::filesystem::path& file, const std::vector<PdoEntry>& entries);

} // namespace zantor::canopen
