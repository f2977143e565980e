/*
 * Backs the COB-ID window with two grid tables, index 0 for Can0_to_Can1 and 1 for Can1_to_Can0,
 * whose COB-ID columns run a range check tied to the workspace's current network type. FormShow
 * sizes and empties the grids, sets whether the modified column may be edited and then calls
 * LoadTables, which records the file's state in changes_ before reading it. Ok validates, asks
 * before overwriting a file changed since that read, and saves under a project lock. CSV export
 * and import, range fill and the bulk actions work on one table, the currentTab one for the menu
 * actions, and ImportCsv checks every line before changing any cell.
 */
#include "cobid/CobIdForm.h"

#include "cobid/CanopenRole.h"

#include "cobid/CobIdCheck.h"
#include "grid/Csv.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "text/IntegerText.h"
#include "text/TextEncoding.h"
#include "workspace/NetworkType.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace zantor {

namespace {

// Any index other than 0 maps to Can1_to_Can0, so callers must keep the index below kTableCount.
Direction DirectionOf(std::size_t table) {
    return table == 0 ? Direction::Can0_to_Can1 : Direction::Can1_to_Can0;
}

// The enum's value is the grid column: Number is 0, so Original is 1, Modified 2 and Description
// 3.
std::size_t GridColumn(CobIdForm::Column column) {
    return static_cast<std::size_t>(column);
}

} // namespace

const std::array<const char*, CobIdForm::kTableCount> CobIdForm::kTabCaptions = {"Device 0 to Device 1",
                                                                                 "Device 1 to Device 0"};

CobIdForm::CobIdForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : workspace_(workspace), prompter_(prompter), chooser_(chooser) {
    for (std::size_t t = 0; t < kTableCount; ++t) {
        grid::Schema schema = CobIdSchema();
        // Only the Original and Modified columns get a check; the schema's columns start at
        // Original, one place before the grid's, hence c - 1.
        for (std::size_t c : {GridColumn(Column::Original), GridColumn(Column::Modified)}) {
            // The check captures this and the table index, so it asks the workspace for the
            // network type at each call rather than fixing it when the form is built.
            schema.columns[c - 1].check = [this, t](std::size_t row, const std::string& text) {
                return CheckCobId(t, row, text);
            };
        }
        tables_[t] = grid::Table(std::move(schema));
    }
}

bool CobIdForm::MayOpen() {
    // Network() is empty for a network type other than CAN 2.0A or 2.0B; the window is then
    // refused with the stored number and the two valid names.
    if (workspace_.Network()) return true;
    prompter_.Error(FormatText(
        "The project's network type is %s, which is neither 0 (%s) nor 1 (%s), so the COB-ID tables "
        "cannot be shown without losing rows. Choose the network in Set Communication first.",
        {std::to_string(workspace_.NetworkTypeValue()), Traits(NetworkType::Can20A).name,
         Traits(NetworkType::Can20B).name}));
    return false;
}

void CobIdForm::FormShow() {
    const std::optional<NetworkType> type = workspace_.Network();
    // Compile All is offered only under CAN 2.0A; CompileAll returns at once otherwise.
    compileVisible_ = type == NetworkType::Can20A;
    // Another network type keeps the grids as they were, like the window always did.
    if (type) {
        // The reset comes before LoadTables so the rows read from the file land in emptied grids
        // of the network's size.
        for (grid::Table& table : tables_)
            table.Reset(Traits(*type).rowsPerTable);
    }
    // Modified becomes read-only in both tables when the positive-implementation flag is off;
    // IsEditable reads table 0 as standing for both.
    modifyReadOnly_ = !workspace_.Positive();
    for (grid::Table& table : tables_)
        table.SetEditable(GridColumn(Column::Modified), !modifyReadOnly_);
    LoadTables();
}

