#pragma once

// Each CANopen table file as a hand-written sample: the attribute names and their order are spelled
// here, not taken from the code under test, so a test that writes a file through the program checks
// the format against this list.

#include "canopen/TableRegistry.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantor::test {

struct TableSample {
    const char* name; // the table, as the registry names it
    const char* file;
    // The attributes of a row, in the order the program writes them.
    std::vector<std::string> attributes;
    // The start of row i, up to its closing ">": its key is i, the rows alternate between the two
    // lists, and every row carries <text> in a free-text attribute: the table's own where it has one
    // (sdo's mnemonico), else note (an attribute the program does not read).
    std::function<std::string(std::size_t i, const std::string& text)> row;
    // A row whose key is no integer, and what "OK" says of it after rows 0 and 1; both empty where any
    // key orders.
    std::string badKeyRow;
    std::string badKeyError;
    // What the editor's load says of a missing file (empty: nothing), and the first line of what it
    // says of a read that stops.
    std::string notFound;
    std::string readError;
    // An attribute whose absence stops the read, and one the read takes as an integer.
    const char* requiredAttribute;
    const char* integerAttribute;
    // The files the editor reads besides its own, with their content.
    std::vector<std::pair<std::string, std::string>> neighbours;
};

inline std::string EmptyBits() {
    std::string bits;
    for (int bit = 0; bit < 16; ++bit)
        for (const char* part : {"_b0", "_b1", "_poscomp"})
            bits += " bit" + std::to_string(bit) + part + "=\"\"";
    return bits;
}

inline std::vector<std::string> EmcyWordAttributeList() {
    std::vector<std::string> names = {"index_addrm", "subindex", "extdata", "devid"};
    for (int bit = 0; bit < 16; ++bit)
        for (const char* part : {"_b0", "_b1", "_poscomp"})
            names.push_back("bit" + std::to_string(bit) + part);
    return names;
}

