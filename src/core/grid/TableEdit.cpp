/*
 * Records a cell range's contents and the table's row count before and after one edit, so Undo and
 * Redo can write either snapshot back; Finish must run after the edit and before either.
 */
#include "grid/TableEdit.h"

#include <algorithm>

namespace zantor::grid {

// Column 0 is never captured: a left of 0 becomes 1, so a range of columns 0 to 3 notes only
// columns 1 to 3.
TableEdit::TableEdit(const Table& table, CellRange range)
    : range_{range.top, std::max<std::size_t>(range.left, 1), range.bottom, range.right},
      rowsBefore_(table.RowCount()) {
    before_ = Cells(table);
}

bool TableEdit::Finish(const Table& table) {
    rowsAfter_ = table.RowCount();
    // For example, with 10 rows before, a bottom of 9 and 14 rows after, the bottom becomes 13.
    if (rowsAfter_ > rowsBefore_ && rowsAfter_ - 1 > range_.bottom) {
        // The rows a paste added lie below the range noted before it; empty before, as rows not there.
        range_.bottom = rowsAfter_ - 1;
        before_.resize((range_.bottom - range_.top + 1) * (range_.right - range_.left + 1));
    }
    after_ = Cells(table);
    return ChangesRows() || before_ != after_;
}

std::vector<std::string> TableEdit::Cells(const Table& table) const {
    std::vector<std::string> cells;
    if (range_.left > range_.right) return cells;
    cells.reserve((range_.bottom - range_.top + 1) * (range_.right - range_.left + 1));
    for (std::size_t r = range_.top; r <= range_.bottom; ++r)
        for (std::size_t c = range_.left; c <= range_.right; ++c)
            cells.push_back(table.Cell(r, c));
    return cells;
}

void TableEdit::Put(Table& table, const std::vector<std::string>& cells, std::size_t rows) const {
    // Grow first so that every row written to exists, then Shrink afterwards so the table ends at
    // the noted row count.
    table.Grow(rows);
    std::size_t i = 0;
    for (std::size_t r = range_.top; r <= range_.bottom; ++r)
        for (std::size_t c = range_.left; c <= range_.right; ++c, ++i)
            if (i < cells.size()) table.Put(r, c, cells[i]);
    table.Shrink(rows);
}

void TableEdit::Undo(Table& table) const {
    Put(table, before_, rowsBefore_);
}

void TableEdit::Redo(Table& table) const {
    Put(table, after_, rowsAfter_);
}

} // namespace zantor::grid