void CobIdForm::LoadTables() {
    // The file's state is taken before its content is read, so the later change check compares
    // against what the grids were filled from.
    changes_.Read(workspace_.Files().cobid());
    xml::ReadMessages messages;
    // The not-found text is emptied; an empty message text is not shown after the read.
    messages.notFound.clear();
    // Per table, the rows (from 1) beyond the grid that hold something.
    std::array<std::vector<std::size_t>, kTableCount> hidden;
    // A throw inside this callback ends the read of the whole file, so a failure in the first
    // direction leaves the second table unread.
    const xml::ReadResult result = xml::ReadFile(workspace_.Files().cobid(), [&](xml::Node root) {
        if (root.name() != kCobIdRoot) throw AppError(std::string("The root element is not ") + kCobIdRoot);
        for (std::size_t t = 0; t < kTableCount; ++t) {
            const char* name = DirectionName(DirectionOf(t));
            const xml::Node direction = root.Child(name);
            if (!direction) throw AppError(std::string("The element ") + name + " is missing");
            grid::Table& table = tables_[t];
            // Rows beyond the grid are not shown; cells read before a failing attribute stay.
            std::optional<grid::ReadStop> stop =
                grid::ReadRows(direction, table.schema(), [&](const grid::RowRecord& row) {
                    // Positions count from 0; a file row at position RowCount() is the first past
                    // the grid and is listed as RowCount() + 1, counting from 1.
                    if (row.position >= table.RowCount()) {
                        // Such a row's faults were never looked at; only whether it holds something.
                        if (!row.Complete()) return false;
                        if (std::any_of(row.values.begin(), row.values.end(),
                                        [](std::string_view v) { return !v.empty(); }))
                            hidden[t].push_back(row.position + 1);
                        return true;
                    }
                    // Cells past row.read are not put, so they keep what the grid held before.
                    table.PutRow(row.position, std::span(row.values).first(row.read));
                    return true;
                });
            // DescribeStop is given the direction's name so the message says which table failed.
            if (stop) throw AppError(grid::DescribeStop(*stop, name));
        }
    });
    // Pressing OK after a silent partial read would overwrite the rest of the file with empty rows.
    if (std::string text = xml::ReadMessage(result, messages); !text.empty()) prompter_.Message(text);
    // So would OK after a read of more rows than the grid shows, as a table written under CAN 2.0A
    // holds when shown under CAN 2.0B.
    for (std::size_t t = 0; t < kTableCount; ++t) {
        if (hidden[t].empty()) continue;
        // Example: with 13 hidden rows the message names the first ten and ends "and 3 more".
        constexpr std::size_t kListed = 10;
        std::string text = std::string(DirectionName(DirectionOf(t))) + " of " +
                           workspace_.Files().cobid().filename().string() + " holds more rows than the " +
                           std::to_string(tables_[t].RowCount()) + " the table shows; \"OK\" will leave out";
        for (std::size_t i = 0; i < hidden[t].size() && i < kListed; ++i)
            text += (i ? ", row " : " row ") + std::to_string(hidden[t][i]);
        if (hidden[t].size() > kListed)
            text += " and " + std::to_string(hidden[t].size() - kListed) + " more";
        prompter_.Message(text + ".");
    }
}

std::optional<std::string> CobIdForm::CheckCobId(std::size_t t, std::size_t row,
                                                 const std::string& text) const {
    const std::optional<NetworkType> type = workspace_.Network();
    // Without a known network type no cell is refused; MayOpen keeps the window closed in that
    // case.
    if (!type) return std::nullopt;
    return CobIdCellError(DirectionOf(t), row, text, *type);
}

std::optional<CobIdForm::CheckError> CobIdForm::ValidateTables() const {
    for (std::size_t t = 0; t < kTableCount; ++t) {
        // Table 0 is checked before table 1 and only the first refused cell is returned; its grid
        // column number converts straight to Column.
        if (std::optional<grid::CellError> e = tables_[t].FirstError())
            return CheckError{t, e->row, Column(e->column), std::move(e->message)};
    }
    return std::nullopt;
}

void CobIdForm::SaveTables() const {
    // The lock lives until SaveTables returns, covering both the change check and the write.
    const ProjectLock lock(workspace_.ProjectFolder());
    changes_.CheckBeforeWrite(workspace_.Files().cobid());
    WriteFileAtomic(workspace_.Files().cobid(), SerializeCobIdTables(tables_[0], tables_[1]));
}

CobIdForm::OkResult CobIdForm::Ok() {
    OkResult result;
    // Each early return leaves accepted false, so the window stays open.
    if (!RunReported(prompter_, [this] { workspace_.RequireProject(); })) return result;
    result.refused = ValidateTables();
    if (result.refused) {
        prompter_.Error(result.refused->message);
        return result;
    }
    // A "No" about the changed file returns here with nothing refused and nothing saved.
    if (!changes_.MayOverwrite(prompter_, workspace_.Files().cobid())) return result;
    result.accepted = RunReported(prompter_, [this] { SaveTables(); });
    // Written is called only after a successful save.
    if (result.accepted) changes_.Written();
    return result;
}

