#pragma once

// sdopdo.xml: the SDO entries stored for the PDOs of rpdodef.xml, each naming its PDO by side and
// by the PDO's position among the PDOs of that side in rpdodef.xml.

#include "canopen/PdoFile.h"
#include "canopen/TableFile.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor::canopen {

inline constexpr const char* kStoredPdoRoot = "sdopdo";
inline constexpr std::size_t kStoredPdoSides = 2;
// The sides by the pages that show them.
inline constexpr std::array<const char*, kStoredPdoSides> kStoredPdoSideNames = {"Can0", "Can1"};
// nrpdo holds the side in bit 7 and the PDO number in the seven bits below.
inline constexpr int kMaxPdoNumber = 127;

// One stored entry; the texts exactly as typed or read.
struct StoredEntry {
    std::size_t side = 0; // 0: page "Can0"; 1: page "Can1"
    int pdo = 1;          // the PDO's number on its side, from 1
    std::string index;
    std::string subindex;
    std::string poscomp;

    bool operator==(const StoredEntry&) const = default;
};

// nrpdo as written: the PDO number, plus 128 on side 1.
std::int32_t Nrpdo(std::size_t side, int pdo);
std::size_t NrpdoSide(std::int32_t nrpdo);
int NrpdoNumber(std::int32_t nrpdo);

// poscomp: the PDO byte (0 none, 1 to 8 for B1 to B8) translated into the high SDO byte in the high
// nibble, the one translated into the low SDO byte in the low nibble.
struct PdoBytes {
    int msb = 0;
    int lsb = 0;
    bool operator==(const PdoBytes&) const = default;
};
std::int32_t PackPdoBytes(PdoBytes bytes);
PdoBytes UnpackPdoBytes(std::int32_t poscomp);
// Whether a poscomp names bytes the editor can show: 0 to 255 with each nibble 0 to 8.
bool ShowablePdoBytes(std::int32_t poscomp);

// The side of sdopdo.xml that stores the PDOs of a direction of rpdodef.xml: side 0 ("Can0") holds the
// PDOs "From Can1 to Can0", side 1 those "From Can0 to Can1".
std::size_t StoredSide(std::size_t pdoDirection);

// The cobid of each PDO per side, in rpdodef.xml order: PDO number n is element n - 1.
using PdoSides = std::array<std::vector<std::string>, kStoredPdoSides>;
PdoSides PdosBySide(const std::vector<PdoEntry>& pdosInFileOrder);

// The entries of sdopdo.xml for the PDOs after rpdodef.xml changed from before to after: each entry
// keeps its PDO, found by side and cobid (as a number where it is one; the n-th of equal cobids stays
// the n-th). An entry whose PDO is not there after, or that named no PDO before, is left out.
struct Renumbered {
    std::vector<StoredEntry> entries; // in their given order
    std::vector<std::size_t> lost;    // positions (from 0) of the entries left out
    bool changed = false;             // an entry is left out or names another number
};
Renumbered RenumberStoredEntries(const PdoSides& before, const PdoSides& after,
                                 const std::vector<StoredEntry>& entries);
// The same, for the new number of each PDO given per side: element n - 1 for PDO n, 0 for one that is
// gone. An entry naming a PDO beyond the list is left out.
using PdoNumbers = std::array<std::vector<int>, kStoredPdoSides>;
// The new numbers when PDOs are told apart by their cobids alone, as above.
PdoNumbers PdoNumbersByCobid(const PdoSides& before, const PdoSides& after);
Renumbered RenumberStoredEntries(const PdoNumbers& numbers, const std::vector<StoredEntry>& entries);

// The entries in file order; a row naming PDO number 0 stops the read. Never throws.
TableRows<StoredEntry> ReadStoredPdoFile(const std::filesystem::path& file);

// The order a side's entries are written in, for their (index, subindex) values: ascending, entries
// with equal pairs in their given order.
std::vector<std::size_t> StoredPdoFileOrder(const std::vector<std::array<std::int32_t, 2>>& keys);

// The file's text, the entries in the order given (side 0 first, each in StoredPdoFileOrder, as saved).
std::string SerializeStoredPdo(const std::vector<StoredEntry>& entries);
// Writes the file atomically; throws AppError when it cannot.
void WriteStoredPdoFile(const std::filesystem::path& file, const std::vector<StoredEntry>& entries);

} // namespace zantor::canopen
