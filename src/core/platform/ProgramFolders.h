#pragma once

#include <filesystem>
#include <string>

namespace zantor {

// The folder of this program's own file; empty when the system cannot tell.
std::filesystem::path ExecutableFolderOfThisProcess();

// Whether this process may create files in the folder.
bool CanWriteInFolder(const std::filesystem::path& folder);

// The value of an environment variable as UTF-8; empty when unset.
std::string EnvironmentText(const char* name);

// Where the user's programs keep their data on a system that names such a folder (%LOCALAPPDATA% on
// Windows); empty elsewhere.
std::string LocalAppDataFolder();

} // namespace zantor