// The sample of each table. A table of the registry without one here does not compile.
inline TableSample MakeSample(canopen::TableId id) {
    switch (id) {
    case canopen::TableId::Sdo:
        return TableSample{
            .name = "sdo",
            .file = "sdo.xml",
            .attributes = {"conf", "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB",
                           "mnemonico"},
            .row =
                [](std::size_t i, const std::string& text) {
                    return "<row conf=\"" + std::to_string(i % 2) + "\" IndexA=\"" + std::to_string(i) +
                           "\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"0x6000\" SubindexB=\"0\" nbyteB=\"2\" "
                           "mnemonico=\"" +
                           text + "\"";
                },
            .badKeyRow = "",
            .badKeyError = "",
            .notFound = "",
            .readError = "Error in reading file XML",
            .requiredAttribute = "IndexB",
            .integerAttribute = "conf",
            .neighbours = {}};
    case canopen::TableId::Pdo:
        return TableSample{
            .name = "rpdodef",
            .file = "rpdodef.xml",
            .attributes = {"cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"},
            .row =
                [](std::size_t i, const std::string& text) {
                    return "<row cobid=\"" + std::to_string(i) + "\" id_dev_orig=\"1\" en_bypass=\"" +
                           std::to_string(2 * (i % 2)) + "\" posind=\"0\" n_tpdo=\"0\" note=\"" + text + "\"";
                },
            .badKeyRow = "<row cobid=\"0x18G\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/>",
            .badKeyError =
                "'0x18G' is not a valid integer value\nThe cobid of row 1 of \"PDO From Can1 to Can0\".",
            .notFound = "File XML not found",
            .readError = "Error in reading file XML",
            .requiredAttribute = "posind",
            .integerAttribute = "en_bypass",
            .neighbours = {}};
    case canopen::TableId::StoredPdo:
        return TableSample{
            .name = "sdopdo",
            .file = "sdopdo.xml",
            .attributes = {"index", "subindex", "nrpdo", "poscomp"},
            .row =
                [](std::size_t i, const std::string& text) {
                    return "<row index=\"" + std::to_string(i) + "\" subindex=\"0\" nrpdo=\"" +
                           std::to_string(i % 2 ? 129 : 1) + "\" poscomp=\"0\" note=\"" + text + "\"";
                },
            .badKeyRow = "<row index=\"abc\" subindex=\"0\" nrpdo=\"129\" poscomp=\"0\"/>",
            .badKeyError = "'abc' is not a valid integer value\nThe index of entry Sdo1 of PDO 0x201 on page "
                           "\"Can1\" must be an integer; nothing was written.",
            .notFound = "File SDOPDO XML not found",
            .readError = "Error in reading file SDOPDO XML",
            .requiredAttribute = "poscomp",
            .integerAttribute = "nrpdo",
            // One PDO a side holds every stored entry.
            .neighbours = {
                {"rpdodef.xml",
                 "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" "
                 "n_tpdo=\"0\"/><row cobid=\"0x201\" id_dev_orig=\"1\" en_bypass=\"2\" posind=\"0\" "
                 "n_tpdo=\"0\"/></rpdodef>"},
                {"sdo.xml", "<sdo/>"}}};
    case canopen::TableId::Emcy:
        return TableSample{
            .name = "emcydef",
            .file = "emcydef.xml",
            .attributes = {"id_dev", "mask_eq_ec", "mask_eq_er", "mask_eq_m1", "mask_eq_m2", "mask_eq_m3",
                           "enmask_eq_ec", "enmask_eq_er", "enmask_eq_m1", "enmask_eq_m2", "enmask_eq_m3",
                           "bypass_set"},
            .row =
                [](std::size_t i, const std::string& text) {
                    return "<row id_dev=\"" + std::to_string(i) +
                           "\" mask_eq_ec=\"1\" mask_eq_er=\"1\" mask_eq_m1=\"1\" mask_eq_m2=\"1\" "
                           "mask_eq_m3=\"1\" "
                           "enmask_eq_ec=\"1\" enmask_eq_er=\"1\" enmask_eq_m1=\"1\" enmask_eq_m2=\"1\" "
                           "enmask_eq_m3=\"1\" bypass_set=\"" +
                           std::to_string(32 * (i % 2)) + "\" note=\"" + text + "\"";
                },
            .badKeyRow = "<row id_dev=\"node7\" mask_eq_ec=\"1\" mask_eq_er=\"1\" mask_eq_m1=\"1\" "
                         "mask_eq_m2=\"1\" mask_eq_m3=\"1\" enmask_eq_ec=\"1\" enmask_eq_er=\"1\" "
                         "enmask_eq_m1=\"1\" enmask_eq_m2=\"1\" enmask_eq_m3=\"1\" bypass_set=\"32\"/>",
            .badKeyError =
                "'node7' is not a valid integer value\nThe identifier of entry 2 of \"From CAN 1\".",
            .notFound = "File XML not found",
            .readError = "Error in reading file XML",
            .requiredAttribute = "mask_eq_m2",
            .integerAttribute = "bypass_set",
            .neighbours = {}};
    case canopen::TableId::EmcyWord:
        return TableSample{
            .name = "emcyword",
            .file = "emcyword.xml",
            .attributes = EmcyWordAttributeList(),
            .row =
                [](std::size_t i, const std::string& text) {
                    return "<row index_addrm=\"" + std::to_string(i) + "\" subindex=\"1\" extdata=\"" +
                           std::to_string(i % 2) + "\" devid=\"5\"" + EmptyBits() + " note=\"" + text + "\"";
                },
            .badKeyRow =
                "<row index_addrm=\"1\" subindex=\"sub\" extdata=\"1\" devid=\"5\"" + EmptyBits() + "/>",
            .badKeyError = "'sub' is not a valid integer value\nThe subindex of word W1 of \"Can1\".",
            .notFound = "File XML not found",
            .readError = "Error in reading file XML",
            .requiredAttribute = "bit12_b1",
            .integerAttribute = "extdata",
            .neighbours = {}};
    }
    throw std::invalid_argument("no sample of that table");
}

// The samples in the order of canopen::Tables().
inline const std::vector<TableSample>& TableSamples() {
    static const std::vector<TableSample> samples = [] {
        std::vector<TableSample> all;
        for (const canopen::TableKind& kind : canopen::Tables())
            all.push_back(MakeSample(kind.id));
        return all;
    }();
    return samples;
}

inline const TableSample& Sample(std::string_view name) {
    for (const TableSample& sample : TableSamples())
        if (name == sample.name) return sample;
    throw std::invalid_argument("no sample of the table " + std::string(name));
}

// The table's root element around the rows.
inline std::string Rooted(const TableSample& sample, const std::string& rows) {
    return "<" + std::string(sample.name) + ">" + rows + "</" + sample.name + ">";
}

// A file of n rows, the first holding inner inside it, each closed; after is put after the first row.
inline std::string SampleFile(const TableSample& sample, std::size_t n, const std::string& text = "text",
                              const std::string& inner = "", const std::string& afterFirst = "") {
    std::string rows;
    for (std::size_t i = 0; i < n; ++i)
        rows += sample.row(i, text) + ">" + (i == 0 ? inner : "") + "</row>" + (i == 0 ? afterFirst : "");
    return Rooted(sample, rows);
}

// The start of a row with an attribute's value replaced, or the attribute left out when there is no value.
inline std::string WithAttribute(std::string row, const std::string& name,
                                 const std::optional<std::string>& value) {
    const std::size_t start = row.find(" " + name + "=\"");
    if (start == std::string::npos) throw std::invalid_argument("no attribute " + name + " in " + row);
    const std::size_t valueStart = start + name.size() + 3;
    const std::size_t end = row.find('"', valueStart);
    if (value)
        row.replace(valueStart, end - valueStart, *value);
    else
        row.erase(start, end + 1 - start);
    return row;
}

} // namespace zantor::test
