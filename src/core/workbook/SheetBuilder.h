#pragma once

// Shared by the format readers: the error text, the value-to-text conversion and the builder that
// turns the cells a reader finds into a Worksheet within the limits.

#include "workbook/CellText.h"
#include "workbook/Workbook.h"

#include <cstdint>

namespace zantor::workbook {

// Throws AppError "Cannot read the workbook FILE: REASON".
[[noreturn]] void Fail(const std::filesystem::path& file, std::string_view reason);

// "C5" for row 5, column 3.
std::string CellName(std::uint64_t row, std::uint64_t column);

// The whole text as a finite number; nullopt for anything else.
std::optional<double> ParseNumber(std::string_view text);
// Decimal digits only, at most 18 of them; nullopt for anything else.
std::optional<std::uint64_t> ParseDecimal(std::string_view text);

// Collects a sheet row by row, in ascending order, and refuses what goes beyond the limits.
class SheetBuilder {
public:
    SheetBuilder(const std::filesystem::path& file, std::string sheetName);

    // Starts the row with this 1-based number; it must come after the rows before it.
    void StartRow(std::uint64_t row);
    // Puts a value into `count` cells of the current row from `column` (1-based) on; columns ascend.
    void Put(std::uint64_t column, std::uint64_t count, const std::string& value);
    // Ends the current row, standing for `count` equal rows; a row without values adds nothing.
    void EndRow(std::uint64_t count = 1);

    Worksheet Finish() &&;

    // Fails with the sheet named in the reason.
    [[noreturn]] void Fail(std::string_view reason) const;
    std::uint64_t Row() const { return row_; }

private:
    std::filesystem::path file_;
    Worksheet sheet_;
    std::vector<std::optional<std::string>> cells_; // the current row
    std::uint64_t row_ = 0;                         // the current row's number
    std::uint64_t nextRow_ = 1;                     // the least number the next row may have
    std::uint64_t rowBytes_ = 0;
    std::uint64_t totalCells_ = 0;
    std::uint64_t totalBytes_ = 0;
    std::size_t width_ = 0;
    std::vector<std::optional<std::string>> header_;
};

} // namespace zantor::workbook
