#include "app/NewProjectForm.h"

#include "platform/AppError.h"

#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "workspace/ProjectLayout.h"
#include "workspace/Workspace.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace zantor {

NewProjectForm::NewProjectForm(Workspace& workspace, Prompter& prompter)
    : workspace_(workspace), prompter_(prompter) {}

void NewProjectForm::AddDefaultFileWriter(std::function<void()> writer) {
    defaultFileWriters_.push_back(std::move(writer));
}

void NewProjectForm::Show() {
    text.clear();
    enteredName.clear();
}

bool NewProjectForm::Ok() {
    enteredName = text;

    bool valid = true;
    if (destinationFolder.empty()) {
        prompter_.Message("directory destination not valid");
        valid = false;
    }
    if (enteredName.empty() || enteredName == "..") {
        prompter_.Message("Name project not valid");
        valid = false;
    } else if (enteredName.find_first_of("/\\") != std::string::npos) {
        // Said before trying: a nested name would fail on a missing folder or land outside PROJECTS.
        prompter_.Message(kNameHoldsSeparator);
        valid = false;
    }
    if (!valid) return false;

    std::string folder = destinationFolder + kSeparator + enteredName;
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        prompter_.Message("Name project not valid because directory already exists");
        return false;
    }
    // The user is told why a folder cannot be made, since the dialog would otherwise stay open without a
    // word.
    if (!fs::create_directory(folder, ec) || ec) {
        prompter_.Error(FormatText("Cannot create folder \"%s\". %s",
                                   {folder, ec ? ec.message() : std::string("It could not be made")}));
        return false;
    }
    fs::create_directories(folder + kSeparator + layout::kBinFolder, ec);

    workspace_.OpenNewProject(enteredName, folder);

    if (ProductVariant == 2) {
        // One hold for all the default files: a build started meanwhile finds them all or none.
        const ProjectLock lock(folder);
        for (const auto& write : defaultFileWriters_)
            if (!RunReported(prompter_, write)) return false;
    }
    return true;
}

bool NewProjectForm::Create(const std::string& destination, const std::string& name) {
    destinationFolder = destination;
    Show();
    text = name;
    return Ok();
}

} // namespace zantor
