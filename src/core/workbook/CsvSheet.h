#pragma once

#include "workbook/Workbook.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace zantor::workbook {

// Comma-separated text (the tables' own export) read as one worksheet of the given name, as a
// spreadsheet program opens it: each line a row, each field a cell, an empty field an empty cell, every
// text as it stands. A quoted field keeps its commas, quotes and line breaks, and its row is one row
// however many lines it spans. Throws AppError naming the file for a quoted field that is not closed
// and for a sheet beyond the limits.
Worksheet CsvSheet(std::string_view text, const std::filesystem::path& file, std::string sheetName);

// The file read as such a sheet; throws AppError when it cannot be read.
Worksheet ReadCsvSheet(const std::filesystem::path& file, std::string sheetName);

// True for a file named .csv, in any case.
bool IsCsvFile(const std::filesystem::path& file);

} // namespace zantor::workbook
