// The COB-ID editor's load and save of a full 2 x 2048-row file, each against a baseline of the same run:
// expat's bare parse of the same file, and the same bytes written by the save set. Ratios are printed
// after the medians.

#include "BenchSupport.h"
#include "cobid/CobIdForm.h"
#include "platform/Ports.h"
#include "workspace/NetworkType.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>

namespace {

using namespace zantor;

struct Setup {
    bench::ScratchFolder scratch;
    std::filesystem::path folder = scratch.path();
    std::filesystem::path file = scratch / "CanCanCobID.xml";

    Setup() {
        DirectionTable c0(kCan20ATraits.rowsPerTable), c1(kCan20ATraits.rowsPerTable);
        char text[32];
        for (std::size_t n = 0; n < kCan20ATraits.rowsPerTable; ++n) {
            std::snprintf(text, sizeof text, "0x%03zX", n);
            c0[n] = {text, std::to_string(kCan20ATraits.rowsPerTable - 1 - n), "Frame " + std::to_string(n)};
            c1[n] = {std::to_string(n), text, "Reply " + std::to_string(n)};
        }
        WriteCobIdFile(file, c0, c1);
    }
};

Setup& Files() {
    static Setup setup;
    return setup;
}

Workspace MakeWorkspace(const std::filesystem::path& project) {
    Workspace workspace;
    workspace.SetCommunication(0, true);
    workspace.OpenFolder(project.string());
    return workspace;
}

void CobIdFormPrepareAndLoad(benchmark::State& state) {
    Workspace workspace = MakeWorkspace(Files().folder);
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    CobIdForm form(workspace, prompter, chooser);
    for (auto _ : state) {
        form.FormShow();
        benchmark::DoNotOptimize(form.table(1).Row(form.RowCount(1) - 1).data());
    }
}

void ExpatParse(benchmark::State& state) {
    bench::ExpatParseLoop(state, {Files().file});
}

void CobIdFormCheckAndSave(benchmark::State& state) {
    // A project of its own, so the saves leave the file the loads read alone.
    const std::filesystem::path saved = Files().folder / "saved";
    std::filesystem::create_directories(saved);
    Workspace workspace = MakeWorkspace(saved);
    std::filesystem::copy_file(Files().file, workspace.Files().cobid(),
                               std::filesystem::copy_options::overwrite_existing);
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    CobIdForm form(workspace, prompter, chooser);
    form.FormShow();
    for (auto _ : state) {
        if (!form.Ok().accepted) state.SkipWithError("the save failed");
    }
}

void WriteSameBytes(benchmark::State& state) {
    bench::WriteSameBytesLoop(state, Files().file);
}

BENCHMARK(CobIdFormPrepareAndLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(ExpatParse)->Unit(benchmark::kMillisecond);
BENCHMARK(CobIdFormCheckAndSave)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return zantor::bench::RunWithRatios(
        argc, argv, {{"CobIdFormPrepareAndLoad", "ExpatParse"}, {"CobIdFormCheckAndSave", "WriteSameBytes"}});
}
