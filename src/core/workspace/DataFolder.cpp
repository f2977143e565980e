/*
 * Picks the folder where the program keeps the user's data. DataFolderFor gathers facts about the
 * executable's folder and the environment, and ChooseDataFolder decides from those values alone.
 */
#include "workspace/DataFolder.h"

#include "platform/ProgramFolders.h"

#include <system_error>

namespace fs = std::filesystem;

namespace zantor {

namespace {

constexpr const char* kFolderName = "zantor";

// "/opt/x/bin" gives "/opt/x/share/" followed by the program's folder name.
fs::path SharedFolder(const fs::path& executableFolder) {
    return executableFolder.parent_path() / "share" / kFolderName;
}

} // namespace

// Order: an explicit folder, then the writable folder of an uninstalled program, then
// LocalAppData, XDG_DATA_HOME, HOME's .local/share, and finally the executable's folder.
fs::path ChooseDataFolder(const DataFolderFacts& facts) {
    if (!facts.explicitFolder.empty()) {
        std::error_code ec;
        fs::path absolute = fs::absolute(facts.explicitFolder, ec);
        // When the path cannot be made absolute, it is normalized as given.
        fs::path folder = (ec ? fs::path(facts.explicitFolder) : absolute).lexically_normal();
        // After normalizing, a trailing separator leaves an empty filename; parent_path drops it,
        // so "data/" becomes "data".
        return folder.has_filename() ? folder : folder.parent_path();
    }
    if (facts.executableFolderWritable && !facts.installed) return facts.executableFolder;
    // Windows: a program under Program Files keeps the user's files where Windows says.
    if (!facts.localAppData.empty() && fs::path(facts.localAppData).is_absolute())
        return fs::path(facts.localAppData) / kFolderName;
    // A relative $XDG_DATA_HOME is invalid and to be ignored.
    if (!facts.xdgDataHome.empty() && fs::path(facts.xdgDataHome).is_absolute())
        return fs::path(facts.xdgDataHome) / kFolderName;
    if (!facts.home.empty()) return fs::path(facts.home) / ".local" / "share" / kFolderName;
    return facts.executableFolder;
}

// Returns an empty string on success, otherwise the reason. create_directories succeeds on an
// existing path, so the is_directory check catches a file of that name.
std::string MakeDataFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (!ec && !fs::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
    return ec ? ec.message() : std::string();
}

bool IsInstalledLayout(const fs::path& executableFolder) {
    std::error_code ec;
    // Installed means the executable sits in a folder named bin beside share with the program's
    // folder; an error counts as not installed.
    return executableFolder.filename() == "bin" && fs::is_directory(SharedFolder(executableFolder), ec);
}

fs::path DataFolderFor(const fs::path& executableFolder, const std::string& explicitFolder) {
    DataFolderFacts facts;
    facts.executableFolder = executableFolder;
    facts.explicitFolder = explicitFolder;
    facts.executableFolderWritable = CanWriteInFolder(executableFolder);
    facts.installed = IsInstalledLayout(executableFolder);
    facts.xdgDataHome = EnvironmentText("XDG_DATA_HOME");
    facts.home = EnvironmentText("HOME");
    facts.localAppData = LocalAppDataFolder();
    return ChooseDataFolder(facts);
}

fs::path ProgramFilesFolder(const fs::path& executableFolder) {
    return IsInstalledLayout(executableFolder) ? SharedFolder(executableFolder) : executableFolder;
}

} // namespace zantor
