// One CANopen table file as its editor takes it: the first byte picks the table of the registry (modulo
// their count), the rest is its file. Loaded and exported; read whole, it is saved and reloaded from
// what was saved without a complaint, without losing an entry and without a change but the order; not
// read whole, "OK" asks first, and the user's "No" leaves every file as it was, and check calls it an
// error.

#include "FuzzSupport.h"

#include "canopen/EditorBase.h"
#include "canopen/TableRegistry.h"
#include "platform/AppError.h"
#include "project/CanopenCheck.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>

using namespace zantor;

namespace {

// The files the editors read besides their own, small and fixed: two PDOs a side, two SDO entries, an
// entry stored for three of the PDOs (so a PDO save that moves them renumbers the entries).
// Another file a table reads is written empty, as a new project holds it.
const std::map<std::string_view, std::string_view> kNeighbours = {
    {"rpdodef.xml", "<rpdodef><row en_bypass=\"0\" cobid=\"0x181\"/><row en_bypass=\"2\" cobid=\"0x201\"/>"
                    "<row en_bypass=\"0\" cobid=\"0x182\"/><row en_bypass=\"3\" cobid=\"0x202\"/></rpdodef>"},
    {"sdo.xml", "<sdo><row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"1\"/>"
                "<row conf=\"17\" IndexA=\"0x2001\" SubindexA=\"0\"/></sdo>"},
    {"sdopdo.xml", "<sdopdo><row index=\"0x3000\" subindex=\"0\" nrpdo=\"1\" poscomp=\"18\"/>"
                   "<row index=\"0x3001\" subindex=\"0\" nrpdo=\"2\" poscomp=\"0\"/>"
                   "<row index=\"0x3002\" subindex=\"0\" nrpdo=\"129\" poscomp=\"0\"/></sdopdo>"},
};

void WriteNeighbours(const canopen::TableKind& kind, const std::filesystem::path& project) {
    for (const char* name : kind.alsoReads) {
        if (const auto known = kNeighbours.find(name); known != kNeighbours.end()) {
            fuzz::WriteFile(project / name, known->second);
            continue;
        }
        for (const canopen::TableKind& other : canopen::Tables())
            if (std::string_view(other.fileName) == name) other.writeEmpty(project / name);
    }
}

// Every file of the project folder with its content, to tell whether anything was written.
std::map<std::string, std::string> Files(const std::filesystem::path& project) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(project))
        files[entry.path().filename().string()] = fuzz::ReadFile(entry.path());
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::vector<canopen::TableKind>& tables = canopen::Tables();
    const canopen::TableKind& kind = tables[data[0] % tables.size()];

    // A save may read and rewrite other project files, so no file of an earlier input may be left.
    const std::filesystem::path& project = fuzz::ProjectFolder();
    std::filesystem::remove_all(project);
    std::filesystem::create_directories(project);
    Workspace workspace;
    workspace.OpenFolder(project.string());
    WriteNeighbours(kind, project);

    fuzz::SilentPorts ports;
    const std::unique_ptr<canopen::EditorBase> form = kind.makeForm(workspace, ports, ports);
    const std::filesystem::path file = form->FilePath();
    fuzz::WriteFile(file, fuzz::Bytes(data + 1, size - 1));
    form->Load();
    form->Export();
    const std::map<std::string, std::string> before = Files(project);

    // check reads the table through the same codec: what its editor could not read whole is an error.
    const std::vector<Finding> findings = CheckCanopenTable(project, kind.name);
    const bool error = std::any_of(findings.begin(), findings.end(),
                                   [](const Finding& f) { return f.kind == Finding::Kind::Error; });
    if (!form->LoadedWhole() && !error) fuzz::Broken("check passes a table its editor did not read whole");

    if (!form->LoadedWhole()) {
        // The silent user answers No to the question "OK" must ask.
        if (form->Ok()) fuzz::Broken("OK overwrote a file that was not read whole without asking");
        if (Files(project) != before) fuzz::Broken("OK declined changed a project file");
        // A save of what was read: it need not give the file back, only not fail.
        try {
            form->Save();
        } catch (const AppError&) {
        }
        return 0;
    }

    const std::size_t entries = form->EntryCount();
    try {
        if (!form->Save()) {
            if (Files(project) != before) fuzz::Broken("a save declined changed a project file");
            return 0;
        }
    } catch (const AppError&) {
        // A key the save cannot sort: nothing is written.
        if (Files(project) != before) fuzz::Broken("a refused save changed a project file");
        return 0;
    }
    const std::string saved = fuzz::ReadFile(file);
    // Entries with equal keys may come out in reverse at each save, so a second reload and save
    // gives the first save back; in between only the order may differ.
    std::string again;
    for (int round = 0; round < 2; ++round) {
        const int shown = ports.shown;
        const std::unique_ptr<canopen::EditorBase> reloaded = kind.makeForm(workspace, ports, ports);
        reloaded->Load();
        if (ports.shown != shown) fuzz::Broken("the editor complains about the file it saved");
        if (!reloaded->LoadedWhole()) fuzz::Broken("the editor does not read whole the file it saved");
        if (reloaded->EntryCount() != entries) fuzz::Broken("a reloaded table holds other entries");
        if (!reloaded->Save()) fuzz::Broken("a table read whole was not saved");
        again = fuzz::ReadFile(file);
        if (again.size() != saved.size()) fuzz::Broken("a reloaded table saves other entries");
    }
    if (again != saved) fuzz::Broken("a table saved, reloaded and saved twice does not come back");
    return 0;
}
