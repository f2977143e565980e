#pragma once

// Each CANopen table file as a hand-written sample: the attribute names and their order are spelled
// here, not taken from the code under test, so a test that writes a file through the program checks
// the format against this list.

#include <cstddef>
#include <functional>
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
    // lists, and every row carries note="<text>" (an attribute the program does not read).
    std::function<std::string(std::size_t i, const std::string& text)> row;
    // A row whose key is no integer, so the save cannot order it; empty where any key orders.
    std::string badKeyRow;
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

inline const std::vector<TableSample>& TableSamples() {
    static const std::vector<TableSample> samples = {
        {"sdo",
         "sdo.xml",
         {"conf", "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB", "mnemonico"},
         [](std::size_t i, const std::string& text) {
             return "<row conf=\"" + std::to_string(i % 2) + "\" IndexA=\"" + std::to_string(i) +
                    "\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"0x6000\" SubindexB=\"0\" nbyteB=\"2\" "
                    "mnemonico=\"m\" note=\"" +
                    text + "\"";
         },
         "",
         {}},
        {"rpdodef",
         "rpdodef.xml",
         {"cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"},
         [](std::size_t i, const std::string& text) {
             return "<row cobid=\"" + std::to_string(i) + "\" id_dev_orig=\"1\" en_bypass=\"" +
                    std::to_string(2 * (i % 2)) + "\" posind=\"0\" n_tpdo=\"0\" note=\"" + text + "\"";
         },
         "<row cobid=\"0x18G\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/>",
         {}},
        {"sdopdo",
         "sdopdo.xml",
         {"index", "subindex", "nrpdo", "poscomp"},
         [](std::size_t i, const std::string& text) {
             return "<row index=\"" + std::to_string(i) + "\" subindex=\"0\" nrpdo=\"" +
                    std::to_string(i % 2 ? 129 : 1) + "\" poscomp=\"0\" note=\"" + text + "\"";
         },
         "<row index=\"20G0\" subindex=\"0\" nrpdo=\"1\" poscomp=\"0\"/>",
         // One PDO a side holds every stored entry.
         {{"rpdodef.xml", "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" "
                          "n_tpdo=\"0\"/><row cobid=\"0x201\" id_dev_orig=\"1\" en_bypass=\"2\" posind=\"0\" "
                          "n_tpdo=\"0\"/></rpdodef>"},
          {"sdo.xml", "<sdo/>"}}},
        {"emcydef",
         "emcydef.xml",
         {"id_dev", "mask_eq_ec", "mask_eq_er", "mask_eq_m1", "mask_eq_m2", "mask_eq_m3", "enmask_eq_ec",
          "enmask_eq_er", "enmask_eq_m1", "enmask_eq_m2", "enmask_eq_m3", "bypass_set"},
         [](std::size_t i, const std::string& text) {
             return "<row id_dev=\"" + std::to_string(i) +
                    "\" mask_eq_ec=\"1\" mask_eq_er=\"1\" mask_eq_m1=\"1\" mask_eq_m2=\"1\" mask_eq_m3=\"1\" "
                    "enmask_eq_ec=\"1\" enmask_eq_er=\"1\" enmask_eq_m1=\"1\" enmask_eq_m2=\"1\" "
                    "enmask_eq_m3=\"1\" bypass_set=\"" +
                    std::to_string(32 * (i % 2)) + "\" note=\"" + text + "\"";
         },
         "<row id_dev=\"5z\" mask_eq_ec=\"1\" mask_eq_er=\"1\" mask_eq_m1=\"1\" mask_eq_m2=\"1\" "
         "mask_eq_m3=\"1\" enmask_eq_ec=\"1\" enmask_eq_er=\"1\" enmask_eq_m1=\"1\" enmask_eq_m2=\"1\" "
         "enmask_eq_m3=\"1\" bypass_set=\"0\"/>",
         {}},
        {"emcyword",
         "emcyword.xml",
         EmcyWordAttributeList(),
         [](std::size_t i, const std::string& text) {
             return "<row index_addrm=\"" + std::to_string(i) + "\" subindex=\"1\" extdata=\"" +
                    std::to_string(i % 2) + "\" devid=\"5\"" + EmptyBits() + " note=\"" + text + "\"";
         },
         "<row index_addrm=\"1\" subindex=\"1\" extdata=\"0\" devid=\"5z\"" + EmptyBits() + "/>",
         {}},
    };
    return samples;
}

inline const TableSample& Sample(std::string_view name) {
    for (const TableSample& sample : TableSamples())
        if (name == sample.name) return sample;
    throw std::invalid_argument("no sample of the table " + std::string(name));
}

// A file of n rows, the first holding inner inside it, each closed; after is put after the first row.
inline std::string SampleFile(const TableSample& sample, std::size_t n, const std::string& text = "text",
                              const std::string& inner = "", const std::string& afterFirst = "") {
    std::string rows;
    for (std::size_t i = 0; i < n; ++i)
        rows += sample.row(i, text) + ">" + (i == 0 ? inner : "") + "</row>" + (i == 0 ? afterFirst : "");
    return "<" + std::string(sample.name) + ">" + rows + "</" + sample.name + ">";
}

} // namespace zantor::test
