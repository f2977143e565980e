#include "app/ProjectForms.h"

namespace zantor {

ProjectForms::ProjectForms(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : newProject(workspace, prompter), communication(workspace, prompter), sdo(workspace, prompter, chooser),
      pdo(workspace, prompter, chooser), emcy(workspace, prompter, chooser),
      emcyWord(workspace, prompter, chooser), storedPdo(workspace, prompter, chooser) {
    // A new project's default files, in the order they are written: pargen, sdo, emcydef, emcyword,
    // rpdodef, sdopdo. Each editor writes what it holds, which is its empty table unless shown before.
    newProject.AddDefaultFileWriter([this] { communication.Confirm(); });
    newProject.AddDefaultFileWriter([this] { sdo.Save(); });
    newProject.AddDefaultFileWriter([this] { emcy.Save(); });
    newProject.AddDefaultFileWriter([this] {
        emcyWord.ClearAll();
        emcyWord.Save();
    });
    newProject.AddDefaultFileWriter([this] { pdo.Save(); });
    // No PDO of the new project has stored entries yet.
    newProject.AddDefaultFileWriter([this] {
        storedPdo.ResetStoredPdoLists();
        storedPdo.Save();
    });
}

} // namespace zantor
