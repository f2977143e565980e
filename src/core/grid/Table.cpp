/*
 * Holds a grid's text as one row-major vector of data cells; the number column is computed rather
 * than stored, so grid column c of row r sits at index r times the data-column count plus c - 1.
 * Changes to the row count resize that vector. Edits go through SetCell for editable columns only,
 * or Put for any data column. Copy and paste convert ranges to and from tab-separated text, and
 * the schema's checks run only when FirstError is called.
 */
#include "grid/Table.h"

#include "grid/TabText.h"

#include <algorithm>

namespace zantor::grid {

Table::Table(Schema schema) : schema_(std::move(schema)) {
    // Column 0 stays false and SetEditable refuses it, so the number column is never edited,
    // pasted into or cleared.
    editable_.assign(schema_.ColumnCount(), false);
    for (std::size_t c = 1; c < schema_.ColumnCount(); ++c)
        editable_[c] = schema_.DataColumn(c).editable;
}

void Table::Reset(std::size_t rows) {
    rows_ = rows;
    // Each showing resets a table of the size it had: the cells are emptied where they are, without
    // building every string anew.
    cells_.resize(rows * schema_.columns.size());
    ClearAll();
}

void Table::Grow(std::size_t rows) {
    if (rows <= rows_) return;
    rows_ = rows;
    cells_.resize(rows * schema_.columns.size());
}

void Table::Shrink(std::size_t rows) {
    if (rows >= rows_) return;
    rows_ = rows;
    cells_.resize(rows * schema_.columns.size());
}

void Table::SetContents(Contents contents) {
    rows_ = contents.rows;
    cells_ = std::move(contents.cells);
    // The resize matches the cell count to the row count when the contents come with a different
    // number of cells.
    cells_.resize(rows_ * schema_.columns.size());
}

void Table::ClearAll() {
    for (std::string& cell : cells_)
        cell.clear();
}

std::string* Table::CellText(std::size_t row, std::size_t column) {
    // The number column has no storage, so it yields no pointer.
    if (row >= rows_ || column == 0 || column >= ColumnCount()) return nullptr;
    return &cells_[row * schema_.columns.size() + column - 1];
}

std::string Table::Cell(std::size_t row, std::size_t column) const {
    if (row >= rows_ || column >= ColumnCount()) return {};
    // Rows are numbered from 0.
    if (column == 0) return std::to_string(row);
    return cells_[row * schema_.columns.size() + column - 1];
}

std::span<const std::string> Table::Row(std::size_t row) const {
    // The span points into the cell vector, so any call that changes the row count may invalidate
    // it.
    if (row >= rows_) return {};
    const std::size_t n = schema_.columns.size();
    return std::span<const std::string>(cells_.data() + row * n, n);
}

bool Table::RowIsEmpty(std::size_t row) const {
    // An absent row gives an empty span and so counts as empty.
    std::span<const std::string> cells = Row(row);
    return std::all_of(cells.begin(), cells.end(), [](const std::string& c) { return c.empty(); });
}

bool Table::IsEditable(std::size_t column) const {
    return column < editable_.size() && editable_[column];
}

void Table::SetEditable(std::size_t column, bool editable) {
    if (column > 0 && column < editable_.size()) editable_[column] = editable;
}

bool Table::SetCell(std::size_t row, std::size_t column, std::string text) {
    // This also refuses column 0 and columns beyond the table, before Put looks at the row.
    if (!IsEditable(column)) return false;
    return Put(row, column, text);
}

bool Table::Put(std::size_t row, std::size_t column, std::string_view text) {
    std::string* cell = CellText(row, column);
    if (!cell) return false;
    // Into the cell's own storage: loading a table writes every cell this way, each emptied before, so
    // the plain append serves it (text cannot lie in an empty cell's storage); assign copes with overlap.
    if (cell->empty())
        cell->append(text);
    else
        cell->assign(text);
    return true;
}

bool Table::PutRow(std::size_t row, std::span<const std::string_view> texts) {
    if (row >= rows_) return false;
    const std::size_t columns = schema_.columns.size();
    std::string* cells = cells_.data() + row * columns;
    // Texts beyond the last data column are dropped, and cells past the last text keep their text.
    for (std::size_t c = 0; c < texts.size() && c < columns; ++c) {
        if (cells[c].empty())
            cells[c].append(texts[c]);
        else
            cells[c].assign(texts[c]);
    }
    return true;
}

std::string Table::CopyRange(CellRange range, LineEnd lineEnd) const {
    std::string out;
    // Bottom and right are cut to the table's edges, and a left of 0 copies the row numbers. Rows
    // 0 to 1 and columns 1 to 2 holding a, b, c and d give "a\tb\r\nc\td\r\n" with CR LF.
    if (rows_ == 0 || range.top > range.bottom || range.left > range.right || range.top >= rows_) return out;
    const std::size_t bottom = std::min(range.bottom, rows_ - 1);
    const std::size_t right = std::min(range.right, ColumnCount() - 1);
    const char* end = lineEnd == LineEnd::CrLf ? "\r\n" : "\n";
    for (std::size_t row = range.top; row <= bottom; ++row) {
        for (std::size_t col = range.left; col <= right; ++col) {
            if (col != range.left) out += '\t';
            AppendTabField(out, Cell(row, col));
        }
        out += end;
    }
    return out;
}

std::size_t Table::PasteRowsBeyondEnd(std::size_t row, std::size_t column, std::string_view text) const {
    // This uses the same guard as PasteAt, so it counts only pastes that PasteAt would take. With
    // 10 rows, 4 lines pasted at row 8 reach row 11, which gives 2.
    if (row >= rows_ || std::max<std::size_t>(column, 1) >= ColumnCount()) return 0;
    const std::size_t end = row + ParseTabText(text).size();
    return end > rows_ ? end - rows_ : 0;
}

std::optional<CellRange> Table::PasteAt(std::size_t row, std::size_t column, std::string_view text) {
    if (row >= rows_) return std::nullopt;
    const std::size_t left = std::max<std::size_t>(column, 1);
    if (left >= ColumnCount()) return std::nullopt;
    std::optional<CellRange> covered;
    const auto lines = ParseTabText(text);
    // Growing first lets the loop below reach every line; otherwise the row bound clips the paste.
    if (growsOnPaste_) Grow(row + lines.size());
    for (std::size_t i = 0; i < lines.size() && row + i < rows_; ++i) {
        for (std::size_t j = 0; j < lines[i].size() && left + j < ColumnCount(); ++j) {
            const std::size_t r = row + i, c = left + j;
            // Read-only cells are skipped, but they can still fall inside the returned range,
            // which only bounds the cells that were set. A paste over columns 1 to 3 with column 2
            // read-only returns columns 1 to 3.
            if (!SetCell(r, c, lines[i][j])) continue;
            if (!covered) {
                covered = CellRange{r, c, r, c};
            } else {
                covered->top = std::min(covered->top, r);
                covered->left = std::min(covered->left, c);
                covered->bottom = std::max(covered->bottom, r);
                covered->right = std::max(covered->right, c);
            }
        }
    }
    return covered;
}

void Table::ClearRange(CellRange range) {
    for (std::size_t row = range.top; row <= range.bottom && row < rows_; ++row) {
        for (std::size_t col = range.left; col <= range.right && col < ColumnCount(); ++col) {
            // IsEditable excludes column 0, and the loop bounds keep row and column inside the
            // table, so CellText never returns null here.
            if (IsEditable(col)) *CellText(row, col) = {};
        }
    }
}

std::optional<CellError> Table::FirstError() const {
    const std::size_t n = schema_.columns.size();
    for (std::size_t row = 0; row < rows_; ++row) {
        for (std::size_t c = 0; c < n; ++c) {
            const CellCheck& check = schema_.columns[c].check;
            if (!check) continue;
            // The check gets the row and the cell's text, and the error names grid column c + 1.
            if (std::optional<std::string> message = check(row, cells_[row * n + c]))
                return CellError{row, c + 1, std::move(*message)};
        }
    }
    return std::nullopt;
}

std::string PasteLeftOutMessage(std::size_t rowsLeftOut, std::size_t rowCount) {
    const std::string count = std::to_string(rowsLeftOut);
    const std::string lead = rowsLeftOut == 1 ? "1 pasted row was" : count + " pasted rows were";
    // Rows are numbered from 0, so the last row is rowCount - 1. For 2 rows left out of a 10-row
    // grid, the message reads "2 pasted rows were left out: the grid has no rows below row 9."
    return lead + " left out: the grid has no rows below row " + std::to_string(rowCount - 1) + ".";
}

} // namespace zantor::grid
