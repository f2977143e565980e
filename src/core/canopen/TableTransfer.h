#pragma once

#include "grid/Csv.h"
#include "workbook/Workbook.h"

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
// integer. A column beyond the sheet's last gives the empty text, since a spreadsheet program keeps no
// column that is empty in every row. Both throw AppError when the text holds a character the table's
// XML file cannot carry (a control character); Integer also when the sheet has no such column, and for
// an empty cell or a text that is no integer.
std::string ColumnText(const workbook::Record& record, std::size_t column);
std::int32_t ColumnInteger(const workbook::Record& record, std::size_t column);
// The column read as an integer, nullopt for anything else; never throws.
std::optional<std::int32_t> ColumnValue(const workbook::Record& record, std::size_t column);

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
    // Row 1 of the sheet, before any record is taken: true when it holds column names rather than an
    // entry. The export of some tables has no title line, so its first entry stands in row 1.
    virtual bool HoldsColumnNames(const workbook::Record& firstRow) {
        static_cast<void>(firstRow);
        return true;
    }
    // True for a row the table's own export writes besides the entries (a title line, the blank line
    // of an empty grid row), which the import passes over.
    virtual bool IsExportFiller(const workbook::Record& record) const {
        static_cast<void>(record);
        return false;
    }
    // Takes one record; throws AppError to stop the import there.
    virtual void TakeRecord(const workbook::Record& record) = 0;
    // The columns Save orders the entries by and so refuses as no integer, in the order it reads them;
    // an import saved at once refuses them at their sheet row instead.
    virtual std::vector<std::size_t> KeyColumns() const { return {}; }
    // After an import: the records it did not take as they stood, passed over without stopping it or put
    // into another list than they were in before; empty when there were none.
    virtual std::string SkippedRecordsMessage() const { return {}; }
};

// How an import ended.
struct ImportReport {
    bool sheetFound = false;
    std::size_t taken = 0;   // records taken before the end or the stop
    std::size_t records = 0; // records in the sheet, column names and the export's filler rows not counted
    std::size_t stopRow = 0; // sheet row of the record that stopped the import, when one did
    std::string stopReason;  // empty when every record was taken
    bool Complete() const { return sheetFound && stopReason.empty(); }
};

struct ImportOptions {
    // The import is saved as soon as it ends (the command line), so a record whose key Save would refuse
    // stops it, named by its sheet row rather than by a grid row the user never sees.
    bool savedAtOnce = false;
};

// Prepares the target and hands it the records in order, the export's filler rows passed over, up to
// the first one it refuses.
ImportReport ImportRecords(const std::vector<workbook::Record>& records, ImportTarget& target,
                           const ImportOptions& options = {});
// The same over a whole sheet: row 1 too, unless it holds column names.
ImportReport ImportSheet(const workbook::Worksheet& sheet, ImportTarget& target,
                         const ImportOptions& options = {});

// Reads the table's sheet of the workbook (or of the .csv file, read as that sheet), then clears the
// target and imports the sheet. Throws AppError when the file is not a readable workbook; the target is
// then unchanged, as it is when the workbook has no such sheet.
ImportReport WorksheetImport(const std::filesystem::path& workbook, std::string_view tableName,
                             ImportTarget& target, const ImportOptions& options = {});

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
