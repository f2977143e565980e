/*
 * Reads the network type and positive flag from the project's pargen file into the workspace,
 * either at start-up or for a command on a folder. Both paths fall back to type 0 with the flag
 * set when the file is absent.
 */
#include "settings/StartupSettings.h"

#include "platform/AppError.h"
#include "settings/PargenFile.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace zantor {

namespace {

// The error_code overload does not throw, so a path whose existence cannot be checked counts as
// absent.
bool PargenExists(const Workspace& workspace) {
    std::error_code ec;
    return std::filesystem::exists(workspace.Files().pargen(), ec);
}

} // namespace

void ReadStartupSettings(Workspace& workspace) {
    if (!PargenExists(workspace)) {
        workspace.SetCommunication(0, true);
        return;
    }
    try {
        const PargenValues file = ReadPargenFile(workspace.Files().pargen());
        const int type = file.WithDefault(PargenSetting::Type, 0);
        // The type is taken even when the flag then cannot be.
        workspace.SetCommunication(type, workspace.Positive());
        workspace.SetCommunication(type, file.WithDefault(PargenSetting::Positive, 0) == 1);
    } catch (const std::exception&) {
    }
}

std::string OpenProjectForCommand(Workspace& workspace, const std::string& folder) {
    workspace.OpenFolder(folder);
    if (!PargenExists(workspace)) {
        workspace.SetCommunication(0, true);
        return {};
    }
    try {
        const PargenValues file = ReadPargenFile(workspace.Files().pargen());
        workspace.SetCommunication(file.WithDefault(PargenSetting::Type, 0),
                                   file.WithDefault(PargenSetting::Positive, 0) == 1);
    } catch (const AppError& e) {
        // Only AppError is caught here. The message goes back to the caller, and both values stay
        // as they were because SetCommunication runs only after both reads succeed.
        return e.what();
    }
    return {};
}

} // namespace zantor
