// Every CANopen table editor's load, as its window shows it, of a full table file, against expat's bare
// parse of the same files (its own and those it reads besides) in the same run. The tables are taken
// from the registry, so a table added there is measured too. The ratios are printed after the medians.

#include "BenchSupport.h"
#include "canopen/EditorBase.h"
#include "canopen/EmcyFile.h"
#include "canopen/EmcyWordFile.h"
#include "canopen/PdoFile.h"
#include "canopen/SdoFile.h"
#include "canopen/StoredPdoFile.h"
#include "canopen/TableRegistry.h"
#include "workspace/Workspace.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace zantor;

std::string Hex(unsigned value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// One project of full tables, each written by its codec as the editors save them.
struct Project {
    bench::ScratchFolder scratch;
    Workspace workspace;

    Project() {
        workspace.OpenFolder(scratch.path().string());
        const auto& files = workspace.Files();
        std::vector<canopen::SdoEntry> sdos;
        for (std::size_t d = 0; d < 2; ++d)
            for (unsigned n = 0; n < 1500; ++n)
                sdos.push_back({d,
                                n % 2 == 0,
                                {Hex(0x2000 + n / 4, 4), std::to_string(n % 4), "5", "0x6000", "1", "4",
                                 "entry " + std::to_string(n)}});
        canopen::WriteSdoFile(files.sdo(), sdos);
        std::vector<canopen::PdoEntry> pdos;
        for (std::size_t d = 0; d < 2; ++d)
            for (unsigned n = 0; n < 127; ++n)
                pdos.push_back({d, n % 2 == 0, {Hex(0x181 + n + 0x100 * unsigned(d), 3), "1", "0", "0"}});
        canopen::WritePdoFile(files.rpdodef(), pdos);
        std::vector<canopen::StoredEntry> stored;
        for (std::size_t side = 0; side < 2; ++side)
            for (int pdo = 1; pdo <= 127; ++pdo)
                for (unsigned e = 0; e < 20; ++e)
                    stored.push_back({side, pdo, Hex(0x2000 + (unsigned(pdo) * 20 + e) / 4, 4),
                                      std::to_string(e % 4), std::to_string(e % 9 * 16 + e % 8)});
        canopen::WriteStoredPdoFile(files.sdopdo(), stored);
        std::vector<canopen::EmcyEntry> emcys;
        for (std::size_t list = 0; list < 2; ++list)
            for (unsigned n = 1; n <= 127; ++n) {
                TClEmcy entry;
                entry.texts.fill("0xFF");
                entry.texts[TClEmcy::id_dev] = std::to_string(n);
                entry.enable = n % 2 == 0;
                entry.bypass = int(n % 9);
                emcys.push_back({list, entry});
            }
        canopen::WriteEmcyFile(files.emcydef(), emcys);
        std::vector<canopen::EmcyWordEntry> words;
        for (std::size_t list = 0; list < 2; ++list)
            for (unsigned n = 0; n < 1000; ++n) {
                TClWEmcy word;
                word.index_addrm = Hex(0x2000 + n / 7, 4);
                word.subindex = std::to_string(n % 7);
                word.devid = std::to_string(1 + n % 127);
                for (std::size_t bit = 0; bit < TClWEmcy::kBitCount; ++bit)
                    word.bits[bit] = {"0xFF", std::to_string(bit), std::to_string(bit * 16 + 3)};
                words.push_back({list, word});
            }
        canopen::WriteEmcyWordFile(files.emcyword(), words);
    }
};

Project& Full() {
    static Project project;
    return project;
}

void Load(benchmark::State& state, const canopen::TableKind& kind) {
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    const std::unique_ptr<canopen::EditorBase> form = kind.makeForm(Full().workspace, prompter, chooser);
    for (auto _ : state) {
        form->Load();
        benchmark::DoNotOptimize(form->EntryCount());
    }
    if (!form->LoadedWhole() || form->EntryCount() == 0) state.SkipWithError("the table was not read whole");
}

// The files an editor's load reads: its own and those it reads besides, but the PDO editor reads
// sdopdo.xml only when it saves.
void Parse(benchmark::State& state, const canopen::TableKind& kind) {
    std::vector<std::filesystem::path> files = {Full().workspace.Files().file(kind.fileName)};
    if (std::string_view(kind.name) != "rpdodef")
        for (const char* other : kind.alsoReads)
            files.push_back(Full().workspace.Files().file(other));
    bench::ExpatParseLoop(state, files);
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::pair<std::string, std::string>> ratios;
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const std::string load = std::string(kind.name) + "Load", parse = std::string(kind.name) + "Parse";
        benchmark::RegisterBenchmark(load.c_str(), Load, kind)->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(parse.c_str(), Parse, kind)->Unit(benchmark::kMillisecond);
        ratios.emplace_back(load, parse);
    }
    return bench::RunWithRatios(argc, argv, std::move(ratios));
}
