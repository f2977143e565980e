/*
 * Moves a table editor's entries between a workbook sheet and the editor, and writes a table's
 * .csv export. WorksheetImport reads the sheet and only then clears the target. ImportSheet adds
 * row 1 unless it holds column names, and Import feeds every record through the ImportTarget hooks
 * until the first AppError, which it records in the report. ImportFromWorkbook wraps this in a
 * file choice and user messages, and the Column functions are what a target's TakeRecord uses to
 * read cells.
 */
#include "canopen/TableTransfer.h"

#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlName.h"

namespace zantor::canopen {

std::string ColumnText(const workbook::Record& record, std::size_t column) {
    std::string text = record.Text(column);
    // Caught here, at its cell, rather than when the table file is written long after.
    if (const std::optional<xml::Uncarried> found = xml::FindUncarried(text))
        throw AppError("Column " + std::to_string(column) + " holds " + found->name +
                       ", which the table's XML file cannot carry");
    return text;
}

std::int32_t ColumnInteger(const workbook::Record& record, std::size_t column) {
    // This check comes first because ColumnText turns a column beyond the sheet into the empty
    // text, which would otherwise report an empty cell.
    if (!record.Has(column)) throw AppError("The sheet has no column " + std::to_string(column));
    const std::string text = ColumnText(record, column);
    if (text.empty()) throw AppError("Column " + std::to_string(column) + " is empty; it needs an integer");
    // The text has already passed the carried-character check in ColumnText.
    std::optional<std::int32_t> value = IntegerText::Parse(text);
    if (!value) throw AppError("Column " + std::to_string(column) + ": " + IntegerText::InvalidMessage(text));
    return *value;
}

std::optional<std::int32_t> ColumnValue(const workbook::Record& record, std::size_t column) {
    const std::optional<std::string> cell = record.Cell(column);
    // A missing or empty cell and a text that does not parse all give nullopt.
    return cell ? IntegerText::Parse(*cell) : std::nullopt;
}

namespace {

ImportReport Import(const workbook::Record* firstRow, const std::vector<workbook::Record>& records,
                    ImportTarget& target, const ImportOptions& options) {
    ImportReport report;
    report.sheetFound = true;
    // This runs before row 1 is offered, so the target is prepared before it sees anything.
    target.PrepareImport();
    // The records after a stop are still counted, for the message.
    auto take = [&](const workbook::Record& record) {
        // Filler rows are left out of the count as well as not taken.
        if (target.IsExportFiller(record)) return;
        ++report.records;
        if (!report.stopReason.empty()) return;
        try {
            // The key columns are parsed only so that a bad key throws at this record's sheet row;
            // the values are discarded.
            if (options.savedAtOnce)
                for (std::size_t column : target.KeyColumns())
                    ColumnInteger(record, column);
            target.TakeRecord(record);
        } catch (const AppError& e) {
            // Only AppError is caught and turned into a stop; any other exception leaves Import.
            report.stopRow = record.sheetRow;
            report.stopReason = e.what();
            return;
        }
        // This is reached only when the record was taken. With names in row 1 and ten records, a
        // refusal at sheet row 6 leaves taken 4 and records 10.
        ++report.taken;
    };
    // ImportRecords passes no first row, so only the given records are offered.
    if (firstRow && !target.HoldsColumnNames(*firstRow)) take(*firstRow);
    for (const workbook::Record& record : records)
        take(record);
    return report;
}

// Row 1 as a record: the column names as the cells they were.
workbook::Record FirstRow(const workbook::Worksheet& sheet) {
    workbook::Record row{1, sheet.ColumnCount(), {}};
    for (const std::string& name : sheet.columnNames)
        row.cells.push_back(name.empty() ? std::nullopt : std::optional<std::string>(name));
    // Empty names at the end are dropped, so the row ends at its last named column.
    while (!row.cells.empty() && !row.cells.back())
        row.cells.pop_back();
    return row;
}

} // namespace

ImportReport ImportRecords(const std::vector<workbook::Record>& records, ImportTarget& target,
                           const ImportOptions& options) {
    return Import(nullptr, records, target, options);
}

ImportReport ImportSheet(const workbook::Worksheet& sheet, ImportTarget& target,
                         const ImportOptions& options) {
    const workbook::Record firstRow = FirstRow(sheet);
    return Import(&firstRow, sheet.records, target, options);
}

ImportReport WorksheetImport(const std::filesystem::path& workbook, std::string_view tableName,
                             ImportTarget& target, const ImportOptions& options) {
    // This runs before the workbook is read, so it happens even when the read throws or finds no
    // sheet.
    target.BeginImport();
    // The workbook is read whole before anything is cleared, so a file that cannot be read or has no
    // such sheet leaves the editor as it was.
    std::optional<workbook::Worksheet> sheet = workbook::ReadWorksheet(workbook, tableName);
    // The default report has sheetFound false, and ClearForImport was not called.
    if (!sheet) return {};
    target.ClearForImport();
    return ImportSheet(*sheet, target, options);
}

bool ImportFromWorkbook(Chooser& chooser, Prompter& prompter, const std::filesystem::path& startFolder,
                        std::string_view tableName, ImportTarget& target) {
    // An empty result means the user cancelled the dialog.
    std::optional<std::filesystem::path> file = chooser.OpenFile(workbook::kOpenFilter, startFolder, "Open");
    if (!file) return false;
    RunReported(prompter, [&] {
        const ImportReport report = WorksheetImport(*file, tableName, target);
        if (const std::string message = ImportMessage(report, *file, tableName); !message.empty())
            prompter.Message(message);
        // Records passed over would otherwise vanish unnoticed at the next "OK".
        if (!report.sheetFound) return;
        if (const std::string skipped = target.SkippedRecordsMessage(); !skipped.empty())
            prompter.Message(skipped);
    });
    // True whenever a file was chosen, whether or not the import took anything.
    return true;
}

std::string ImportMessage(const ImportReport& report, const std::filesystem::path& workbook,
                          std::string_view tableName) {
    if (!report.sheetFound)
        return "The workbook \"" + workbook.string() + "\" has no sheet named \"" + std::string(tableName) +
               "\", so nothing was imported.";
    // A complete import needs no message.
    if (report.stopReason.empty()) return {};
    return "The import stopped at sheet row " + std::to_string(report.stopRow) + ": " + report.stopReason +
           ". " + std::to_string(report.taken) + " of " + std::to_string(report.records) +
           " records were taken.";
}

std::filesystem::path ExportFile(const std::filesystem::path& projectFolder, std::string_view tableName) {
    // The path is the folder joined with the table name plus ".csv"; for example, "SDO" gives
    // "SDO.csv".
    return projectFolder / (std::string(tableName) + ".csv");
}

void TableExport(const std::filesystem::path& projectFolder, std::string_view tableName,
                 const grid::CsvLines& lines) {
    grid::WriteCsvFile(ExportFile(projectFolder, tableName), lines);
}

} // namespace zantor::canopen
