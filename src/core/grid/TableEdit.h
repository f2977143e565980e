#pragma once

#include "grid/Table.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zantor::grid {

// One edit of a range of a table (a cell typed, a paste, a fill, an import), kept as the range's cells
// before and after it and the row counts around it, so undo and redo put back exactly what was there.
class TableEdit {
public:
    // Notes the range's cells before the edit; the number column is no data and is left out.
    TableEdit(const Table& table, CellRange range);
    // Notes the cells after the edit, the range grown to the rows the edit added; false when it
    // changed nothing.
    bool Finish(const Table& table);

    void Undo(Table& table) const;
    void Redo(Table& table) const;

    const CellRange& range() const { return range_; }
    // True when undo or redo changes the table's row count.
    bool ChangesRows() const { return rowsBefore_ != rowsAfter_; }

private:
    std::vector<std::string> Cells(const Table& table) const;
    void Put(Table& table, const std::vector<std::string>& cells, std::size_t rows) const;

    CellRange range_;
    std::size_t rowsBefore_;
    std::size_t rowsAfter_ = 0;
    std::vector<std::string> before_;
    std::vector<std::string> after_;
};

} // namespace zantor::grid
