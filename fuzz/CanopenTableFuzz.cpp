// One CANopen table file as its editor takes it: loaded, exported, saved, and reloaded from what was
// saved without a complaint and without a change but the order. Built once per table;
// ZANTOR_FUZZ_FORM names the editor.

#include "FuzzSupport.h"

#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoForm.h"
#include "canopen/StoredPdoForm.h"
#include "platform/AppError.h"
#include "workspace/Workspace.h"

using namespace zantor;

namespace {

using Form = ZANTOR_FUZZ_FORM;

// The stored-PDO editor reads the SDO and PDO tables beside its own: two PDOs a side, two SDO entries.
void WriteNeighbours(const Workspace& workspace) {
    if (std::string_view(Form::kTableName) != StoredPdoForm::kTableName) return;
    fuzz::WriteFile(workspace.state.paths.rpdodef,
                    "<rpdodef><row en_bypass=\"0\" cobid=\"0x181\"/><row en_bypass=\"2\" cobid=\"0x201\"/>"
                    "<row en_bypass=\"0\" cobid=\"0x182\"/><row en_bypass=\"3\" cobid=\"0x202\"/></rpdodef>");
    fuzz::WriteFile(workspace.state.paths.sdo, "<sdo><row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"1\"/>"
                                               "<row conf=\"17\" IndexA=\"0x2001\" SubindexA=\"0\"/></sdo>");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& project = fuzz::ProjectFolder();
    Workspace workspace;
    workspace.SetProjectFolder(project.string());
    WriteNeighbours(workspace);
    const std::filesystem::path file = project / (std::string(Form::kTableName) + ".xml");
    fuzz::WriteFile(file, fuzz::Bytes(data, size));

    fuzz::SilentPorts ports;
    Form form(workspace, ports, ports);
    form.Load();
    form.Export();
    try {
        form.Save();
    } catch (const AppError&) {
        return 0; // a key the save cannot sort; the file stays as it was
    }
    const std::string saved = fuzz::ReadFile(file);
    // Entries with equal keys may come out in reverse at each save, so a second reload and save
    // gives the first save back; in between only the order may differ.
    std::string again;
    for (int round = 0; round < 2; ++round) {
        const int shown = ports.shown;
        Form reloaded(workspace, ports, ports);
        reloaded.Load();
        if (ports.shown != shown) fuzz::Broken("the editor complains about the file it saved");
        reloaded.Save();
        again = fuzz::ReadFile(file);
        if (again.size() != saved.size()) fuzz::Broken("a reloaded table saves other entries");
    }
    if (again != saved) fuzz::Broken("a table saved, reloaded and saved twice does not come back");
    return 0;
}
