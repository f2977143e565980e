#include "app/ProjectForms.h"

#include "canopen/TableRegistry.h"
#include "workspace/Workspace.h"

#include <stdexcept>

namespace zantor {

ProjectForms::ProjectForms(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : newProject(workspace, prompter), communication(workspace, prompter) {
    for (const canopen::TableKind& kind : canopen::Tables())
        tables.push_back(kind.makeForm(workspace, prompter, chooser));
    // A new project's default files: pargen.xml, then each table's empty file. They are written by
    // the codecs, not by the forms, so no table shown before (and cancelled) reaches a new project.
    newProject.AddDefaultFileWriter([this] { communication.Confirm(); });
    for (const canopen::TableKind* kind : canopen::TablesInDefaultFileOrder())
        newProject.AddDefaultFileWriter(
            [&workspace, kind] { kind->writeEmpty(workspace.Files().file(kind->fileName)); });
}

canopen::EditorBase& ProjectForms::table(std::string_view name) {
    const std::vector<canopen::TableKind>& kinds = canopen::Tables();
    for (std::size_t i = 0; i < kinds.size(); ++i)
        if (name == kinds[i].name) return *tables[i];
    throw std::out_of_range("No table editor is named " + std::string(name));
}

} // namespace zantor
