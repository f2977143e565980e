#pragma once

#include "app/NewProjectForm.h"
#include "canopen/EditorBase.h"
#include "settings/CommunicationForm.h"

#include <memory>
#include <string_view>
#include <vector>

namespace zantor {

class Chooser;
class Prompter;
class Workspace;

// The new-project form and every form whose save writes one of a new project's default files, so the
// desktop program and the command line create projects alike.
struct ProjectForms {
    ProjectForms(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    NewProjectForm newProject;
    CommunicationForm communication;
    // One form per table editor, in the order of canopen::Tables().
    std::vector<std::unique_ptr<canopen::EditorBase>> tables;

    // The form of the named table; throws std::out_of_range for a name the registry does not hold.
    canopen::EditorBase& table(std::string_view name);
};

} // namespace zantor
