// Save of a full SDO access table (2 x 1500 entries) against the save set writing the same bytes, in the
// same run. The ratio is printed after the medians.

#include "BenchSupport.h"
#include "canopen/SdoForm.h"
#include "workspace/Workspace.h"

namespace {

using namespace zantor;

void FillFull(SdoForm& form) {
    for (std::size_t d = 0; d < SdoForm::kDirectionCount; ++d) {
        grid::Table& table = form.table(d);
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            // Descending indexes make the sort do real work.
            const std::size_t index = 0x2000 + (table.RowCount() - r) / 4;
            const std::vector<std::string> cells = {r % 2 ? "1" : "0",
                                                    "0x" + std::to_string(index),
                                                    std::to_string(r % 4),
                                                    "5",
                                                    "0x6000",
                                                    "1",
                                                    "4",
                                                    "entry " + std::to_string(r)};
            for (std::size_t c = 0; c < cells.size(); ++c)
                table.SetCell(r, c + 1, cells[c]);
        }
    }
}

void SdoFormSave(benchmark::State& state) {
    bench::ScratchFolder folder;
    Workspace workspace;
    workspace.OpenFolder(folder.path().string());
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    SdoForm form(workspace, prompter, chooser);
    form.Load();
    FillFull(form);
    for (auto _ : state)
        form.Save();
}

// The bytes of the same save, written again by the save set.
void WriteSameBytes(benchmark::State& state) {
    bench::ScratchFolder folder;
    Workspace workspace;
    workspace.OpenFolder(folder.path().string());
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    SdoForm form(workspace, prompter, chooser);
    form.Load();
    FillFull(form);
    form.Save();
    bench::WriteSameBytesLoop(state, workspace.Files().sdo());
}

BENCHMARK(SdoFormSave)->Unit(benchmark::kMillisecond);
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return zantor::bench::RunWithRatios(argc, argv, {{"SdoFormSave", "WriteSameBytes"}});
}
