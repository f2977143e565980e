/*
 * Reads and writes sdo.xml as SdoEntry rows. ReadSdoFile passes each row's attribute values to a
 * callback that splits conf into direction and RW flag and copies the rest into fields.
 * SdoFileOrder gives the order in which one direction's entries are saved, and SerializeSdo
 * encodes conf again for each entry. Both schemas are built once, on first use, and kept from then
 * on.
 */
#include "canopen/SdoFile.h"

#include "canopen/SaveOrder.h"
#include "platform/AtomicFile.h"
#include "text/IntegerText.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zantor::canopen {

namespace {

const grid::Schema& EntrySchema() {
    static const grid::Schema schema = [] {
        grid::Schema s = AttributeSchema({"conf"});
        for (const char* name : kSdoAttributes)
            s.columns.push_back({.title = name, .attribute = name});
        // mnemonico, the last column pushed, is the one marked not required, so a row without it
        // still reads.
        s.columns.back().required = false;
        return s;
    }();
    return schema;
}

const grid::Schema& KeySchema() {
    static const grid::Schema schema = AttributeSchema({"conf", "IndexA", "SubindexA"});
    return schema;
}

// The sort key of an index text: its low 16 bits, 0 for a text that is no integer.
std::uint16_t Key(const std::string& text) {
    // For example "0x12345" sorts as 0x2345, and a text such as "abc" sorts as 0.
    return static_cast<std::uint16_t>(IntegerText::WithDefault(text, 0));
}

} // namespace

TableRows<SdoEntry> ReadSdoFile(const std::filesystem::path& file, SdoRead what) {
    TableRows<SdoEntry> table;
    const grid::Schema& schema = what == SdoRead::Entries ? EntrySchema() : KeySchema();
    table.read = ReadTableFile(file, kSdoRoot, schema, [&](const grid::RowRecord& row) {
        const std::int32_t conf = IntegerText::Strict(row.values[0]);
        SdoEntry entry;
        entry.direction = kConf.Direction(conf);
        entry.rw = kConf.Flag(conf);
        // With SdoRead::Keys the row holds only three values, so only IndexA and SubindexA are
        // filled and the other fields stay empty.
        std::copy(row.values.begin() + 1, row.values.end(), entry.fields.begin());
        table.rows.push_back(std::move(entry));
    });
    return table;
}

std::vector<std::size_t> SdoFileOrder(const std::vector<std::array<std::string, 2>>& indexAndSubindex) {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> keys;
    for (const auto& [index, subindex] : indexAndSubindex)
        keys.emplace_back(Key(index), Key(subindex));
    // The pairs compare by index first, then by subindex.
    return AscendingStable(keys);
}

std::string SerializeSdo(const std::vector<SdoEntry>& entries) {
    std::string conf;
    std::array<std::string_view, 1 + SdoEntry::FieldCount> values;
    // conf and values are declared outside the lambda and overwritten for each row, so the span
    // returned for one row points at buffers that the next call reuses.
    return SerializeTable(kSdoRoot, EntrySchema(), entries.size(), [&](std::size_t i) {
        const SdoEntry& entry = entries[i];
        conf = std::to_string(kConf.Encode(entry.direction, entry.rw));
        values[0] = conf;
        std::copy(entry.fields.begin(), entry.fields.end(), values.begin() + 1);
        return std::span<const std::string_view>(values);
    });
}

void WriteSdoFile(const std::filesystem::path& file, const std::vector<SdoEntry>& entries) {
    WriteFileAtomic(file, SerializeSdo(entries));
}

} // namespace zantor::canopen
