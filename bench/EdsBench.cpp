// "table import --eds" of a data sheet of 1000 objects (1450 variables) into an empty SDO table: read,
// add and save, as the command does after its start. Against the save set writing the bytes the import
// saves, in the same run. The ratio is printed after the medians.

#include "BenchSupport.h"
#include "canopen/SdoForm.h"
#include "workspace/Workspace.h"

#include <fstream>

namespace {

using namespace zantor;

// 800 variables, 150 records of three sub-objects and 50 compact arrays of four, CR LF line ends.
std::string DataSheet() {
    std::string text = "[FileInfo]\r\nFileName=bench.eds\r\n\r\n";
    auto object = [&](unsigned index, const std::string& body) {
        char head[16];
        std::snprintf(head, sizeof head, "[%04X]\r\n", index);
        text += head + body + "\r\n";
    };
    unsigned index = 0x2000;
    for (int i = 0; i < 800; ++i)
        object(index++, "ParameterName=Parameter " + std::to_string(i) +
                            "\r\nObjectType=0x7\r\nDataType=0x0007\r\nAccessType=rw\r\nDefaultValue=0\r\n"
                            "PDOMapping=0\r\n");
    for (int i = 0; i < 150; ++i) {
        object(index, "ParameterName=Record " + std::to_string(i) + "\r\nObjectType=0x9\r\nSubNumber=4\r\n");
        for (unsigned sub = 0; sub < 4; ++sub) {
            char head[24];
            std::snprintf(head, sizeof head, "[%04Xsub%X]\r\n", index, sub);
            text += head + std::string("ParameterName=Field ") + std::to_string(sub) +
                    "\r\nObjectType=0x7\r\nDataType=0x0006\r\nAccessType=" + (sub == 0 ? "ro" : "rw") +
                    "\r\nDefaultValue=0\r\n\r\n";
        }
        ++index;
    }
    for (int i = 0; i < 50; ++i)
        object(index++, "ParameterName=Array " + std::to_string(i) +
                            "\r\nObjectType=0x8\r\nDataType=0x0003\r\nAccessType=ro\r\nCompactSubObj=4\r\n");
    return text;
}

// One import: the form loads its missing file, takes the data sheet and saves; the number of entries taken.
std::size_t Import(Workspace& workspace, const std::filesystem::path& eds) {
    bench::LoggingPrompter prompter;
    bench::NoChooser chooser;
    SdoForm form(workspace, prompter, chooser);
    std::filesystem::remove(form.FilePath());
    form.Load();
    const canopen::EdsDevice device = canopen::ReadEdsFile(eds);
    const std::size_t taken = form.ImportEds(device, {.direction = 0, .nodeId = 5}).taken;
    form.Save();
    return taken;
}

struct Project {
    bench::ScratchFolder folder;
    std::filesystem::path eds = folder / "bench.eds";
    Workspace workspace;
    Project() {
        std::ofstream(eds, std::ios::binary) << DataSheet();
        workspace.OpenFolder(folder.path().string());
    }
};

void EdsImport(benchmark::State& state) {
    Project project;
    std::size_t taken = 0;
    for (auto _ : state)
        taken = Import(project.workspace, project.eds);
    if (taken != 1450) state.SkipWithError("the import did not take 1450 entries");
}

// The file the import saves, written again by the save set.
void WriteSameBytes(benchmark::State& state) {
    Project project;
    Import(project.workspace, project.eds);
    bench::WriteSameBytesLoop(state, project.workspace.Files().sdo());
}

constexpr int kRepetitions = 9;
BENCHMARK(EdsImport)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);
BENCHMARK(WriteSameBytes)->Unit(benchmark::kMillisecond)->Repetitions(kRepetitions);

} // namespace

int main(int argc, char** argv) {
    return zantor::bench::RunWithRatios(argc, argv, {{"EdsImport", "WriteSameBytes"}});
}
