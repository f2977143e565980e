#include "settings/StartupSettings.h"

#include "settings/PargenFile.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace zantor {

void ReadStartupSettings(Workspace& workspace) {
    std::error_code ec;
    if (!std::filesystem::exists(workspace.state.paths.pargen, ec)) {
        workspace.networkType = 0;
        workspace.positive = true;
        return;
    }
    try {
        const PargenValues file = ReadPargenFile(workspace.state.paths.pargen);
        workspace.networkType = file.WithDefault(PargenSetting::Type, 0);
        workspace.positive = file.WithDefault(PargenSetting::Positive, 0) == 1;
    } catch (const std::exception&) {
    }
}

} // namespace zantor
