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
// integer. Both throw AppError when the sheet has no such column or the text holds a character the
// table's XML file cannot carry (a control character); Integer also for an empty cell or a text that
// is no integer.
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
