#pragma once

#include "cobid/CobIdFile.h"
#include "grid/Table.h"
#include "workspace/FileStamp.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

class Chooser;
class Prompter;
class Workspace;

// The behaviour of the "Set CobID Access" window: its two grids, their checks, load and save.
class CobIdForm {
public:
    enum class Column { Number, Original, Modified, Description, Count };
    static constexpr std::size_t kColumnCount = static_cast<std::size_t>(Column::Count);
    static constexpr std::size_t kTableCount = 2;

    static constexpr const char* kCaption = "Set CobID Access";
    static constexpr const char* kCompileQuestion = "Are you sure to cancel all the CobID just write?";
    static constexpr const char* kCancelQuestion = "Are you sure to cancel all the CobID?";

    // Tab captions, indexed by table (0 = Can0_to_Can1, 1 = Can1_to_Can0).
    static const std::array<const char*, kTableCount> kTabCaptions;

    // The first refused cell of the check.
    struct CheckError {
        std::size_t table; // 0 = Can0_to_Can1, 1 = Can1_to_Can0
        std::size_t row;   // table row, as shown in "N°"
        Column column;
        std::string message;
    };

    // What "OK" led to: the window closes only when accepted.
    struct OkResult {
        bool accepted = false;
        std::optional<CheckError> refused; // set when the check refused a cell
    };

    static constexpr const char* kCsvFilter = "CSV files (*.csv)";

    CobIdForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    // Before the window opens: under a network type other than CAN 2.0A or 2.0B the grids could not
    // hold the file's rows and "OK" would write the tables empty, so the user is sent to
    // "Set Communication" instead. False after telling the user.
    bool MayOpen();

    // Each showing: grids sized and emptied after the network type, "Modify CobID" editable only
    // with the positive-implementation flag, then the file is loaded.
    void FormShow();

    // Fills both grids from the file. A missing file leaves them empty; an unreadable one shows
    // "Error in reading file XML" with where it stopped, and keeps what was read before the failure.
    // Rows beyond the grid that hold something are named in a message, since "OK" leaves them out.
    void LoadTables();

    // The first cell out of range for the network type, or nothing when all pass. Shows nothing.
    std::optional<CheckError> ValidateTables() const;

    // Writes both grids, every row, atomically; throws AppError on failure.
    void SaveTables() const;

    // "OK": refused with a message while no project is open; then the check (its message on refusal),
    // then, when another program changed the file since it was read, a question ("No" keeps the file),
    // then the save (its failure reported).
    OkResult Ok();
    // "Compile All CobID": row numbers into both COB-ID columns of the tab in front, after a Yes.
    void CompileAll();
    // "Cancel All CobID": empties both COB-ID columns of the tab in front, after a Yes.
    void CancelAll();

    // The tooltip of a grid cell (grid column, the number column 0): under CAN 2.0A, the CANopen role of
    // the identifier an "Original CobID" or "Modify CobID" cell holds; empty otherwise.
    std::string CellToolTip(std::size_t t, std::size_t row, std::size_t column) const;

    // The table as comma-separated text: a header line, then every row holding anything, in order.
    std::string ExportCsv(std::size_t t) const;
    // Replaces the table by the rows of such text, put in order from the first row: original, modified
    // and description, separated by commas or semicolons, as the text shows. A first line naming its
    // columns (original, Original CobID, Orig_CobID, modified, replacement, ...) is no row. Every COB-ID
    // must pass the editor's range check and the rows must fit the grid; else nothing changes and
    // AppError names the first bad line. Returns what the user should know of an import that was
    // made: modified COB-IDs taken while the column is read-only.
    std::vector<std::string> ImportCsv(std::size_t t, std::string_view text);
    // "Export CSV..." and "Import CSV..." of the tab in front: the file is chosen, then written or read;
    // a failure is reported, so are the import's warnings. False when cancelled or refused.
    bool ExportCsvFile();
    bool ImportCsvFile();

    // "Fill range...": originals from..to (in that order), replacements counting up from
    // replacementFrom or, when it is empty, none (the original goes through unchanged), and one
    // description, into consecutive rows of a table from a row.
    struct FillSpec {
        std::string from, to, replacementFrom, description;
    };
    // Fills the rows, or changes nothing and returns why: a value that is no COB-ID of the network,
    // a range running past the last row, or a row in the way that holds something.
    std::optional<std::string> FillRange(std::size_t t, std::size_t row, const FillSpec& fill);

    grid::Table& table(std::size_t t) { return tables_[t]; }
    const grid::Table& table(std::size_t t) const { return tables_[t]; }

    std::size_t RowCount(std::size_t t) const { return tables_[t].RowCount(); }
    std::string Cell(std::size_t t, std::size_t row, Column column) const;
    bool IsEditable(Column column) const;
    // Sets an editable cell; false (and nothing changed) for a read-only one.
    bool SetCell(std::size_t t, std::size_t row, Column column, std::string text);
    // The rows of one grid as the file holds them.
    DirectionTable Grid(std::size_t t) const;

    const Workspace& workspace() const { return workspace_; }

    std::size_t currentTab = 0;
    bool modifyReadOnly() const { return modifyReadOnly_; }
    bool compileVisible() const { return compileVisible_; }

private:
    std::optional<std::string> CheckCobId(std::size_t t, std::size_t row, const std::string& text) const;

    // The range the network's identifiers take, as the messages write it.
    std::string RangeText() const;

    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
    std::array<grid::Table, kTableCount> tables_;
    bool modifyReadOnly_ = false;
    bool compileVisible_ = false;
    ChangeGuard changes_;
};

} // namespace zantor
