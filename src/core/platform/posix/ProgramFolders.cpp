/*
 * Linux helpers for where the running executable lies, whether a folder may be written, and
 * environment text.
 */
#include "platform/ProgramFolders.h"

#include <cstdlib>
#include <system_error>
#include <unistd.h>

namespace zantor {

std::filesystem::path ExecutableFolderOfThisProcess() {
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

bool CanWriteInFolder(const std::filesystem::path& folder) {
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    // An unset variable and an empty one both give an empty string.
    return value ? value : "";
}

std::string LocalAppDataFolder() {
    return {};
}

} // namespace zantor