void CobIdForm::CompileAll() {
    if (!compileVisible_) return;
    if (!prompter_.Confirm(kCompileQuestion)) return;
    grid::Table& table = tables_[currentTab];
    // Rows stop at the CAN 2.0A table size even when the grid is larger; row n gets the decimal
    // text of n in both COB-ID columns, so row 5 gets "5" and "5".
    const std::size_t rows = std::min(table.RowCount(), Traits(NetworkType::Can20A).rowsPerTable);
    for (std::size_t n = 0; n < rows; ++n) {
        table.Put(n, GridColumn(Column::Original), std::to_string(n));
        table.Put(n, GridColumn(Column::Modified), std::to_string(n));
    }
}

void CobIdForm::CancelAll() {
    if (!prompter_.Confirm(kCancelQuestion)) return;
    grid::Table& table = tables_[currentTab];
    // Description cells are kept; only the two COB-ID columns of every row are emptied.
    for (std::size_t n = 0; n < table.RowCount(); ++n) {
        table.Put(n, GridColumn(Column::Original), {});
        table.Put(n, GridColumn(Column::Modified), {});
    }
}

std::string CobIdForm::Cell(std::size_t t, std::size_t row, Column column) const {
    // An out-of-range table index yields an empty string instead of indexing past tables_.
    return t < kTableCount ? tables_[t].Cell(row, GridColumn(column)) : std::string();
}

bool CobIdForm::IsEditable(Column column) const {
    return tables_[0].IsEditable(GridColumn(column));
}

bool CobIdForm::SetCell(std::size_t t, std::size_t row, Column column, std::string text) {
    // The && short-circuits, so a bad table index returns false without touching any table.
    return t < kTableCount && tables_[t].SetCell(row, GridColumn(column), std::move(text));
}

std::string CobIdForm::RangeText() const {
    const std::optional<NetworkType> type = workspace_.Network();
    // The digit count follows the identifier width: 8 under CAN 2.0B, 3 otherwise, including when
    // no network type is known, where CAN 2.0A's highest identifier is used.
    const int digits = type == NetworkType::Can20B ? 8 : 3;
    char text[48];
    std::snprintf(text, sizeof text, "0x%0*X to 0x%0*X", digits, 0u, digits,
                  unsigned(Traits(type.value_or(NetworkType::Can20A)).highestId));
    return text;
}

std::string CobIdForm::CellToolTip(std::size_t t, std::size_t row, std::size_t column) const {
    // Tooltips appear only under CAN 2.0A and only on the two COB-ID columns; a cell that does not
    // parse, or an identifier with no CANopen role, gives an empty tooltip.
    if (t >= kTableCount || workspace_.Network() != NetworkType::Can20A) return {};
    if (column != GridColumn(Column::Original) && column != GridColumn(Column::Modified)) return {};
    const std::optional<std::uint32_t> id = ParseCobId(tables_[t].Cell(row, column), NetworkType::Can20A);
    if (!id) return {};
    const std::optional<CanopenRole> role = CanopenRoleOf(*id);
    return role ? "CANopen: " + role->name : std::string();
}

std::string CobIdForm::ExportCsv(std::size_t t) const {
    const grid::Table& table = tables_[t];
    grid::CsvLines lines;
    std::vector<std::string> header;
    // The header comes from the schema titles, which start at Original, so no number column is
    // written.
    for (const grid::Column& column : table.schema().columns)
        header.push_back(column.title);
    lines.push_back(std::move(header));
    for (std::size_t r = 0; r < table.RowCount(); ++r) {
        // Empty rows are skipped, so positions are not kept: rows 0 and 5 export as the first and
        // second data lines, and ImportCsv puts them back into rows 0 and 1.
        if (table.RowIsEmpty(r)) continue;
        std::span<const std::string> cells = table.Row(r);
        lines.emplace_back(cells.begin(), cells.end());
    }
    return grid::SpreadsheetCsvText(lines);
}

namespace {

// A first line that names its columns rather than holding a row: neither COB-ID field reads as an
// integer and one of them speaks of an identifier or its replacement, words no integer text holds.
bool IsHeaderLine(const grid::CsvRecord& record) {
    bool named = false;
    // Only the first two fields are looked at, and any of them that reads as an integer makes the
    // line a row. Example: "Orig_CobID;Mod_CobID;Desc" lowers to text holding "orig", so it is a
    // header, while "abc;def" names nothing and stays a row.
    for (std::size_t c = 0; c < record.fields.size() && c < 2; ++c) {
        if (IntegerText::Parse(record.fields[c])) return false;
        std::string lower = record.fields[c];
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        for (const char* word : {"orig", "mod", "repl", "cob", "id"})
            named = named || lower.find(word) != std::string::npos;
    }
    return named;
}

// "4", "4 and 9", "4, 9 and 12", at most ten of them.
std::string LineList(const std::vector<std::size_t>& lines) {
    constexpr std::size_t kListed = 10;
    const std::size_t shown = std::min(lines.size(), kListed);
    std::string text;
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += i + 1 == lines.size() ? " and " : ", ";
        text += std::to_string(lines[i]);
    }
    if (lines.size() > kListed) text += " and " + std::to_string(lines.size() - kListed) + " more";
    return text;
}

} // namespace

