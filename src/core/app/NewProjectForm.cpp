#include "app/NewProjectForm.h"

#include "platform/AppError.h"

#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "text/TextEncoding.h"
#include "workspace/ProjectLayout.h"
#include "workspace/Workspace.h"

#include <algorithm>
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
    const bool blank = enteredName.find_first_not_of(' ') == std::string::npos;
    if (blank || enteredName == "..") {
        prompter_.Message("Name project not valid");
        valid = false;
    } else if (enteredName.find_first_of("/\\") != std::string::npos) {
        // Said before trying: a nested name would fail on a missing folder or land outside PROJECTS.
        prompter_.Message(kNameHoldsSeparator);
        valid = false;
    } else if (!text::IsValidUtf8(enteredName) ||
               std::any_of(enteredName.begin(), enteredName.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; })) {
        // Such a name cannot be shown, typed again, or written into the settings file and JSON as it is.
        prompter_.Message(kNameNotText);
        valid = false;
    } else if (enteredName.front() == ' ' || enteredName.back() == ' ') {
        // A folder name that differs from another by a space nobody sees.
        prompter_.Message(kNameEdgeSpaces);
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
    // All or nothing: a project left half made would refuse its own name the next time.
    const Workspace before = workspace_;
    auto undo = [&] {
        workspace_ = before;
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    };
    const std::string bin = folder + kSeparator + layout::kBinFolder;
    if (!fs::create_directory(bin, ec) || ec) {
        prompter_.Error(FormatText("Cannot create folder \"%s\". %s",
                                   {bin, ec ? ec.message() : std::string("It could not be made")}));
        undo();
        return false;
    }

    workspace_.OpenNewProject(enteredName, folder);

    if (ProductVariant == 2) {
        bool written = true;
        {
            // One hold for all the default files: a build started meanwhile finds them all or none.
            const ProjectLock lock(folder);
            for (const auto& write : defaultFileWriters_)
                if (!RunReported(prompter_, write)) {
                    written = false;
                    break;
                }
        }
        if (!written) {
            undo();
            return false;
        }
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
