#pragma once

#include "grid/Schema.h"

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::grid {

// Inclusive rectangle of grid cells, columns counted with the number column as 0.
struct CellRange {
    std::size_t top, left, bottom, right;
};

// The first cell a check refused.
struct CellError {
    std::size_t row;
    std::size_t column;
    std::string message;
};

enum class LineEnd { CrLf, Lf };

// Rows of text under a schema, as a grid editor holds them: column 0 shows the row number, the other
// columns hold free text. Nothing is examined while cells are set; checks run on request.
class Table {
public:
    explicit Table(Schema schema = {});

    const Schema& schema() const { return schema_; }
    std::size_t RowCount() const { return rows_; }
    std::size_t ColumnCount() const { return schema_.ColumnCount(); }

    // rows empty rows; every earlier cell is gone.
    void Reset(std::size_t rows);
    // Adds empty rows at the end up to rows; the cells held stay.
    void Grow(std::size_t rows);
    // Drops the rows from rows on; the cells before stay.
    void Shrink(std::size_t rows);

    // Every cell and the row count, as a value an edit can be undone to.
    struct Contents {
        std::size_t rows = 0;
        std::vector<std::string> cells;
        bool operator==(const Contents&) const = default;
    };
    Contents GetContents() const { return {rows_, cells_}; }
    // Puts back contents of this table (same schema); the editable states stay.
    void SetContents(Contents contents);
    // Empties every data cell, keeping the row count.
    void ClearAll();

    // The cell's text; the row number for column 0; empty outside the table.
    std::string Cell(std::size_t row, std::size_t column) const;
    // The data cells of a row, column 1 first.
    std::span<const std::string> Row(std::size_t row) const;
    bool RowIsEmpty(std::size_t row) const;

    bool IsEditable(std::size_t column) const;
    void SetEditable(std::size_t column, bool editable);

    // Sets an editable cell; false, and nothing changed, for a read-only or absent one.
    bool SetCell(std::size_t row, std::size_t column, std::string text);
    // Sets a data cell whatever its editable state (loading, commands); false for an absent one.
    bool Put(std::size_t row, std::size_t column, std::string_view text);
    // Puts the texts into the row's first data cells, as Put does each; false for an absent row.
    bool PutRow(std::size_t row, std::span<const std::string_view> texts);

    // Tab-separated cells of the range, each line ended; cells holding a tab, a line break or a
    // quote are quoted as spreadsheets do. Clipped at the table's edges.
    std::string CopyRange(CellRange range, LineEnd lineEnd) const;
    // Whether a paste adds the rows its text reaches below the last row. A table whose row count is
    // fixed (false, the default) leaves those lines out instead.
    void SetGrowsOnPaste(bool grows) { growsOnPaste_ = grows; }
    bool GrowsOnPaste() const { return growsOnPaste_; }
    // How many lines of the text a paste at the cell puts below the last row: the rows a table that
    // grows on paste adds, the lines one that does not leaves out. 0 where the paste takes nothing.
    std::size_t PasteRowsBeyondEnd(std::size_t row, std::size_t column, std::string_view text) const;
    // Pastes tab-separated text with its top left at the cell, skipping read-only cells; text pasted
    // onto the number column lands beside it. Clipped at the right edge, and at the bottom unless the
    // table grows on paste. Returns the cells covered, nothing when none was.
    std::optional<CellRange> PasteAt(std::size_t row, std::size_t column, std::string_view text);
    // Empties the editable cells of the range.
    void ClearRange(CellRange range);

    // Runs the column checks row by row, each row's columns left to right; the first refusal.
    std::optional<CellError> FirstError() const;

private:
    std::string* CellText(std::size_t row, std::size_t column);

    Schema schema_;
    std::vector<bool> editable_; // by grid column
    std::size_t rows_ = 0;
    std::vector<std::string> cells_; // row-major, data columns only
    bool growsOnPaste_ = false;
};

// What the user is told of a paste whose last lines fell below the last row of a fixed table.
std::string PasteLeftOutMessage(std::size_t rowsLeftOut, std::size_t rowCount);

} // namespace zantor::grid