std::vector<std::string> CobIdForm::ImportCsv(std::size_t t, std::string_view text) {
    grid::Table& table = tables_[t];
    // The separator is chosen from the text itself before parsing.
    std::vector<grid::CsvRecord> records = grid::ParseCsv(text, grid::CsvSeparator(text));
    if (!records.empty() && IsHeaderLine(records.front())) records.erase(records.begin());
    // This refusal and the ones in the loop all come before ClearAll, so a refused import leaves
    // the table as it was.
    if (records.size() > table.RowCount())
        throw AppError("The file holds " + std::to_string(records.size()) + " rows; the table has room for " +
                       std::to_string(table.RowCount()) + ". Nothing was imported.");
    const std::size_t columns = table.schema().columns.size();
    const std::size_t modified = GridColumn(Column::Modified) - 1;
    // Lines that set a modified COB-ID the user cannot change in the grid.
    std::vector<std::size_t> readOnly;
    for (const grid::CsvRecord& record : records) {
        const std::string line = "Line " + std::to_string(record.line) + ": ";
        if (record.fields.size() > columns)
            throw AppError(
                line + std::to_string(record.fields.size()) +
                " fields, where a row has original, modified and description. Nothing was imported.");
        for (std::size_t c = 0; c < record.fields.size(); ++c) {
            const std::string& value = record.fields[c];
            // Such a line is still imported; it is only listed for the warning, once per line.
            if (c == modified && !value.empty() && !table.IsEditable(c + 1)) readOnly.push_back(record.line);
            const grid::CellCheck& check = table.schema().columns[c].check;
            // The check gets row 0, not the line's row, and a non-empty result means the value is
            // refused; Description has no check and accepts anything.
            if (check && check(0, value))
                throw AppError(line + "'" + text::ShownInMessage(value) + "' is outside " + RangeText() +
                               ". Nothing was imported.");
        }
    }
    // A line with fewer fields than columns leaves its remaining cells empty after this clear;
    // line r of the records goes to row r.
    table.ClearAll();
    for (std::size_t r = 0; r < records.size(); ++r)
        for (std::size_t c = 0; c < records[r].fields.size(); ++c)
            table.Put(r, c + 1, records[r].fields[c]);

    // The editor keeps such values from the file too, and the image uses them; refusing them would make
    // a table the editor exported impossible to import back.
    std::vector<std::string> warnings;
    if (!readOnly.empty())
        warnings.push_back((readOnly.size() == 1 ? "Line " : "Lines ") + LineList(readOnly) +
                           (readOnly.size() == 1 ? " sets" : " set") +
                           " Modify CobID while Positive Implementation is off: imported as the file holds "
                           "it, shown read-only in the editor and used by the device image.");
    return warnings;
}

bool CobIdForm::ExportCsvFile() {
    // The proposed file is named after the direction, in the project folder, such as
    // Can0_to_Can1.csv.
    const std::filesystem::path proposed = std::filesystem::path(workspace_.ProjectFolder()) /
                                           (std::string(DirectionName(DirectionOf(currentTab))) + ".csv");
    std::optional<std::filesystem::path> file = chooser_.SaveFile(kCsvFilter, proposed, "Export CSV");
    if (!file) return false;
    return RunReported(prompter_, [&] { WriteFileAtomic(*file, ExportCsv(currentTab)); });
}

bool CobIdForm::ImportCsvFile() {
    std::optional<std::filesystem::path> file =
        chooser_.OpenFile(kCsvFilter, workspace_.ProjectFolder(), "Import CSV");
    if (!file) return false;
    std::vector<std::string> warnings;
    const bool imported = RunReported(prompter_, [&] {
        try {
            // The file is read under the kMaxTableFileBytes limit before any parsing.
            warnings = ImportCsv(currentTab, ReadFileBytes(*file, kMaxTableFileBytes, "CSV file"));
        } catch (const AppError& e) {
            // Rethrown with the file name as a first line, keeping the cause below it.
            throw AppError("The file \"" + file->string() + "\" was not imported.\n" + e.what());
        }
    });
    // The warnings stay empty when the import failed, so only an import that was made shows them.
    for (const std::string& warning : warnings)
        prompter_.Message(warning);
    return imported;
}

