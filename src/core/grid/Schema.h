#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zantor::grid {

// Judges one cell's text; returns the message to show when the text is refused.
using CellCheck = std::function<std::optional<std::string>(std::size_t row, const std::string& text)>;

// One data column of a table: what the grid shows and the XML attribute it is stored in.
struct Column {
    std::string title;
    std::string attribute; // empty: the column is not stored in the file
    bool editable = true;  // the default; a table may change it at run time
    bool required = true;  // reading: a missing attribute stops the read; otherwise it reads as empty
    bool shaded = false;   // drawn apart from the others
    CellCheck check;       // empty: every text passes
};

// A table's columns. Column 0 is always the fixed row-number column; data columns follow from 1.
struct Schema {
    std::string numberTitle;
    std::vector<Column> columns;

    std::size_t ColumnCount() const { return columns.size() + 1; }
    // The data column behind grid column c (c >= 1).
    const Column& DataColumn(std::size_t c) const { return columns[c - 1]; }
};

} // namespace zantor::grid
