/*
 * Reads and writes rpdodef.xml, where each row holds one PDO as cobid, id_dev_orig, en_bypass,
 * posind and n_tpdo. Reading decodes en_bypass into a direction and a flag through kEnBypass, and
 * it can be limited to the key attributes. Writing encodes the two back into one number.
 */
#include "canopen/PdoFile.h"

#include "canopen/SaveOrder.h"
#include "platform/AtomicFile.h"
#include "text/IntegerText.h"

#include <array>
#include <string_view>

namespace zantor::canopen {

namespace {

// The file's attribute order; en_bypass stands third.
const grid::Schema& EntrySchema() {
    static const grid::Schema schema =
        AttributeSchema({"cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"});
    return schema;
}

const grid::Schema& KeySchema() {
    // With only two attributes, en_bypass is at position 0 and cobid at position 1, which the keys
    // branch of ReadPdoFile relies on.
    static const grid::Schema schema = AttributeSchema({"en_bypass", "cobid"});
    return schema;
}

} // namespace

TableRows<PdoEntry> ReadPdoFile(const std::filesystem::path& file, PdoRead what) {
    TableRows<PdoEntry> table;
    const bool keys = what == PdoRead::Keys;
    table.read =
        ReadTableFile(file, kPdoRoot, keys ? KeySchema() : EntrySchema(), [&](const grid::RowRecord& row) {
            const std::int32_t enBypass = IntegerText::Strict(row.values[keys ? 0 : 2]);
            PdoEntry entry;
            entry.direction = kEnBypass.Direction(enBypass);
            entry.bypass = kEnBypass.Flag(enBypass);
            if (keys) {
                // Key reads fill only the cobid field, and the other fields stay empty.
                entry.fields[PdoEntry::Cobid] = row.values[1];
            } else {
                // Positions 0, 1, 3 and 4 fill the four fields. Position 2, en_bypass, was decoded
                // above.
                entry.fields = {std::string(row.values[0]), std::string(row.values[1]),
                                std::string(row.values[3]), std::string(row.values[4])};
            }
            table.rows.push_back(std::move(entry));
        });
    return table;
}

std::vector<std::size_t> PdoFileOrder(const std::vector<std::int32_t>& cobids) {
    return AscendingLaterFirst(cobids);
}

std::string SerializePdo(const std::vector<PdoEntry>& entries) {
    std::string bypass;
    // These are declared outside the lambda so the returned span and its views stay valid after
    // each call. Each call overwrites them, so a row holds only until the next one is requested.
    std::array<std::string_view, 5> values;
    return SerializeTable(kPdoRoot, EntrySchema(), entries.size(), [&](std::size_t i) {
        const PdoEntry& e = entries[i];
        bypass = std::to_string(kEnBypass.Encode(e.direction, e.bypass));
        values = {e.fields[PdoEntry::Cobid], e.fields[PdoEntry::IdDevOrig], bypass,
                  e.fields[PdoEntry::Posind], e.fields[PdoEntry::NTpdo]};
        return std::span<const std::string_view>(values);
    });
}

void WritePdoFile(const std::filesystem::path& file, const std::vector<PdoEntry>& entries) {
    WriteFileAtomic(file, SerializePdo(entries));
}

} // namespace zantor::canopen
