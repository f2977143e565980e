#pragma once

#include "app/NewProjectForm.h"
#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoForm.h"
#include "canopen/StoredPdoForm.h"
#include "settings/CommunicationForm.h"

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
    SdoForm sdo;
    PdoForm pdo;
    EmcyForm emcy;
    EmcyWordForm emcyWord;
    StoredPdoForm storedPdo;
};

} // namespace zantor
