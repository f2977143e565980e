/*
 * Ties the main window's commands to the workspace and to the prompter, chooser and shell ports.
 * Each command checks the project state it needs, tells the user when a check fails, and runs file
 * work through RunReported, so a failure is reported to the user instead of leaving the command.
 */
#include "app/MainForm.h"

#include "image/DeviceUpdate.h"
#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "settings/StartupSettings.h"
#include "workspace/Workspace.h"

namespace zantor {

MainForm::MainForm(Workspace& workspace, Prompter& prompter, Chooser& chooser, Shell& shell)
    : workspace_(workspace), prompter_(prompter), chooser_(chooser), shell_(shell) {}

void MainForm::RestoreWorkspace(const std::string& executableFolder) {
    workspace_.RestoreWorkspace(executableFolder);
    ReadStartupSettings(workspace_);
}

bool MainForm::CheckProjectValid() {
    if (workspace_.ProjectValid()) return true;
    prompter_.Message(kProjectNotValid);
    return false;
}

bool MainForm::CheckProjectOpen() {
    // The folder check comes first, so a project without a folder gets only the one message.
    if (!CheckProjectValid()) return false;
    if (workspace_.ProjectOpen()) return true;
    prompter_.Message(kOpenProjectFirst);
    return false;
}

std::string MainForm::DataFolder() const {
    return workspace_.DataFolder().string();
}

void MainForm::OpenProject() {
    workspace_.OpenProject(chooser_, prompter_);
}

void MainForm::NewProjectClosed() {
    workspace_.NewProjectDialogClosed();
}

bool MainForm::BuildDevice(Device device, BankSet& bankSet, const std::function<void()>& repaint) {
    if (!CheckProjectOpen()) return false;
    if (ProductVariant != 2) return true;
    // The status changes and repaint runs before the work starts, so the window shows "Wait.."
    // while the build runs.
    status = "Wait..";
    if (repaint) repaint();
    // The file paths are taken before the lock; the lock inside the lambda is held only while the
    // bank files are built.
    const layout::ProjectFiles files = workspace_.Files();
    bool built = RunReported(prompter_, [&] {
        const ProjectLock lock(workspace_.ProjectFolder());
        BuildDeviceFiles(bankSet, files.pargen(), files.cobid(), files.bin(), device);
    });
    if (!built) return false;
    status = "--";
    return true;
}

void MainForm::OpenProductPage() {
    shell_.OpenUrl(kProductPage);
}

void MainForm::SaveLastProject() {
    RunReported(prompter_, [&] { workspace_.SaveLastProject(); });
}

const std::string& MainForm::Caption() const {
    return workspace_.Caption();
}

} // namespace zantor
