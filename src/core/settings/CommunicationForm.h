#pragma once

#include "settings/PargenFile.h"
#include "workspace/FileStamp.h"

namespace zantor {

class Workspace;
class Prompter;

// "SET COMMUNICATION": the values stay for the whole run; Cancel does not restore them.
class CommunicationForm {
public:
    CommunicationForm(Workspace& workspace, Prompter& prompter);

    // What the window's controls hold.
    CommunicationSettings values;
    bool device1Visible = true;

    // Dip-switch rule: a port whose rate comes from its dip switches has its list greyed out.
    bool baud0Enabled() const { return !values.baudDipC0; }
    bool baud1Enabled() const { return !values.baudDipC1; }

    const Workspace& workspace() const { return workspace_; }

    // Each time the window is shown: fills the controls from pargen.xml.
    void Load();
    // "OK", and project creation: sets the process-wide network type and flag first, then writes
    // pargen.xml. Throws AppError when the file cannot be written or no project is open, then changing
    // nothing. When another program changed the file since Load read it, asks first; false, with
    // nothing changed, for "No".
    bool Confirm();

private:
    Workspace& workspace_;
    Prompter& prompter_;
    ChangeGuard changes_;
};

} // namespace zantor
