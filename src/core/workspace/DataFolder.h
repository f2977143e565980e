#pragma once

#include <filesystem>
#include <string>

namespace zantor {

// Where the program keeps MASTER/, PROJECTS/ and its settings file. A portable copy keeps them beside the
// executable, as it always has; an installed program, whose folder the user cannot write, keeps them in
// the user's data folder.
struct DataFolderFacts {
    std::filesystem::path executableFolder;
    std::string explicitFolder; // --data-dir; empty when not given
    bool executableFolderWritable = true;
    bool installed = false;   // laid out as the package installs it (see IsInstalledLayout)
    std::string xdgDataHome;  // $XDG_DATA_HOME, empty when unset
    std::string home;         // $HOME, empty when unset
    std::string localAppData; // %LOCALAPPDATA% on Windows, empty elsewhere
};

// The data folder those facts call for: the explicit folder (made absolute); else the executable folder
// when it is writable and not an installed layout; else %LOCALAPPDATA%\zantor where the system has one
// (an absolute one); else $XDG_DATA_HOME/zantor (only an absolute $XDG_DATA_HOME counts) or
// ~/.local/share/zantor; the executable folder when there is no home either.
std::filesystem::path ChooseDataFolder(const DataFolderFacts& facts);

// The data folder for this process: the facts read from the system.
std::filesystem::path DataFolderFor(const std::filesystem::path& executableFolder,
                                    const std::string& explicitFolder);

// Makes the folder with its missing parents; the system's reason when it cannot, empty when it is there.
std::string MakeDataFolder(const std::filesystem::path& folder);

// An installed program has its shared files in ../share/zantor beside its bin folder. It never writes
// beside itself, not even when run by a user who could (root).
bool IsInstalledLayout(const std::filesystem::path& executableFolder);

// The folder of the files that come with the program (the help file): the executable folder of a
// portable copy, ../share/zantor of an installed one.
std::filesystem::path ProgramFilesFolder(const std::filesystem::path& executableFolder);

} // namespace zantor
