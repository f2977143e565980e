/*
 * Reads and writes the stored-PDO table, whose rows name a PDO by one integer, nrpdo, packing side
 * and number. It also packs poscomp nibbles and renumbers stored entries when the PDO list
 * changes. Renumbering matches each side's PDOs before and after by cobid, then maps each entry's
 * old number through that table, dropping entries whose PDO vanished.
 */
#include "canopen/StoredPdoFile.h"

#include "canopen/SaveOrder.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "text/IntegerText.h"

#include <array>
#include <map>
#include <optional>

namespace zantor::canopen {

namespace {

constexpr std::int32_t kSideBit = 128;

const grid::Schema& EntrySchema() {
    static const grid::Schema schema = AttributeSchema({"index", "subindex", "nrpdo", "poscomp"});
    return schema;
}

} // namespace

// Side 1 sets bit 7, so side 1, PDO 5 gives 133 and side 0, PDO 5 gives 5.
std::int32_t Nrpdo(std::size_t side, int pdo) {
    return pdo + (side == 1 ? kSideBit : 0);
}

std::size_t NrpdoSide(std::int32_t nrpdo) {
    return (nrpdo & kSideBit) ? 1 : 0;
}

int NrpdoNumber(std::int32_t nrpdo) {
    // The low seven bits, so 133 gives 5; 128 gives 0, which readers reject.
    return nrpdo & kMaxPdoNumber;
}

std::int32_t PackPdoBytes(PdoBytes bytes) {
    // Example: msb 2, lsb 3 gives 35, and UnpackPdoBytes(35) gives back {2, 3}.
    return bytes.msb * 16 + bytes.lsb;
}

PdoBytes UnpackPdoBytes(std::int32_t poscomp) {
    return {(poscomp >> 4) & 15, poscomp & 15};
}

bool ShowablePdoBytes(std::int32_t poscomp) {
    const PdoBytes bytes = UnpackPdoBytes(poscomp);
    // Nibbles up to 15 unpack from any value, so 153 (msb 9) is refused here though it fits a
    // byte.
    return poscomp >= 0 && poscomp <= 255 && bytes.msb <= 8 && bytes.lsb <= 8;
}

std::size_t StoredSide(std::size_t pdoDirection) {
    // Direction 0 is stored on side 1, any other direction on side 0.
    return pdoDirection == 0 ? 1 : 0;
}

PdoSides PdosBySide(const std::vector<PdoEntry>& pdosInFileOrder) {
    PdoSides sides;
    for (const PdoEntry& pdo : pdosInFileOrder)
        sides[StoredSide(pdo.direction)].push_back(pdo.fields[PdoEntry::Cobid]);
    return sides;
}

PdoNumbers PdoNumbersByCobid(const PdoSides& before, const PdoSides& after) {
    // A cobid as the PDO's identity: its value where it is a number, so "0x181" and "385" are one PDO.
    auto identity = [](const std::string& cobid) {
        const std::optional<std::int32_t> value = IntegerText::Parse(cobid);
        return value ? "#" + std::to_string(*value) : "$" + cobid;
    };
    PdoNumbers numbers;
    for (std::size_t side = 0; side < kStoredPdoSides; ++side) {
        std::map<std::string, std::vector<int>> places; // identity -> new numbers, in order
        for (std::size_t n = 0; n < after[side].size(); ++n)
            places[identity(after[side][n])].push_back(int(n) + 1);
        std::map<std::string, std::size_t> seen;
        for (const std::string& cobid : before[side]) {
            const std::string id = identity(cobid);
            // The n-th occurrence of an identity before takes its n-th place after. Example:
            // before "0x181", "0x182"; after "0x182", "385" gives numbers 2 and 1. A second "A"
            // before with only one "A" after gets 0.
            const std::vector<int>& found = places[id];
            const std::size_t k = seen[id]++;
            numbers[side].push_back(k < found.size() ? found[k] : 0);
        }
    }
    return numbers;
}

Renumbered RenumberStoredEntries(const PdoSides& before, const PdoSides& after,
                                 const std::vector<StoredEntry>& entries) {
    return RenumberStoredEntries(PdoNumbersByCobid(before, after), entries);
}

Renumbered RenumberStoredEntries(const PdoNumbers& numbers, const std::vector<StoredEntry>& entries) {
    Renumbered result;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const StoredEntry& entry = entries[i];
        const std::vector<int>& side = numbers[entry.side];
        // An entry whose old number is outside the side's list maps to 0 and is lost.
        const int number = entry.pdo >= 1 && std::size_t(entry.pdo) <= side.size() ? side[entry.pdo - 1] : 0;
        // A number beyond what nrpdo holds cannot name the PDO either.
        if (number == 0 || number > kMaxPdoNumber) {
            result.lost.push_back(i);
            result.changed = true;
            continue;
        }
        result.changed = result.changed || number != entry.pdo;
        result.entries.push_back(entry);
        result.entries.back().pdo = number;
    }
    return result;
}

TableRows<StoredEntry> ReadStoredPdoFile(const std::filesystem::path& file) {
    TableRows<StoredEntry> table;
    table.read = ReadTableFile(file, kStoredPdoRoot, EntrySchema(), [&](const grid::RowRecord& row) {
        const std::int32_t nrpdo = IntegerText::Strict(row.values[2]);
        // Checked before the row is kept, so 0 and 128 (side 1, number 0) raise AppError here.
        if (NrpdoNumber(nrpdo) == 0)
            throw AppError("nrpdo " + std::to_string(nrpdo) +
                           " names PDO number 0; PDOs are numbered from 1");
        table.rows.push_back({NrpdoSide(nrpdo), NrpdoNumber(nrpdo), std::string(row.values[0]),
                              std::string(row.values[1]), std::string(row.values[3])});
    });
    return table;
}

std::vector<std::size_t> StoredPdoFileOrder(const std::vector<std::array<std::int32_t, 2>>& keys) {
    return AscendingStable(keys);
}

std::string SerializeStoredPdo(const std::vector<StoredEntry>& entries) {
    std::string nrpdo;
    // Kept outside the lambda so the returned string_views stay valid after it returns; each call
    // overwrites them, so a span holds only until the next row is asked for.
    std::array<std::string_view, 4> values;
    return SerializeTable(kStoredPdoRoot, EntrySchema(), entries.size(), [&](std::size_t i) {
        const StoredEntry& e = entries[i];
        nrpdo = std::to_string(Nrpdo(e.side, e.pdo));
        values = {e.index, e.subindex, nrpdo, e.poscomp};
        return std::span<const std::string_view>(values);
    });
}

void WriteStoredPdoFile(const std::filesystem::path& file, const std::vector<StoredEntry>& entries) {
    WriteFileAtomic(file, SerializeStoredPdo(entries));
}

} // namespace zantor::canopen
