/*
 * Adds the program-wide --data-dir and --version options, and resolves the data folder from
 * --data-dir, wherever in the command tree it was given, through DataFolderFor.
 */
#include "Commands.h"

#include "platform/ProgramFolders.h"
#include "workspace/DataFolder.h"

namespace zantor::cli {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDataDir = "--data-dir";

// An empty result means the folder is accepted; a name too long for the system gets its own
// message, and otherwise CLI11's ExistingDirectory text decides.
std::string FolderProblem(const std::string& path) {
    std::error_code ec;
    // Only the error code matters here; the status itself is discarded.
    static_cast<void>(fs::status(path, ec));
    if (ec == std::errc::filename_too_long) return "Name too long for the system: " + path;
    return CLI::ExistingDirectory(path);
}

} // namespace

CLI::Validator ExistingFolder() {
    return CLI::Validator(FolderProblem, "DIR");
}

// The same check as ExistingFolder, for options validated only once the command runs.
void RequireFolder(const std::string& option, const std::string& path) {
    if (std::string problem = FolderProblem(path); !problem.empty())
        throw CLI::ValidationError(option, problem);
}

void AddProgramOptions(CLI::App& app) {
    // Before --version, so the version text sees the folder however the two are ordered.
    app.add_option(kDataDir, "the data folder (MASTER/, PROJECTS/): by default beside the program when its "
                             "folder is writable, else $XDG_DATA_HOME/zantor or ~/.local/share/zantor")
        ->type_name("DIR");
    // --data-dir may also follow the command's name.
    app.fallthrough();
    app.set_version_flag(
        "--version",
        [&app] {
            return std::string("zantor-cli ") + ZANTOR_VERSION + "\ndata folder: " + DataFolder(app).string();
        },
        "print the version and the data folder in use, and exit");
}

// Walks up to the root app, where --data-dir is registered, and passes an empty string when it was
// not given.
fs::path DataFolder(const CLI::App& command) {
    const CLI::App* app = &command;
    while (app->get_parent())
        app = app->get_parent();
    const CLI::Option* option = app->get_option_no_throw(kDataDir);
    const std::string given = option && option->count() > 0 ? option->as<std::string>() : std::string();
    return DataFolderFor(ExecutableFolderOfThisProcess(), given);
}

} // namespace zantor::cli
