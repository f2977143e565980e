#pragma once

// Reads one worksheet of a spreadsheet workbook (.xls, .xlsx or .ods, or comma-separated text) as rows of
// cell texts, for the table editors' import.

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::workbook {

// One data row of a worksheet.
struct Record {
    std::size_t sheetRow = 0;    // 1-based row of the sheet, for messages
    std::size_t columnCount = 0; // the sheet's width: columns 1 to columnCount exist
    // Column 1 up to the row's last non-empty cell; nullopt is an empty (Null) cell.
    std::vector<std::optional<std::string>> cells;

    bool Has(std::size_t column) const { return column >= 1 && column <= columnCount; }
    // nullopt for an empty cell and for a column the sheet does not have.
    std::optional<std::string> Cell(std::size_t column) const;
    // The cell as the import takes it: an empty cell is the empty text.
    std::string Text(std::size_t column) const { return Cell(column).value_or(std::string()); }

    bool operator==(const Record&) const = default;
};

struct Worksheet {
    std::string name;                     // as the workbook spells it
    std::vector<std::string> columnNames; // row 1, one per column of the sheet ("" where empty)
    std::vector<Record> records;          // rows 2 to the last non-empty row, empty rows between included

    std::size_t ColumnCount() const { return columnNames.size(); }
    bool operator==(const Worksheet&) const = default;
};

// Every format gives a cell the same text, the one the import takes:
// - a text as it stands;
// - a number as its decimal digits when whole ("8192", also when stored as 8192.0), else in its
//   shortest exact form ("1.5");
// - a boolean as "True" or "False", the text of a boolean in this program's imports; no integer
//   column takes it, so a TRUE never lands as a silent 1;
// - a number the cell shows as a date as "YYYY-MM-DD", followed by " HH:MM:SS" when it holds a time
//   of day; one shown as a time only as "HH:MM:SS", the hours counted on past 24;
// - an error value as its text ("#N/A"), which an integer column refuses;
// - a formula as its stored result, as if that result had been typed in; without one it is empty.
// Every failure throws AppError naming the file and the reason.
class WorkbookReader {
public:
    virtual ~WorkbookReader() = default;
    // The sheets in workbook order.
    virtual std::vector<std::string> SheetNames() = 0;
    // The sheet of exactly this name.
    virtual Worksheet ReadSheet(const std::string& name) = 0;
};

// Opens a workbook; its format is told by its content, not by the file name.
std::unique_ptr<WorkbookReader> OpenWorkbook(const std::filesystem::path& file);

// The first sheet whose name equals the table name regardless of case ("SDO" for "sdo", never "sdo2").
std::optional<std::string> FindSheetName(const std::vector<std::string>& sheetNames,
                                         std::string_view tableName);

// The table's worksheet, or nullopt when the workbook has none of that name. A file named .csv is read
// as comma-separated text holding that sheet alone, as the tables' export writes it.
std::optional<Worksheet> ReadWorksheet(const std::filesystem::path& file, std::string_view tableName);

// The file-open dialog's filter for workbooks, and the tables' own export.
inline constexpr const char* kOpenFilter = "File EXCEL (*.xls *.xlsx *.ods *.csv)";

// A sheet beyond these is refused with an error rather than read, whatever the file claims.
inline constexpr std::size_t kMaxRows = 1048576;
inline constexpr std::size_t kMaxColumns = 16384;
inline constexpr std::size_t kMaxCells = 1000000;       // cells held, empty ones within a row included
inline constexpr std::size_t kMaxTextBytes = 64u << 20; // all cell texts of the sheet together
inline constexpr std::size_t kMaxPartBytes = 64u << 20; // one unpacked part of an .xlsx or .ods
inline constexpr std::size_t kMaxRepeat = std::size_t{1} << 24; // one .ods repeat count

} // namespace zantor::workbook
