#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zantor::grid {

using CsvLines = std::vector<std::vector<std::string>>;

// The export text: one line per row, every field followed by a comma, each line ended by CR LF.
// A field holding a comma, a quote or a line break is quoted, so it stays one field when read back.
std::string CsvText(const CsvLines& lines);

// Writes the export text, replacing the file; throws AppError when it cannot.
void WriteCsvFile(const std::filesystem::path& file, const CsvLines& lines);

} // namespace zantor::grid
