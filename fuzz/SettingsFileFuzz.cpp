// The settings file on any bytes: the start-up reads it; the close writes the project name into it,
// keeping the rest, and the next start must read that name back.

#include "FuzzSupport.h"

#include "platform/AppError.h"
#include "workspace/Workspace.h"

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::filesystem::path program = [] {
        std::filesystem::path folder = fuzz::Scratch() / "program";
        std::filesystem::create_directories(folder / "PROJECTS/Plant1");
        return folder;
    }();
    Workspace workspace;
    const std::filesystem::path settings = program / kSettingsFileName;
    fuzz::WriteFile(settings, fuzz::Bytes(data, size));
    workspace.RestoreWorkspace(program);

    const std::string name = ReadLastProjectName(settings);
    try {
        WriteLastProjectName(settings, name);
    } catch (const AppError&) {
        return 0;
    }
    if (ReadLastProjectName(settings) != name) fuzz::Broken("the name written does not read back");
    for (const char* other : {"/Plant1", ""}) {
        WriteLastProjectName(settings, other);
        if (ReadLastProjectName(settings) != other) fuzz::Broken("a plain name does not read back");
    }
    return 0;
}