std::optional<std::string> CobIdForm::FillRange(std::size_t t, std::size_t row, const FillSpec& fill) {
    grid::Table& table = tables_[t];
    const std::optional<NetworkType> type = workspace_.Network();
    if (!type) return "The network type is neither CAN 2.0A nor CAN 2.0B.";
    const std::uint32_t highest = Traits(*type).highestId;
    auto value = [&](const std::string& text) { return ParseCobId(text, *type); };
    auto refused = [&](const std::string& text) {
        return "'" + text + "' is no CobID: it must be " + RangeText() + ".";
    };
    const std::optional<std::uint32_t> from = value(fill.from), to = value(fill.to);
    if (!from) return refused(fill.from);
    if (!to) return refused(fill.to);
    // The range must not run downward; to equal to from fills one row.
    if (*to < *from) return "The range must run upwards: '" + fill.to + "' is below '" + fill.from + "'.";
    // Example: from 0x100 to 0x10F gives 16 rows.
    const std::size_t count = std::size_t(*to - *from) + 1;
    std::optional<std::uint32_t> replacement;
    if (!fill.replacementFrom.empty()) {
        // Replacements are refused while Modified is read-only, before the replacement text is
        // parsed.
        if (!table.IsEditable(GridColumn(Column::Modified)))
            return std::string("Modify CobID can be set only with Positive Implementation.");
        replacement = value(fill.replacementFrom);
        // The sum is taken in 64 bits so a replacement near the top of 32 bits cannot wrap; with
        // 16 rows, replacementFrom + 15 must not pass the highest identifier.
        if (!replacement || std::uint64_t(*replacement) + count - 1 > highest)
            return "The replacements from '" + fill.replacementFrom + "' must stay within " + RangeText() +
                   ".";
    }
    // row >= RowCount() is tested first so RowCount() - row cannot underflow.
    if (row >= table.RowCount() || count > table.RowCount() - row)
        return "The " + std::to_string(count) + " CobIDs do not fit from row " + std::to_string(row) +
               ": the last row is " + std::to_string(table.RowCount() - 1) + ".";
    // All target rows are checked before any is written, so a refusal changes nothing.
    for (std::size_t r = row; r < row + count; ++r)
        if (!table.RowIsEmpty(r))
            return "Row " + std::to_string(r) + " holds a CobID already; nothing was filled.";
    // Written in the form the user typed the first value: hexadecimal or decimal.
    auto form = [](const std::string& typed, std::uint32_t v) {
        // Leading spaces and plus signs are skipped before the prefix is looked at.
        const std::size_t start = typed.find_first_not_of(" +");
        const bool hex = start != std::string::npos &&
                         (typed[start] == '$' || typed[start] == 'x' || typed[start] == 'X' ||
                          typed.compare(start, 2, "0x") == 0 || typed.compare(start, 2, "0X") == 0);
        // Example: "$1A0" or "x1A0" writes 0x1A0, 0x1A1 and on, while "416" writes 416, 417 and
        // on.
        if (!hex) return std::to_string(v);
        char text[16];
        std::snprintf(text, sizeof text, "0x%X", unsigned(v));
        return std::string(text);
    };
    for (std::size_t i = 0; i < count; ++i) {
        // Originals follow the form of fill.from and replacements that of replacementFrom, each on
        // its own; the form of fill.to is not used.
        table.Put(row + i, GridColumn(Column::Original), form(fill.from, *from + std::uint32_t(i)));
        if (replacement)
            table.Put(row + i, GridColumn(Column::Modified),
                      form(fill.replacementFrom, *replacement + std::uint32_t(i)));
        // The same description goes to every filled row; without replacements Modified stays
        // empty, which the file reads as the original identifier.
        table.Put(row + i, GridColumn(Column::Description), fill.description);
    }
    return std::nullopt;
}

DirectionTable CobIdForm::Grid(std::size_t t) const {
    const grid::Table& table = tables_[t];
    // Every grid row is returned, empty ones included, so the result has RowCount() entries.
    DirectionTable rows(table.RowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::span<const std::string> cells = table.Row(r);
        // Row(r) yields the cells from Original on: index 0 is the original, 1 the modified and 2
        // the description.
        rows[r] = {cells[0], cells[1], cells[2]};
    }
    return rows;
}

} // namespace zantor
