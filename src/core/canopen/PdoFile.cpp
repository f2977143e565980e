#include "canopen/PdoFile.h"

#include "canopen/SaveOrder.h"
#include "platform/AtomicFile.h"
#include "text/IntegerText.h"

namespace zantor::canopen {

namespace {

// The file's attribute order; en_bypass stands third.
const grid::Schema& EntrySchema() {
    static const grid::Schema schema =
        AttributeSchema({"cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"});
    return schema;
}

const grid::Schema& KeySchema() {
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
                entry.fields[PdoEntry::Cobid] = row.values[1];
            } else {
                entry.fields = {std::string(row.values[0]), std::string(row.values[1]), std::string(row.values[3]),
                                std::string(row.values[4])};
            }
            table.rows.push_back(std::move(entry));
        });
    return table;
}

std::vector<std::size_t> PdoFileOrder(const std::vector<std::int32_t>& cobids) {
    return AscendingLaterFirst(cobids);
}

std::string SerializePdo(const std::vector<PdoEntry>& entries) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(entries.size());
    for (const PdoEntry& e : entries)
        rows.push_back({e.fields[PdoEntry::Cobid], e.fields[PdoEntry::IdDevOrig],
                        std::to_string(kEnBypass.Encode(e.direction, e.bypass)), e.fields[PdoEntry::Posind],
                        e.fields[PdoEntry::NTpdo]});
    return SerializeTable(kPdoRoot, EntrySchema(), rows);
}

void WritePdoFile(const std::filesystem::path& file, const std::vector<PdoEntry>& entries) {
    WriteFileAtomic(file, SerializePdo(entries));
}

} // namespace zantor::canopen
