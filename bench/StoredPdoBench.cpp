// The stored-PDO editor's save of a full table: 127 PDOs per side (all nrpdo can number), 20 entries
// each, 5080 entries in all, against the save set writing the same bytes in the same run. The ratio is
// printed after the medians.

#include "BenchSupport.h"
#include "canopen/StoredPdoFile.h"
#include "canopen/StoredPdoForm.h"
#include "platform/Ports.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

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
    // Every entry written, or the figure means nothing.
    if (canopen::ReadStoredPdoFile(workspace.Files().sdopdo()).rows.size() != Full().rows.size())
        state.SkipWithError("the saved file does not hold every entry");
}

void WriteSameBytes(benchmark::State& state) {
    Workspace workspace;
    workspace.OpenFolder(Full().folder.string());
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    StoredPdoForm form(workspace, prompter, chooser);
    for (std::size_t side = 0; side < StoredPdoForm::kSideCount; ++side)
        form.pdos(side) = Full().sides[side];
    form.Ok();
    bench::WriteSameBytesLoop(state, workspace.Files().sdopdo());
}

BENCHMARK(StoredPdoFormSave)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return zantor::bench::RunWithRatios(argc, argv, {{"StoredPdoFormSave", "WriteSameBytes"}});
}
