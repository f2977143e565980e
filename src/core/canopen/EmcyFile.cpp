/*
 * Reads and writes the EMCY table file, where each row holds the eleven texts in attribute order
 * followed by one packed bypass_set integer. The schema is built once and lists the text
 * attributes first, so bypass_set is always column TextCount. Reading unpacks that integer into
 * the enable flag, the bypass value and the list. Writing packs them back with BypassSet and
 * replaces the file atomically.
 */
#include "canopen/EmcyFile.h"

#include "platform/AtomicFile.h"
#include "text/IntegerText.h"

namespace zantor::canopen {

namespace {

const grid::Schema& EntrySchema() {
    static const grid::Schema schema = [] {
        grid::Schema s;
        for (const char* name : kEmcyAttributes)
            s.columns.push_back({.title = name, .attribute = name});
        s.columns.push_back({.title = kBypassSetAttribute, .attribute = kBypassSetAttribute});
        return s;
    }();
    return schema;
}

} // namespace

std::int32_t BypassSet(const TClEmcy& entry, std::size_t list) {
    // Example: bypass 3, enabled, list 1 gives 2*3 + 1 + 32 = 39. Bypass is masked to four bits,
    // so 17 is written as 1.
    return 2 * (entry.bypass & 15) + (entry.enable ? 1 : 0) + (list == 1 ? 32 : 0);
}

DecodedBypassSet DecodeBypassSet(std::int32_t value) {
    // Example: 39 gives bit 0 set (enabled), (39 >> 1) & 15 = 3, and bit 5 set (list 1). Bits
    // above 5 drop out.
    return {(value & 1) == 1, (value >> 1) & 15, (value & 32) ? std::size_t{1} : std::size_t{0}};
}

TableRows<EmcyEntry> ReadEmcyFile(const std::filesystem::path& file) {
    TableRows<EmcyEntry> table;
    table.read = ReadTableFile(file, kEmcyRoot, EntrySchema(), [&](const grid::RowRecord& row) {
        // The packed column sits right after the texts, at index TextCount.
        const DecodedBypassSet decoded = DecodeBypassSet(IntegerText::Strict(row.values[TClEmcy::TextCount]));
        EmcyEntry e;
        e.list = decoded.list;
        for (std::size_t t = 0; t < TClEmcy::TextCount; ++t)
            e.entry.texts[t] = row.values[t].empty() ? std::string_view("0") : row.values[t];
        e.entry.enable = decoded.enable;
        e.entry.bypass = decoded.bypass;
        table.rows.push_back(std::move(e));
    });
    return table;
}

std::string SerializeEmcy(const std::vector<EmcyEntry>& entries) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(entries.size());
    for (const EmcyEntry& e : entries) {
        std::vector<std::string> values(e.entry.texts.begin(), e.entry.texts.end());
        values.push_back(std::to_string(BypassSet(e.entry, e.list)));
        rows.push_back(std::move(values));
    }
    return SerializeTable(kEmcyRoot, EntrySchema(), rows);
}

void WriteEmcyFile(const std::filesystem::path& file, const std::vector<EmcyEntry>& entries) {
    WriteFileAtomic(file, SerializeEmcy(entries));
}

} // namespace zantor::canopen
