#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::grid {

using CsvLines = std::vector<std::vector<std::string>>;

// The export text: one line per row, every field followed by a comma, each line ended by CR LF.
// A field holding a comma, a quote or a line break is quoted, so it stays one field when read back.
std::string CsvText(const CsvLines& lines);

// Writes the export text, replacing the file; throws AppError when it cannot.
void WriteCsvFile(const std::filesystem::path& file, const CsvLines& lines);

// Comma-separated text as spreadsheets exchange it: fields separated by commas, lines ended by CR LF,
// a field quoted where it holds a comma, a quote or a line break.
std::string SpreadsheetCsvText(const CsvLines& lines);

// One line of such text as read back, with the line of the text it starts on, counted from 1.
struct CsvRecord {
    std::size_t line;
    std::vector<std::string> fields;
};

// Reads such text: a leading UTF-8 byte-order mark is passed over, lines end with LF or CR LF, a quoted
// field may hold separators, quotes ("") and line breaks. Empty lines are no records. Throws AppError
// naming the line where a quoted field is not closed.
std::vector<CsvRecord> ParseCsv(std::string_view text, char separator = ',');
// The same, each record handed over as it is read, so that a reader can stop at its limits before the
// text is held twice.
void ForEachCsvRecord(std::string_view text, const std::function<void(CsvRecord&)>& take,
                      char separator = ',');

// The separator the text uses: the first comma or semicolon outside a quoted field, which spreadsheet
// programs write in locales whose decimal mark is the comma; a comma when the text has neither.
char CsvSeparator(std::string_view text);

} // namespace zantor::grid
