/*
 * Converts EMCY words between their in-memory form and the rows of emcyword.xml, where each row
 * carries 52 attributes: the word's key, the extdata list number and three values per bit.
 * EmcyWordAttributes fixes that order, and the position constants, WordFrom and ValuesOfWord all
 * index by it. Reading turns each row into an entry of list 0 or 1, and serializing writes each
 * entry's list back as extdata. PackPoscomp and UnpackPoscomp convert between a bit's stored
 * poscomp and the two numbers the form edits.
 */
#include "canopen/EmcyWordFile.h"

#include "platform/AtomicFile.h"
#include "text/IntegerText.h"

#include <cstdint>

namespace zantor {

namespace {

// Positions of the attributes.
constexpr std::size_t kIndexAddrm = 0, kSubindex = 1, kExtdata = 2, kDevid = 3, kFirstBit = 4;
// Four leading attributes plus b0, b1 and poscomp for each of the 16 bits: 4 + 48 = 52, the size
// ValuesOfWord reserves.
constexpr std::size_t kAttributeCount = kFirstBit + 3 * TClWEmcy::kBitCount;

const grid::Schema& EntrySchema() {
    // Built once, on first use, from the attribute names, so the schema's order is the one the
    // position constants above assume.
    static const grid::Schema schema = canopen::AttributeSchema(EmcyWordAttributes());
    return schema;
}

} // namespace

std::string PackPoscomp(std::string_view e1, std::string_view e2) {
    const auto high = static_cast<std::uint32_t>(IntegerText::Strict(e1));
    const auto low = static_cast<std::uint32_t>(IntegerText::Strict(e2));
    // The product and the sum are unsigned 32-bit, and the mask keeps the low 16 bits: 3 and 5
    // give 53. e2 is not limited to 0–15, so 2 and 20 give 52, which UnpackPoscomp shows as 3 and
    // 4.
    return std::to_string((high * 16u + low) & 0xFFFFu);
}

std::pair<std::string, std::string> UnpackPoscomp(std::string_view poscomp) {
    const std::uint32_t v = static_cast<std::uint32_t>(IntegerText::Strict(poscomp)) & 0xFFFFu;
    // 53 unpacks to 3 and 5. 70000 is first masked to 4464, which gives 279 and 0.
    return {std::to_string(v / 16), std::to_string(v % 16)};
}

const std::vector<std::string>& EmcyWordAttributes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"index_addrm", "subindex", "extdata", "devid"};
        for (std::size_t bit = 0; bit < TClWEmcy::kBitCount; ++bit) {
            const std::string prefix = "bit" + std::to_string(bit);
            n.push_back(prefix + "_b0");
            n.push_back(prefix + "_b1");
            n.push_back(prefix + "_poscomp");
        }
        return n;
    }();
    return names;
}

namespace canopen {

namespace {

template <class Text> TClWEmcy WordFrom(std::span<const Text> values) {
    TClWEmcy word;
    // values must hold at least 52 entries, because indexing is unchecked. Position 2, extdata, is
    // never read.
    word.index_addrm = values[kIndexAddrm];
    word.subindex = values[kSubindex];
    word.devid = values[kDevid];
    for (std::size_t n = 0; n < TClWEmcy::kBitCount; ++n) {
        ClEbm& bit = word.bits[n];
        bit.b0 = values[kFirstBit + 3 * n];
        bit.b1 = values[kFirstBit + 3 * n + 1];
        bit.poscomp = values[kFirstBit + 3 * n + 2];
    }
    return word;
}

} // namespace

TClWEmcy WordFromValues(const std::vector<std::string>& values) {
    return WordFrom(std::span<const std::string>(values));
}

TClWEmcy WordFromValues(std::span<const std::string_view> values) {
    return WordFrom(values);
}

std::vector<std::string> ValuesOfWord(const TClWEmcy& word, const std::string& extdata) {
    std::vector<std::string> values;
    values.reserve(kAttributeCount);
    values.push_back(word.index_addrm);
    values.push_back(word.subindex);
    values.push_back(extdata);
    values.push_back(word.devid);
    for (const ClEbm& bit : word.bits) {
        values.push_back(bit.b0);
        values.push_back(bit.b1);
        values.push_back(bit.poscomp);
    }
    return values;
}

TableRows<EmcyWordEntry> ReadEmcyWordFile(const std::filesystem::path& file) {
    TableRows<EmcyWordEntry> table;
    std::vector<std::size_t> passedOver;
    table.read = ReadTableFile(file, kEmcyWordRoot, EntrySchema(), [&](const grid::RowRecord& row) {
        const std::int32_t list = IntegerText::Strict(row.values[kExtdata]);
        if (list == 0 || list == 1) {
            table.rows.push_back({std::size_t(list), WordFromValues(std::span(row.values))});
        } else {
            // row.position + 1 names the row counting from 1.
            passedOver.push_back(row.position + 1);
        }
    });
    // The row numbers are gathered in a local because table.read only receives ReadTableFile's
    // result once the call returns.
    table.read.passedOver = std::move(passedOver);
    return table;
}

std::string SerializeEmcyWord(const std::vector<EmcyWordEntry>& entries) {
    std::vector<std::vector<std::string>> rows;
    rows.reserve(entries.size());
    for (const EmcyWordEntry& e : entries)
        rows.push_back(ValuesOfWord(e.word, std::to_string(e.list)));
    return SerializeTable(kEmcyWordRoot, EntrySchema(), rows);
}

void WriteEmcyWordFile(const std::filesystem::path& file, const std::vector<EmcyWordEntry>& entries) {
    WriteFileAtomic(file, SerializeEmcyWord(entries));
}

} // namespace canopen
} // namespace zantor
