// The stored-PDO editor's save of a full table: 127 PDOs per side (all nrpdo can number), 20 entries
// each, 5080 entries in all, against pugixml building and writing the same document in the same run,
// both saves flushed to the disk alike.
// The ratio is printed after the medians.

#include "BenchSupport.h"
#include "canopen/StoredPdoForm.h"
#include "platform/Ports.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace zantor;

constexpr int kPdosPerSide = StoredPdoForm::kMaxPdoNumber;
constexpr int kEntriesPerPdo = 20;

struct Table {
    bench::ScratchFolder scratch;
    std::filesystem::path folder = scratch.path();
    std::array<std::vector<TClPdo>, StoredPdoForm::kSideCount> sides;
    // The rows of sdopdo.xml in the order the editor writes them: index, subindex, nrpdo, poscomp.
    std::vector<std::array<std::string, 4>> rows;

    Table() {
        // Distinct (index, subindex) pairs per side, dealt to the PDOs in shuffled order, so the save
        // has to merge every PDO's entries into one sequence.
        std::mt19937 random(20);
        char text[16];
        for (std::size_t side = 0; side < sides.size(); ++side) {
            std::vector<std::pair<int, int>> pairs;
            for (int n = 0; n < kPdosPerSide * kEntriesPerPdo; ++n)
                pairs.emplace_back(0x2000 + n / 8, n % 8);
            std::shuffle(pairs.begin(), pairs.end(), random);
            for (int p = 0; p < kPdosPerSide; ++p) {
                std::snprintf(text, sizeof text, "0x%03X", 0x180 + p + int(side) * 0x100);
                TClPdo pdo{text, p + 1, {}};
                for (int e = 0; e < kEntriesPerPdo; ++e) {
                    const auto [index, subindex] = pairs[std::size_t(p * kEntriesPerPdo + e)];
                    std::snprintf(text, sizeof text, "0x%04X", index);
                    pdo.sdos.push_back(
                        {text, std::to_string(subindex), std::to_string((e % 9) * 16 + e % 8)});
                }
                sides[side].push_back(std::move(pdo));
            }
            std::vector<std::array<std::string, 4>> sideRows;
            for (const TClPdo& pdo : sides[side])
                for (const TClSdo& sdo : pdo.sdos)
                    sideRows.push_back(
                        {sdo.index, sdo.subindex, std::to_string(pdo.number + 128 * int(side)), sdo.poscomp});
            std::stable_sort(sideRows.begin(), sideRows.end(), [](const auto& a, const auto& b) {
                const auto key = [](const auto& row) {
                    return std::pair(std::stoi(row[0], nullptr, 16), std::stoi(row[1]));
                };
                return key(a) < key(b);
            });
            rows.insert(rows.end(), sideRows.begin(), sideRows.end());
        }
    }
};

Table& Full() {
    static Table table;
    return table;
}

void StoredPdoFormSave(benchmark::State& state) {
    Workspace workspace;
    workspace.OpenFolder(Full().folder.string());
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    StoredPdoForm form(workspace, prompter, chooser);
    for (std::size_t side = 0; side < StoredPdoForm::kSideCount; ++side)
        form.pdos(side) = Full().sides[side];
    for (auto _ : state) {
        if (!form.Ok()) state.SkipWithError("the save failed");
    }
    // The same document as the baseline writes, or the comparison means nothing.
    pugi::xml_document doc;
    doc.load_file(workspace.Files().sdopdo().c_str());
    if (std::distance(doc.first_child().begin(), doc.first_child().end()) !=
        std::ptrdiff_t(Full().rows.size()))
        state.SkipWithError("the saved file does not hold every entry");
}

void PugixmlBuildAndWrite(benchmark::State& state) {
    const std::filesystem::path out = Full().folder / "pugixml.xml";
    for (auto _ : state) {
        pugi::xml_document doc;
        pugi::xml_node root = doc.append_child("sdopdo");
        for (const auto& [index, subindex, nrpdo, poscomp] : Full().rows) {
            pugi::xml_node row = root.append_child("row");
            row.append_attribute("index").set_value(index.c_str());
            row.append_attribute("subindex").set_value(subindex.c_str());
            row.append_attribute("nrpdo").set_value(nrpdo.c_str());
            row.append_attribute("poscomp").set_value(poscomp.c_str());
        }
        if (!bench::SaveFlushed(doc, out)) state.SkipWithError("the save failed");
    }
}

BENCHMARK(StoredPdoFormSave)->Unit(benchmark::kMillisecond);
BENCHMARK(PugixmlBuildAndWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return zantor::bench::RunWithRatios(argc, argv, {{"StoredPdoFormSave", "PugixmlBuildAndWrite"}});
}
