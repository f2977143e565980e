#pragma once

#include "canopen/workbook/Workbook.h"
#include "grid/Csv.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {
class Chooser;
class Prompter;
class Workspace;
} // namespace zantor

namespace zantor::canopen {

// A record's column as the import needs it: the text (an empty cell gives the empty text), or the
// integer. Both throw AppError when the sheet has no such column; Integer also for an empty cell or a
// text that is no integer.
std::string ColumnText(const workbook::Record& record, std::size_t column);
std::int32_t ColumnInteger(const workbook::Record& record, std::size_t column);

// An editor's side of an import: the clear step, the preparation step and the record step.
class ImportTarget {
public:
    virtual ~ImportTarget() = default;
    // Runs as an import begins, before the workbook is read: what an earlier import left to tell goes.
    virtual void BeginImport() {}
    // Runs once the workbook's sheet was read, before the records are taken.
    virtual void ClearForImport() = 0;
    // Runs once the sheet is found, before its first record.
    virtual void PrepareImport() {}
    // Takes one record; throws AppError to stop the import there.
    virtual void TakeRecord(const workbook::Record& record) = 0;
    // After an import: which records were passed over without stopping it; empty when none was.
    virtual std::string SkippedRecordsMessage() const { return {}; }
};

// What every CANopen table editor offers, so the desktop program and the command line drive them alike.
class TableEditor : public ImportTarget {
public:
    // The table's name: its file's root element, its sheet and its export file's base name.
    virtual const char* TableName() const = 0;
    // As the window is shown: replaces the editor's content by its project file.
    virtual void Load() = 0;
    // As "OK" and project creation: writes the project file; throws AppError when it cannot.
    virtual void Save() = 0;
    // As "Export": writes the table's export file into the project folder; throws AppError.
    virtual void Export() = 0;

    // After Load: false when a file could not be read to its end, or the editor passed over entries of
    // its file (and said so), so an export or a save would lack them. A missing file counts as read.
    bool LoadedWhole() const { return loadedWhole_; }

protected:
    bool loadedWhole_ = true;
};

// What the table editors share: the project they work on, their ports, and "OK", "Export" and
// "Import" built on their own Save, export lines and import steps.
class EditorBase : public TableEditor {
public:
    // "OK": Save, its failure reported; true when the window may close.
    bool Ok();
    // "Export": writes the export lines into the table's export file; throws AppError when it cannot.
    void Export() override;
    virtual grid::CsvLines ExportLines() const = 0;
    // "Import": replaces the content by the table's sheet of a chosen workbook, telling the user of
    // records not taken; false when the user cancelled.
    virtual bool Import();

    // The page in front; the window shows it when it opens and keeps it up to date.
    std::size_t currentPage;

protected:
    EditorBase(Workspace& workspace, Prompter& prompter, Chooser& chooser, std::size_t firstPage)
        : currentPage(firstPage), workspace_(workspace), prompter_(prompter), chooser_(chooser) {}

    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
};

// How an import ended.
struct ImportReport {
    bool sheetFound = false;
    std::size_t taken = 0;   // records taken before the end or the stop
    std::size_t records = 0; // records in the sheet
    std::size_t stopRow = 0; // sheet row of the record that stopped the import, when one did
    std::string stopReason;  // empty when every record was taken
    bool Complete() const { return sheetFound && stopReason.empty(); }
};

// Prepares the target and hands it the records in order, up to the first one it refuses.
ImportReport ImportRecords(const std::vector<workbook::Record>& records, ImportTarget& target);

// Reads the table's sheet of the workbook, then clears the target and imports the sheet's records.
// Throws AppError when the file is not a readable workbook; the target is then unchanged, as it is when
// the workbook has no such sheet.
ImportReport WorksheetImport(const std::filesystem::path& workbook, std::string_view tableName,
                             ImportTarget& target);

// The "Import" button: asks for a workbook in startFolder, imports it into the target and tells the
// user when not every record was taken, stopped or passed over. Returns false when the user cancelled
// (nothing changed).
bool ImportFromWorkbook(Chooser& chooser, Prompter& prompter, const std::filesystem::path& startFolder,
                        std::string_view tableName, ImportTarget& target);

// What the user is told of an import that did not take every record; empty when it did.
std::string ImportMessage(const ImportReport& report, const std::filesystem::path& workbook,
                          std::string_view tableName);

// The export file of a table: the project folder + "/" + the table name + ".csv".
std::filesystem::path ExportFile(const std::filesystem::path& projectFolder, std::string_view tableName);

// Writes the lines into the table's export file; throws AppError when it cannot.
void TableExport(const std::filesystem::path& projectFolder, std::string_view tableName,
                 const grid::CsvLines& lines);

} // namespace zantor::canopen
