#include "cobid/CobIdForm.h"

#include "cobid/CobIdCheck.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/Ports.h"
#include "settings/NetworkType.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>

namespace zantor {

namespace {

Direction DirectionOf(std::size_t table) {
    return table == 0 ? Direction::Can0_to_Can1 : Direction::Can1_to_Can0;
}

std::size_t GridColumn(CobIdForm::Column column) {
    return static_cast<std::size_t>(column);
}

} // namespace

const std::array<const char*, CobIdForm::kTableCount> CobIdForm::kTabCaptions = {"Device 0 to Device 1",
                                                                                 "Device 1 to Device 0"};

CobIdForm::CobIdForm(Workspace& workspace, Prompter& prompter) : workspace_(workspace), prompter_(prompter) {
    for (std::size_t t = 0; t < kTableCount; ++t) {
        grid::Schema schema = CobIdSchema();
        for (std::size_t c : {GridColumn(Column::Original), GridColumn(Column::Modified)}) {
            schema.columns[c - 1].check = [this, t](std::size_t row, const std::string& text) {
                return CheckCobId(t, row, text);
            };
        }
        tables_[t] = grid::Table(std::move(schema));
    }
}

bool CobIdForm::MayOpen() {
    if (NetworkTypeFromInt(workspace_.networkType)) return true;
    prompter_.Error(FormatMessage(
        "The project's network type is %s, which is neither 0 (%s) nor 1 (%s), so the COB-ID tables "
        "cannot be shown without losing rows. Choose the network in Set Communication first.",
        {std::to_string(workspace_.networkType), Traits(NetworkType::Can20A).name,
         Traits(NetworkType::Can20B).name}));
    return false;
}

void CobIdForm::FormShow() {
    const std::optional<NetworkType> type = NetworkTypeFromInt(workspace_.networkType);
    compileVisible_ = type == NetworkType::Can20A;
    // Another network type keeps the grids as they were, like the window always did.
    if (type) {
        for (grid::Table& table : tables_)
            table.Reset(Traits(*type).rowsPerTable);
    }
    modifyReadOnly_ = !workspace_.positive;
    for (grid::Table& table : tables_)
        table.SetEditable(GridColumn(Column::Modified), !modifyReadOnly_);
    LoadTables();
}

void CobIdForm::LoadTables() {
    xml::ReadMessages messages;
    messages.notFound.clear();
    const xml::ReadResult result = xml::ReadFile(workspace_.state.paths.cobid, [this](pugi::xml_node root) {
        if (std::string_view(root.name()) != kCobIdRoot)
            throw AppError(std::string("The root element is not ") + kCobIdRoot);
        for (std::size_t t = 0; t < kTableCount; ++t) {
            const char* name = DirectionName(DirectionOf(t));
            pugi::xml_node direction = root.child(name);
            if (!direction) throw AppError(std::string("The element ") + name + " is missing");
            grid::Table& table = tables_[t];
            // Rows beyond the grid are not shown; cells read before a failing attribute stay.
            std::optional<grid::ReadStop> stop =
                grid::ReadRows(direction, table.schema(), [&](const grid::RowRecord& row) {
                    if (row.position >= table.RowCount()) return false;
                    for (std::size_t c = 0; c < row.read; ++c)
                        table.Put(row.position, c + 1, row.values[c]);
                    return true;
                });
            if (stop) throw AppError(grid::DescribeStop(*stop, name));
        }
    });
    // Pressing OK after a silent partial read would overwrite the rest of the file with empty rows.
    if (std::string text = xml::ReadMessage(result, messages); !text.empty()) prompter_.Message(text);
}

std::optional<std::string> CobIdForm::CheckCobId(std::size_t t, std::size_t row,
                                                 const std::string& text) const {
    const std::optional<NetworkType> type = NetworkTypeFromInt(workspace_.networkType);
    if (!type) return std::nullopt;
    return CobIdCellError(DirectionOf(t), row, text, *type);
}

std::optional<CobIdForm::CheckError> CobIdForm::ValidateTables() const {
    for (std::size_t t = 0; t < kTableCount; ++t) {
        if (std::optional<grid::CellError> e = tables_[t].FirstError())
            return CheckError{t, e->row, Column(e->column), std::move(e->message)};
    }
    return std::nullopt;
}

void CobIdForm::SaveTables() const {
    WriteFileAtomic(workspace_.state.paths.cobid, SerializeCobIdTables(tables_[0], tables_[1]));
}

CobIdForm::OkResult CobIdForm::Ok() {
    OkResult result;
    result.refused = ValidateTables();
    if (result.refused) {
        prompter_.Error(result.refused->message);
        return result;
    }
    result.accepted = RunReported(prompter_, [this] { SaveTables(); });
    return result;
}

void CobIdForm::CompileAll() {
    if (!compileVisible_) return;
    if (!prompter_.Confirm(kCompileQuestion)) return;
    grid::Table& table = tables_[currentTab];
    const std::size_t rows = std::min(table.RowCount(), Traits(NetworkType::Can20A).rowsPerTable);
    for (std::size_t n = 0; n < rows; ++n) {
        table.Put(n, GridColumn(Column::Original), std::to_string(n));
        table.Put(n, GridColumn(Column::Modified), std::to_string(n));
    }
}

void CobIdForm::CancelAll() {
    if (!prompter_.Confirm(kCancelQuestion)) return;
    grid::Table& table = tables_[currentTab];
    for (std::size_t n = 0; n < table.RowCount(); ++n) {
        table.Put(n, GridColumn(Column::Original), {});
        table.Put(n, GridColumn(Column::Modified), {});
    }
}

std::string CobIdForm::Cell(std::size_t t, std::size_t row, Column column) const {
    return t < kTableCount ? tables_[t].Cell(row, GridColumn(column)) : std::string();
}

bool CobIdForm::IsEditable(Column column) const {
    return tables_[0].IsEditable(GridColumn(column));
}

bool CobIdForm::SetCell(std::size_t t, std::size_t row, Column column, std::string text) {
    return t < kTableCount && tables_[t].SetCell(row, GridColumn(column), std::move(text));
}

DirectionTable CobIdForm::Grid(std::size_t t) const {
    const grid::Table& table = tables_[t];
    DirectionTable rows(table.RowCount());
    for (std::size_t r = 0; r < rows.size(); ++r) {
        std::span<const std::string> cells = table.Row(r);
        rows[r] = {cells[0], cells[1], cells[2]};
    }
    return rows;
}

} // namespace zantor
