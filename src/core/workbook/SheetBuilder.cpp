/*
 * Gathers the cells a format reader reports into a Worksheet and refuses a sheet beyond the row,
 * column, cell or text limits. The reader calls StartRow, then Put for each run of cells in
 * ascending columns, then EndRow, row after row with rising numbers, and finally Finish once. Row
 * 1 becomes the column names and later rows the records. Cell and byte totals run across rows, so
 * the limits hold for the whole sheet.
 */
#include "workbook/SheetBuilder.h"

#include "platform/AppError.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace zantor::workbook {

void Fail(const std::filesystem::path& file, std::string_view reason) {
    throw AppError("Cannot read the workbook " + file.string() + ": " + std::string(reason));
}

// Builds base-26 letters from the last one back: column 28 gives 'B' from 27 % 26, then column
// becomes 1 and puts 'A' before it, so row 3 yields "AB3".
std::string CellName(std::uint64_t row, std::uint64_t column) {
    std::string letters;
    for (; column > 0; column = (column - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (column - 1) % 26));
    return letters + std::to_string(row);
}

std::optional<double> ParseNumber(std::string_view text) {
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<std::uint64_t> ParseDecimal(std::string_view text) {
    // Eighteen digits keep the value below 10^18, so the multiply-and-add never overflows 64 bits.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value;
}

std::optional<std::string> Record::Cell(std::size_t column) const {
    if (!Has(column) || column > cells.size()) return std::nullopt;
    return cells[column - 1];
}

SheetBuilder::SheetBuilder(const std::filesystem::path& file, std::string sheetName) : file_(file) {
    sheet_.name = std::move(sheetName);
}

void SheetBuilder::Fail(std::string_view reason) const {
    workbook::Fail(file_, "sheet '" + sheet_.name + "' " + std::string(reason));
}

void SheetBuilder::StartRow(std::uint64_t row) {
    if (row < nextRow_) Fail("has row " + std::to_string(row) + " out of order");
    row_ = row;
    cells_.clear();
    rowBytes_ = 0;
}

void SheetBuilder::Put(std::uint64_t column, std::uint64_t count, const std::string& value) {
    if (row_ > kMaxRows) Fail("has more than " + std::to_string(kMaxRows) + " rows");
    if (column <= cells_.size()) Fail("has cell " + CellName(row_, column) + " out of order");
    // Written as a subtraction so column + count cannot wrap: column 16380 passes with count 5 and
    // fails with count 6.
    if (column > kMaxColumns || count > kMaxColumns - column + 1)
        Fail("has more than " + std::to_string(kMaxColumns) + " columns");
    // count and the text size are both bounded here, so the product cannot overflow.
    rowBytes_ += value.size() * count;
    if (rowBytes_ > kMaxTextBytes - totalBytes_)
        Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
    // Columns skipped since the last Put become empty cells: with 2 cells held, Put(5, 2, v) pads
    // columns 3 and 4 with nullopt and fills 5 and 6.
    cells_.resize(column - 1);
    cells_.insert(cells_.end(), count, value);
}

void SheetBuilder::EndRow(std::uint64_t count) {
    const std::uint64_t first = row_;
    // Set before the early return so that an empty row still raises the floor for the next
    // StartRow.
    nextRow_ = first + count;
    if (cells_.empty()) return;
    if (count > kMaxRows || first + count - 1 > kMaxRows)
        Fail("has more than " + std::to_string(kMaxRows) + " rows");
    if (cells_.size() * count > kMaxCells - totalCells_)
        Fail("has more than " + std::to_string(kMaxCells) + " cells");
    if (rowBytes_ * count > kMaxTextBytes - totalBytes_)
        Fail("holds more than " + std::to_string(kMaxTextBytes >> 20) + " MiB of text");
    totalCells_ += cells_.size() * count;
    totalBytes_ += rowBytes_ * count;
    width_ = std::max(width_, cells_.size());

    // Row 1 only becomes the header. Records start at row 2, so records.size() + 2 is the next row
    // due: with rows 2 to 4 held, a row 7 first adds empty records for 5 and 6.
    for (std::uint64_t row = first; row < first + count; ++row) {
        if (row == 1) {
            header_ = cells_;
            continue;
        }
        // The empty rows since the last record are records too.
        for (std::size_t gap = sheet_.records.size() + 2; gap < row; ++gap)
            sheet_.records.push_back(Record{gap, 0, {}});
        sheet_.records.push_back(Record{static_cast<std::size_t>(row), 0, cells_});
    }
    cells_.clear();
}

Worksheet SheetBuilder::Finish() && {
    // Every record gets the widest row's width, so Has accepts columns a shorter row lacks and
    // Cell answers nullopt for them.
    sheet_.columnNames.assign(width_, std::string());
    for (std::size_t i = 0; i < header_.size(); ++i)
        sheet_.columnNames[i] = header_[i].value_or(std::string());
    for (Record& record : sheet_.records)
        record.columnCount = width_;
    return std::move(sheet_);
}

} // namespace zantor::workbook
