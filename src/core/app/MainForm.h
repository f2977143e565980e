#pragma once

#include "image/Device.h"

#include <functional>
#include <string>

namespace zantor {

struct BankSet;

class Workspace;
class Prompter;
class Chooser;
class Shell;

inline constexpr const char* kApplicationTitle = "Firmware Zantor";
inline constexpr const char* kMakerSite = "https://www.quorvane.example";
inline constexpr const char* kProductPage = "https://www.quorvane.example/HOME/default.asp?frompg=KB40913RT";
inline constexpr const char* kProjectNotValid = "Project not valid";

// What the main window does, apart from showing the other windows.
class MainForm {
public:
    MainForm(Workspace& workspace, Prompter& prompter, Chooser& chooser, Shell& shell);

    // Start-up (the window's creation): fills the workspace from the executable folder, then reads
    // the network type and the positive flag of the reopened project.
    void RestoreWorkspace(const std::string& executableFolder);

    // "Set Communication" and "Set CobID Access" need a project folder; false after telling the user.
    bool CheckProjectValid();
    // The commands that read or write project files (Steps 2 to 4) need an open project: false after
    // telling the user, "Project not valid" without a folder, "Open or create a project first" with the
    // PROJECTS folder standing in for none.
    bool CheckProjectOpen();

    // "Open project".
    void OpenProject();

    // After the new-project dialog closed: the caption names the open project, the one created or, after a
    // cancel, the one that stayed open.
    void NewProjectClosed();

    // The link label and the About window's logo and link.
    void OpenProductPage();

    // The build step of "Update Device 0" / "Update Device 1": builds the device's bank files and
    // bankg.c, holding the project against other writers meanwhile. Returns true when the "Generate Firmware"
    // window is to be shown next. Refuses without an open project, since the files would otherwise land where
    // no project uses them. repaint runs once after the status text changed, before the work starts.
    bool BuildDevice(Device device, BankSet& bankSet, const std::function<void()>& repaint);

    // Closing: saves the project name. A settings file that cannot be written is reported,
    // but never keeps the program from closing.
    void SaveLastProject();

    const std::string& Caption() const;
    // The folder of MASTER/, PROJECTS/ and the settings file, for the About window.
    std::string DataFolder() const;

    // Hidden status label.
    std::string status = "---";

private:
    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
    Shell& shell_;
};

} // namespace zantor
