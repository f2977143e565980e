/*
 * Carries out the steps every table editor shares. OK checks the project, asks about an incomplete
 * load and about a file changed by another program, then saves; Export and Import hand the
 * editor's lines, or the editor itself, to the table transfer code.
 */
#include "canopen/EditorBase.h"

#include "platform/Ports.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace zantor::canopen {

bool EditorBase::Ok() {
    // Each question comes before Save, so "No" or a missing project leaves the file untouched;
    // Written runs only after a save that returned true.
    if (!RunReported(prompter_, [this] { workspace_.RequireProject(); })) return false;
    if (const std::string question = UnreadQuestion(); !question.empty() && !prompter_.Confirm(question))
        return false;
    if (!changes_.MayOverwrite(prompter_, FilePath())) return false;
    bool saved = false;
    if (!RunReported(prompter_, [&] { saved = Save(); }) || !saved) return false;
    changes_.Written();
    return true;
}

std::string EditorBase::UnreadQuestion() const {
    if (!unread_) return {};
    const std::string target = FilePath().filename().string();
    return "\"" + unread_->file.string() + "\" was not read whole: row " + std::to_string(unread_->row) +
           " is the first row that was not read. \"OK\" writes \"" + target +
           "\" anew without what was not read. Overwrite \"" + target + "\"?";
}

void EditorBase::ShowRead(const FileRead& read, const xml::ReadMessages& messages) {
    if (std::optional<std::size_t> row = read.FirstUnread()) NoteUnread(read.file, *row);
    if (std::string text = xml::ReadMessage(read.result, messages); !text.empty()) prompter_.Message(text);
}

void EditorBase::NoteUnread(const std::filesystem::path& file, std::size_t row) {
    // Only the first file noted is kept. Further rows of it keep the smallest, so rows 12 then 7
    // leave 7, while rows of other files are ignored.
    if (!unread_) {
        unread_ = Unread{file, row};
    } else if (unread_->file == file) {
        unread_->row = std::min(unread_->row, row);
    }
}

std::filesystem::path EditorBase::ProjectFile(const char* name) const {
    return workspace_.Files().file(name);
}

EditorBase::SaveHold EditorBase::HoldProject() const {
    return SaveHold(workspace_.ProjectFolder(), changes_, FilePath());
}

void EditorBase::Export() {
    workspace_.RequireProject();
    TableExport(workspace_.ProjectFolder(), TableName(), ExportLines());
}

bool EditorBase::Import() {
    return ImportFromWorkbook(chooser_, prompter_, workspace_.SpreadsheetFolder(), TableName(), *this);
}

} // namespace zantor::canopen
