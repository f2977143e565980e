#pragma once

#include "workspace/NetworkType.h"
#include "workspace/ProjectLayout.h"

#include <filesystem>
#include <optional>
#include <string>

namespace zantor {

class Chooser;
class Prompter;

// The product this build configures; choices that depend on it are functions of it.
inline constexpr int ProductVariant = 2;

inline constexpr const char* kBaseCaption = "Quorvane Zantor KB40913RT CAN2CAN FO CobID :";
inline constexpr const char* kSettingsFileName = "Zantor_V2ODARIR.ini";
inline constexpr char kSeparator = '/';
inline constexpr const char* kOpenProjectFirst = "Open or create a project first";
inline constexpr const char* kNoProjectFile =
    "\"%s\" holds no project file (pargen.xml, CanCanCobID.xml or a CANopen table), so it was not opened. "
    "Choose the folder of a project, or make one with \"New project\".";

// The process-wide workspace: the program's folders, the open project and the two communication values
// every window reads. Only the operations below change it, so the caption, the project's files and the
// spreadsheet start folder always follow the project they belong to.
class Workspace {
public:
    // Start-up: the program folders (MASTER and PROJECTS made when missing) and the last project, reopened
    // when its folder is there. The communication values of its pargen.xml are read next by the settings
    // (ReadStartupSettings), which know that file.
    void RestoreWorkspace(const std::filesystem::path& executableFolder);
    // Before RestoreWorkspace: the folder of MASTER/, PROJECTS/ and the settings file (DataFolderFor),
    // made with its parents at start-up when it is not the executable folder. Without this call they
    // stay beside the executable.
    void UseDataFolder(const std::filesystem::path& folder) { dataFolder_ = folder; }
    // "Open project": browse beneath the PROJECTS folder. A cancel keeps the project folder, emptied when
    // it has gone, and names it anew all the same; so does a chosen folder that holds no project file,
    // after telling the user.
    void OpenProject(Chooser& chooser, Prompter& prompter);
    // A folder the caller already holds (the command line, tests), taken as given and named, captioned and
    // made the spreadsheet start folder as "Open project" does with a chosen one. An empty folder leaves no
    // valid project.
    void OpenFolder(const std::string& folder);
    // A project created in this run, named as it was typed. The caption and the spreadsheet start folder
    // follow only when the new-project dialog closes (NewProjectDialogClosed).
    void OpenNewProject(const std::string& name, const std::string& folder);
    // The new-project dialog closed, with OK or Cancel: the caption names the open project and the
    // spreadsheet dialog starts in its folder.
    void NewProjectDialogClosed();
    // Start-up and the communication settings' confirm; opening another project keeps both values.
    void SetCommunication(int networkType, bool positive);
    // Writes the project name into the settings file; throws AppError when it cannot.
    void SaveLastProject() const;

    const std::filesystem::path& ExecutableFolder() const { return executableFolder_; }
    // Where MASTER/, PROJECTS/ and the settings file are: the executable folder of a portable copy.
    const std::filesystem::path& DataFolder() const { return dataFolder_; }
    const std::filesystem::path& MasterFolder() const { return masterFolder_; }
    const std::filesystem::path& ProjectsFolder() const { return projectsFolder_; }
    // As shown in the caption: empty, "/" + name (reopened or opened) or the bare name (created).
    const std::string& ProjectName() const { return projectName_; }
    // Empty only after "Open project" found its folder gone and was cancelled.
    const std::string& ProjectFolder() const { return projectFolder_; }
    bool ProjectValid() const { return !projectFolder_.empty(); }
    // A project was reopened, opened or created. Without one the PROJECTS folder stands in, and files
    // written there belong to no project.
    bool ProjectOpen() const { return ProjectValid() && projectFolder_ != projectsFolder_.string(); }
    // Throws AppError "Open or create a project first" when no project is open; the commands that write
    // project files call it before they write anything.
    void RequireProject() const;
    // The open project's files, each the project folder + "/" + its name.
    layout::ProjectFiles Files() const;
    std::filesystem::path BinFolder() const { return Files().bin(); }
    std::filesystem::path SettingsFile() const;
    const std::string& Caption() const { return caption_; }
    // Start folder of the spreadsheet open dialog.
    const std::string& SpreadsheetFolder() const { return spreadsheetFolder_; }

    // Nothing for a value of pargen.xml other than 0 or 1.
    std::optional<NetworkType> Network() const { return NetworkTypeFromInt(networkType_); }
    // The value as pargen.xml held it, for a message that quotes it.
    int NetworkTypeValue() const { return networkType_; }
    bool Positive() const { return positive_; }

private:
    std::filesystem::path executableFolder_;
    std::filesystem::path dataFolder_;
    std::filesystem::path masterFolder_;
    std::filesystem::path projectsFolder_;
    std::string projectName_;
    std::string projectFolder_;
    std::string caption_ = kBaseCaption;
    std::string spreadsheetFolder_;
    int networkType_ = 0;
    bool positive_ = false;
};

// True when the folder holds one of the seven project files.
bool HoldsProjectFile(const std::filesystem::path& folder);

// Reads key projectname of section lastproj; empty when the file, section or key is missing.
std::string ReadLastProjectName(const std::filesystem::path& settingsFile);
// Sets that key, keeping every other section, key and comment of the file.
void WriteLastProjectName(const std::filesystem::path& settingsFile, const std::string& name);

} // namespace zantor
