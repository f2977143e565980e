#include "workspace/Workspace.h"

#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/Ports.h"
#include "workspace/DataFolder.h"

// Values are kept as bytes, exactly as held; no character conversion.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>
#include <algorithm>

namespace fs = std::filesystem;

namespace zantor {

namespace {

constexpr const char* kSection = "lastproj";
constexpr const char* kKey = "projectname";

void CreateOneLevel(const fs::path& folder) {
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) fs::create_directory(folder, ec); // a failure leaves it missing
}

} // namespace

std::string ReadLastProjectName(const fs::path& settingsFile) {
    CSimpleIniA ini;
    std::error_code ec;
    if (!fs::is_regular_file(settingsFile, ec) || ini.LoadFile(settingsFile.c_str()) < 0) return {};
    const char* value = ini.GetValue(kSection, kKey, "");
    std::string name = value ? value : "";
    // A settings file written on Windows keeps backslashes.
    std::replace(name.begin(), name.end(), '\\', kSeparator);
    return name;
}

void WriteLastProjectName(const fs::path& settingsFile, const std::string& name) {
    CSimpleIniA ini;
    std::error_code ec;
    if (fs::exists(settingsFile, ec)) {
        if (!fs::is_regular_file(settingsFile, ec) || ini.LoadFile(settingsFile.c_str()) < 0)
            throw AppError("Cannot read the settings file \"" + settingsFile.string() + "\"");
    }
    ini.SetSpaces(false);
    ini.SetValue(kSection, kKey, name.c_str());
    std::string text;
    if (ini.Save(text) < 0)
        throw AppError("Cannot write the settings file \"" + settingsFile.string() + "\"");
    WriteFileAtomic(settingsFile, text);
}

fs::path Workspace::SettingsFile() const {
    return dataFolder_ / kSettingsFileName;
}

layout::ProjectFiles Workspace::Files() const {
    // With the separator after it, folder / name reads folder + "/" + name, also for an empty folder or
    // one that ends in a separator, as these paths have always been built.
    return {fs::path(projectFolder_ + kSeparator)};
}

void Workspace::RestoreWorkspace(const fs::path& executableFolder) {
    std::string exe = executableFolder.string();
    while (exe.size() > 1 && exe.back() == kSeparator)
        exe.pop_back();
    executableFolder_ = exe;
    std::string data = dataFolder_.empty() ? exe : dataFolder_.string();
    while (data.size() > 1 && data.back() == kSeparator)
        data.pop_back();
    // As with MASTER, a failure shows when a file is written there.
    if (data != exe) MakeDataFolder(data);
    dataFolder_ = data;
    masterFolder_ = data + kSeparator + layout::kMasterFolder;
    CreateOneLevel(masterFolder_);
    projectsFolder_ = data + kSeparator + layout::kProjectsFolder;
    CreateOneLevel(projectsFolder_);

    std::string name = ReadLastProjectName(SettingsFile());
    if (!name.empty() && name.front() != kSeparator) name.insert(name.begin(), kSeparator);
    projectName_ = name;

    std::error_code ec;
    std::string candidate = projectsFolder_.string() + name;
    if (!name.empty() && fs::is_directory(candidate, ec)) {
        projectFolder_ = candidate;
        caption_ = std::string(kBaseCaption) + name;
    } else {
        projectFolder_ = projectsFolder_.string();
    }
    spreadsheetFolder_ = projectFolder_;
}

bool HoldsProjectFile(const fs::path& folder) {
    const layout::ProjectFiles files{folder};
    std::error_code ec;
    for (const char* name : layout::kProjectFileNames)
        if (fs::is_regular_file(files.file(name), ec)) return true;
    return false;
}

void Workspace::OpenProject(Chooser& chooser, Prompter& prompter) {
    std::error_code ec;
    if (!fs::is_directory(projectFolder_, ec)) projectFolder_.clear();

    std::string folder = projectFolder_;
    if (auto chosen = chooser.BrowseFolder(projectsFolder_, projectFolder_, "Select directory of project")) {
        folder = chosen->string();
        while (folder.size() > 1 && folder.back() == kSeparator)
            folder.pop_back();
        // A folder of generated files or an empty one would only fail later, on every command.
        if (!HoldsProjectFile(folder)) {
            prompter.Message(FormatText(kNoProjectFile, {folder}));
            folder = projectFolder_;
        }
    }
    OpenFolder(folder);
}

void Workspace::OpenFolder(const std::string& folder) {
    projectFolder_ = folder;
    // Only the length of the PROJECTS path is used, as the name is whatever follows it.
    std::size_t n = projectsFolder_.string().size();
    projectName_ = projectFolder_.size() > n ? projectFolder_.substr(n) : std::string();
    caption_ = std::string(kBaseCaption) + projectName_;
    spreadsheetFolder_ = projectFolder_;
}

void Workspace::OpenNewProject(const std::string& name, const std::string& folder) {
    projectName_ = name;
    projectFolder_ = folder;
}

void Workspace::NewProjectDialogClosed() {
    // Whatever the dialog's end, the caption names the project that is open: the new one, or after a
    // cancel the one that stayed open.
    caption_ = std::string(kBaseCaption) + (ProjectOpen() ? projectName_ : std::string());
    spreadsheetFolder_ = projectFolder_;
}

void Workspace::SetCommunication(int networkType, bool positive) {
    networkType_ = networkType;
    positive_ = positive;
}

void Workspace::RequireProject() const {
    if (!ProjectOpen()) throw AppError(kOpenProjectFirst);
}

void Workspace::SaveLastProject() const {
    WriteLastProjectName(SettingsFile(), projectName_);
}

} // namespace zantor
