#pragma once

#include "canopen/EditorBase.h"
#include "grid/Table.h"

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace zantor::canopen {

// A table editor with one grid per direction, both under one schema, whose file holds the entries of
// both directions told apart by a bit of one column, the flag column, which the grid shows as "1"/"0".
class DirectionTablesEditor : public EditorBase {
public:
    static constexpr std::size_t kDirectionCount = 2;

    grid::Table& table(std::size_t direction) { return tables_[direction]; }
    const grid::Table& table(std::size_t direction) const { return tables_[direction]; }

    // The lines of the export: each grid's title row, then its rows, the flag column as ExportedFlag.
    grid::CsvLines ExportLines() const override;

    void ClearForImport() override;
    // Row 1 holds column names when it is one of the export's title lines or its flag column holds no
    // integer.
    bool HoldsColumnNames(const workbook::Record& firstRow) override;
    // The export's title line of each grid, and the line it writes for an empty grid row: the flag
    // column's field for an empty cell, every other field empty.
    bool IsExportFiller(const workbook::Record& record) const override;
    // The filled rows of both grids.
    std::size_t EntryCount() const override;
    // The cells of both grids.
    std::unique_ptr<EditorState> SaveState() const override;
    void RestoreState(const EditorState& state) override;

protected:
    DirectionTablesEditor(Workspace& workspace, Prompter& prompter, Chooser& chooser, const char* tableName,
                          const char* fileName, grid::Schema schema, std::size_t entryRows,
                          std::size_t flagColumn);

    // The flag column's field in the export file for a grid cell (or title) of a direction.
    virtual std::string ExportedFlag(std::size_t direction, const std::string& cell) const = 0;

    // The start of every load: both grids emptied to their entry rows.
    void ResetGrids();
    // Puts cells into the next free row of a direction, growing the grid when it is full, so a file or
    // sheet with more entries than rows keeps them all.
    void Append(std::size_t direction, std::span<const std::string> cells);
    // Makes the next Append fill the row after the last one that holds anything, so entries added to
    // what the user sees go after every entry there.
    void AppendAfterEntries(std::size_t direction);
    // Every row that holds anything, wherever it stands, in grid order.
    std::vector<std::size_t> FilledRows(std::size_t direction) const;
    // The sheet column of a data column, counted from 0: the import reads the grid's columns in order.
    static std::size_t SheetColumn(std::size_t column) { return column + 1; }

    std::size_t flagColumn_; // data column, from 0

private:
    // The column titles, the grid's title row without its number column.
    std::vector<std::string> Titles() const;
    // True when the record's fields are those the export writes for the cells of a direction.
    bool IsExportLine(const workbook::Record& record, const std::vector<std::string>& cells) const;

    std::array<grid::Table, kDirectionCount> tables_;
    std::array<std::size_t, kDirectionCount> filled_{};
    std::size_t entryRows_;
};

} // namespace zantor::canopen
