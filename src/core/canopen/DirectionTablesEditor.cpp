/*
 * Keeps two grids, one per direction, under one schema, and maps them to and from one export.
 * Loads start with ResetGrids and fill rows through Append, with AppendAfterEntries choosing where
 * appends begin. ExportLines writes each grid's titles and rows with the flag column rewritten by
 * ExportedFlag, and IsExportLine lets an import recognise those same lines, comparing the flag
 * field by value.
 */
#include "canopen/DirectionTablesEditor.h"

#include "text/IntegerText.h"

namespace zantor::canopen {

DirectionTablesEditor::DirectionTablesEditor(Workspace& workspace, Prompter& prompter, Chooser& chooser,
                                             const char* tableName, const char* fileName, grid::Schema schema,
                                             std::size_t entryRows, std::size_t flagColumn)
    : EditorBase(workspace, prompter, chooser, tableName, fileName, 1), flagColumn_(flagColumn),
      entryRows_(entryRows) {
    // Both grids take the same schema, so Titles reads it from grid 0 alone.
    for (grid::Table& table : tables_)
        table = grid::Table(schema);
}

void DirectionTablesEditor::ResetGrids() {
    for (grid::Table& table : tables_)
        table.Reset(entryRows_);
    filled_ = {};
}

void DirectionTablesEditor::Append(std::size_t direction, std::span<const std::string> cells) {
    grid::Table& table = tables_[direction];
    // filled_ holds, per direction, the row the next Append writes; Grow extends the grid when
    // that row is past its end. Data column c goes to grid column c+1, past the number column.
    std::size_t& row = filled_[direction];
    table.Grow(row + 1);
    for (std::size_t c = 0; c < cells.size(); ++c)
        table.Put(row, c + 1, cells[c]);
    ++row;
}

void DirectionTablesEditor::AppendAfterEntries(std::size_t direction) {
    const std::vector<std::size_t> rows = FilledRows(direction);
    // Example: filled rows 0 and 3 make the next Append write row 4, leaving rows 1 and 2 empty;
    // no filled row makes it row 0.
    filled_[direction] = rows.empty() ? 0 : rows.back() + 1;
}

std::vector<std::size_t> DirectionTablesEditor::FilledRows(std::size_t direction) const {
    std::vector<std::size_t> rows;
    for (std::size_t r = 0; r < tables_[direction].RowCount(); ++r)
        if (!tables_[direction].RowIsEmpty(r)) rows.push_back(r);
    return rows;
}

std::size_t DirectionTablesEditor::EntryCount() const {
    return FilledRows(0).size() + FilledRows(1).size();
}

grid::CsvLines DirectionTablesEditor::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const grid::Table& table = tables_[d];
        std::vector<std::string> titles = Titles();
        titles[flagColumn_] = ExportedFlag(d, titles[flagColumn_]);
        lines.push_back(std::move(titles));
        // Every row is written, empty ones too, so an empty row becomes a filler line that
        // IsExportFiller recognises on import.
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            std::span<const std::string> cells = table.Row(r);
            std::vector<std::string> fields(cells.begin(), cells.end());
            fields[flagColumn_] = ExportedFlag(d, cells[flagColumn_]);
            lines.push_back(std::move(fields));
        }
    }
    return lines;
}

bool DirectionTablesEditor::IsExportLine(const workbook::Record& record,
                                         const std::vector<std::string>& cells) const {
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        bool same = true;
        for (std::size_t c = 0; same && c < cells.size(); ++c) {
            const std::string cell = record.Text(SheetColumn(c));
            if (c != flagColumn_) {
                same = cell == cells[c];
                continue;
            }
            // A spreadsheet program takes the flag field for a number: "00" comes back as 0.
            const std::optional<std::int32_t> value = IntegerText::Parse(cell);
            // Both sides must parse: a flag field that is not an integer never matches.
            same = value && value == IntegerText::Parse(ExportedFlag(d, cells[c]));
        }
        if (same) return true;
    }
    return false;
}

std::vector<std::string> DirectionTablesEditor::Titles() const {
    std::vector<std::string> titles;
    for (const grid::Column& column : tables_[0].schema().columns)
        titles.push_back(column.title);
    return titles;
}

bool DirectionTablesEditor::HoldsColumnNames(const workbook::Record& firstRow) {
    // A first row is taken as data only when it is no title line and its flag column holds a
    // value.
    return IsExportLine(firstRow, Titles()) || !ColumnValue(firstRow, SheetColumn(flagColumn_));
}

bool DirectionTablesEditor::IsExportFiller(const workbook::Record& record) const {
    const std::vector<std::string> titles = Titles();
    // The second check is the line an empty grid row exports: empty data fields and the flag as
    // ExportedFlag(d, "").
    return IsExportLine(record, titles) || IsExportLine(record, std::vector<std::string>(titles.size()));
}

void DirectionTablesEditor::ClearForImport() {
    for (grid::Table& table : tables_)
        table.ClearAll();
    filled_ = {};
}

using GridContents = std::array<grid::Table::Contents, DirectionTablesEditor::kDirectionCount>;

std::unique_ptr<EditorState> DirectionTablesEditor::SaveState() const {
    return std::make_unique<StateOf<GridContents>>(
        GridContents{tables_[0].GetContents(), tables_[1].GetContents()});
}

void DirectionTablesEditor::RestoreState(const EditorState& state) {
    // StateValue casts with dynamic_cast to a reference, so a state that SaveState of this class
    // did not make throws std::bad_cast.
    const GridContents& contents = StateValue<GridContents>(state);
    for (std::size_t d = 0; d < kDirectionCount; ++d)
        tables_[d].SetContents(contents[d]);
}

} // namespace zantor::canopen
