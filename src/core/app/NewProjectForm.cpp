#include "app/NewProjectForm.h"

#include "platform/AppError.h"

#include "platform/Ports.h"
#include "workspace/ProjectLayout.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace zantor {

bool NameStaysInside(const std::string& name) {
    if (!name.empty() && name.front() == kSeparator) return false;
    std::istringstream segments(name);
    std::string segment;
    while (std::getline(segments, segment, kSeparator))
        if (segment == "..") return false;
    return true;
}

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
    // A name typed with Windows separators names the same nested folder here.
    std::replace(enteredName.begin(), enteredName.end(), '\\', kSeparator);

    bool valid = true;
    if (destinationFolder.empty()) {
        prompter_.Message("directory destination not valid");
        valid = false;
    }
    if (enteredName.empty() || !NameStaysInside(enteredName)) {
        prompter_.Message("Name project not valid");
        valid = false;
    }
    if (!valid) return false;

    std::string folder = destinationFolder + kSeparator + enteredName;
    std::error_code ec;
    if (fs::exists(folder, ec)) {
        prompter_.Message("Name project not valid because directory already exists");
        return false;
    }
    // One level only: a name whose parent folder is missing is not created. The user is told why, since
    // the dialog would otherwise stay open without a word.
    if (!fs::create_directory(folder, ec) || ec) {
        prompter_.Error(FormatMessage("Cannot create folder \"%s\". %s",
                                      {folder, ec ? ec.message() : std::string("It could not be made")}));
        return false;
    }
    fs::create_directories(folder + kSeparator + layout::kBinFolder, ec);

    workspace_.OpenNewProject(enteredName, folder);

    if (ProductVariant == 2) {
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
