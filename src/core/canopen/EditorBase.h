#pragma once

#include "canopen/TableFile.h"
#include "canopen/TableTransfer.h"
#include "grid/Csv.h"
#include "platform/ProjectLock.h"
#include "workspace/FileStamp.h"
#include "xmlfile/XmlFile.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zantor::canopen {

// An editor's entries as a value, kept by undo and redo to put them back.
class EditorState {
public:
    virtual ~EditorState() = default;
    virtual bool Same(const EditorState& other) const = 0;
};

// The state of an editor whose entries are one value of type T.
template <class T> class StateOf : public EditorState {
public:
    explicit StateOf(T held) : value(std::move(held)) {}
    bool Same(const EditorState& other) const override {
        const auto* o = dynamic_cast<const StateOf*>(&other);
        return o && o->value == value;
    }
    T value;
};

template <class T> const T& StateValue(const EditorState& state) {
    return dynamic_cast<const StateOf<T>&>(state).value;
}

// What every CANopen table editor offers, so the desktop program and the command line drive them alike:
// the project they work on, their ports, the page in front, "OK", "Export" and "Import" built on their
// own Load, Save, export lines and import steps.
class EditorBase : public ImportTarget {
public:
    // The table's name: its file's root element, its sheet and its export file's base name.
    const char* TableName() const { return tableName_; }
    // The project the editor works on.
    const Workspace& workspace() const { return workspace_; }
    // The project file Save writes.
    std::filesystem::path FilePath() const { return ProjectFile(fileName_); }

    // As the window is shown: replaces the editor's content by its project file.
    virtual void Load() = 0;
    // As "OK": writes the project file; false when the user chose, when asked, to write nothing.
    // Throws AppError when it cannot.
    virtual bool Save() = 0;
    // The entries the editor holds, of both pages.
    virtual std::size_t EntryCount() const = 0;
    // The entries as a value, and the entries put back from one, for undo: what the user edits, not
    // where the selection stands. Restoring keeps a selection that still points at an entry.
    virtual std::unique_ptr<EditorState> SaveState() const = 0;
    virtual void RestoreState(const EditorState& state) = 0;
    virtual grid::CsvLines ExportLines() const = 0;

    // After Load: false when a file could not be read to its end, or the editor passed over entries of
    // its file (and said so), so an export or a save would lack them. A missing file counts as read.
    bool LoadedWhole() const { return !unread_; }

    // "OK": Save, its failure reported; true when the window may close. When the last load did not
    // read every row, asks first, naming the first row not read; when another program changed the file
    // since it was read, asks too; "No" writes nothing. Without an open project it says so and writes
    // nothing.
    bool Ok();
    // The question "OK" asks; empty when the last load read everything.
    std::string UnreadQuestion() const;
    // "Export": writes the export lines into the table's export file; throws AppError when it cannot or
    // no project is open.
    void Export();
    // "Import": replaces the content by the table's sheet of a chosen workbook, telling the user of
    // records not taken; false when the user cancelled.
    virtual bool Import();

    // The page in front; the window shows it when it opens and keeps it up to date.
    std::size_t currentPage;

protected:
    EditorBase(Workspace& workspace, Prompter& prompter, Chooser& chooser, const char* tableName,
               const char* fileName, std::size_t firstPage)
        : currentPage(firstPage), workspace_(workspace), prompter_(prompter), chooser_(chooser),
          tableName_(tableName), fileName_(fileName) {}

    // A file of the open project.
    std::filesystem::path ProjectFile(const char* name) const;
    // Held by a save while it writes, so that another writer of the project waits its turn. Taking it
    // throws AppError when the file changed again after "OK" asked about it.
    class SaveHold {
    public:
        SaveHold(const std::filesystem::path& folder, const ChangeGuard& guard,
                 const std::filesystem::path& file)
            : lock_(folder) {
            guard.CheckBeforeWrite(file);
        }

    private:
        ProjectLock lock_;
    };
    SaveHold HoldProject() const;
    // Every load starts here: what the last one left unread is forgotten, and the file as it stands is
    // what the editor shows.
    void BeginLoad() {
        unread_.reset();
        changes_.Read(FilePath());
    }
    // True when the file is what the last load read (or the editor never loaded it).
    bool FileAsRead() const { return changes_.Unchanged(FilePath()); }
    // Tells the user how a file read ended (nothing, the not-found or the reading-error message) and
    // remembers the first file of the load that was not read whole.
    void ShowRead(const FileRead& read, const xml::ReadMessages& messages);
    // Remembers a row the editor itself passed over, unless an earlier file of the load was not read whole.
    void NoteUnread(const std::filesystem::path& file, std::size_t row);

    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;

private:
    // The first file of the last load that was not read whole, and the first row of it not read.
    struct Unread {
        std::filesystem::path file;
        std::size_t row;
    };
    std::optional<Unread> unread_;
    ChangeGuard changes_;
    const char* tableName_;
    const char* fileName_;
};

} // namespace zantor::canopen
