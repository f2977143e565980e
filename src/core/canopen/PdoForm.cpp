#include "canopen/PdoForm.h"

#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>
#include <numeric>

namespace zantor {

namespace {

constexpr std::size_t kFlag = static_cast<std::size_t>(PdoForm::Column::EnBypass) - 1;

grid::Schema PdoSchema() {
    grid::Schema schema;
    schema.numberTitle = "N";
    schema.columns = {
        {.title = "cobid", .attribute = "cobid"},
        {.title = "id_dev_orig", .attribute = "id_dev_orig"},
        {.title = "en_bypass", .attribute = "en_bypass"},
        {.title = "posind", .attribute = "posind", .shaded = true},
        {.title = "n_tpdo", .attribute = "n_tpdo", .shaded = true},
    };
    return schema;
}

bool FlagSet(const std::string& cell) {
    return cell == "1";
}

// en_bypass as written: bit 1 set for "PDO From Can0 to Can1", bit 0 the flag.
std::string EnBypass(std::size_t direction, const std::string& cell) {
    return std::to_string((direction == 0 ? 2 : 0) + (FlagSet(cell) ? 1 : 0));
}

// The export writes the worksheet's form, whose direction bit has the opposite sense.
std::string ExportedFlag(std::size_t direction, const std::string& cell) {
    return std::string(direction == 0 ? "0" : "1") + (FlagSet(cell) ? "1" : "0");
}

} // namespace

PdoForm::PdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : workspace_(workspace), prompter_(prompter), chooser_(chooser) {
    for (grid::Table& table : tables_)
        table = grid::Table(PdoSchema());
}

void PdoForm::Append(std::size_t direction, const std::array<std::string, 5>& cells) {
    grid::Table& table = tables_[direction];
    std::size_t& row = filled_[direction];
    // A file or sheet with more entries than the grid has rows keeps them all.
    table.Grow(row + 1);
    for (std::size_t c = 0; c < cells.size(); ++c)
        table.Put(row, c + 1, cells[c]);
    ++row;
}

void PdoForm::Load() {
    for (grid::Table& table : tables_)
        table.Reset(kEntryRows);
    filled_ = {};
    const xml::ReadResult result = xml::ReadFile(workspace_.state.paths.rpdodef, [this](pugi::xml_node root) {
        std::optional<grid::ReadStop> stop =
            grid::ReadRows(root, tables_[0].schema(), [this](const grid::RowRecord& row) {
                if (!row.Complete()) return true;
                const std::int32_t enBypass = IntegerText::Strict(row.values[kFlag]);
                std::array<std::string, 5> cells = {row.values[0], row.values[1], (enBypass & 1) ? "1" : "0",
                                                    row.values[3], row.values[4]};
                Append((enBypass & 2) ? 0 : 1, cells);
                return true;
            });
        if (stop) throw AppError(grid::DescribeStop(*stop, kTableName));
    });
    if (std::string text = xml::ReadMessage(result, {}); !text.empty()) prompter_.Message(text);
}

std::vector<std::size_t> PdoForm::SaveOrder(const std::vector<std::int32_t>& cobids) {
    std::vector<std::size_t> order(cobids.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return cobids[a] != cobids[b] ? cobids[a] < cobids[b] : a > b;
    });
    return order;
}

void PdoForm::Save() {
    const grid::Schema& schema = tables_[0].schema();
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kTableName);
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const grid::Table& table = tables_[d];
        std::vector<std::size_t> rows;
        std::vector<std::int32_t> cobids;
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            if (table.RowIsEmpty(r)) continue;
            const std::string& cobid = table.Row(r)[0];
            std::optional<std::int32_t> value = IntegerText::Parse(cobid);
            if (!value) {
                const std::string where =
                    "The cobid of row " + std::to_string(r) + " of \"" + kPageCaptions[d] + "\"";
                throw AppError(cobid.empty() ? where + " is empty."
                                             : IntegerText::InvalidMessage(cobid) + "\n" + where + ".");
            }
            rows.push_back(r);
            cobids.push_back(*value);
        }
        for (std::size_t i : SaveOrder(cobids)) {
            std::span<const std::string> cells = table.Row(rows[i]);
            std::vector<std::string> values(cells.begin(), cells.end());
            values[kFlag] = EnBypass(d, cells[kFlag]);
            grid::AppendRow(root, schema, values);
        }
    }
    xml::Save(doc, workspace_.state.paths.rpdodef);
}

bool PdoForm::Ok() {
    return RunReported(prompter_, [this] { Save(); });
}

grid::CsvLines PdoForm::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const grid::Table& table = tables_[d];
        std::vector<std::string> titles;
        for (const grid::Column& column : table.schema().columns)
            titles.push_back(column.title);
        titles[kFlag] = ExportedFlag(d, titles[kFlag]);
        lines.push_back(std::move(titles));
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            std::span<const std::string> cells = table.Row(r);
            std::vector<std::string> fields(cells.begin(), cells.end());
            fields[kFlag] = ExportedFlag(d, cells[kFlag]);
            lines.push_back(std::move(fields));
        }
    }
    return lines;
}

void PdoForm::Export() {
    canopen::TableExport(workspace_.state.projectFolder, kTableName, ExportLines());
}

bool PdoForm::Import() {
    return canopen::ImportFromWorkbook(chooser_, prompter_, workspace_.spreadsheetFolder, kTableName, *this);
}

void PdoForm::ClearForImport() {
    for (grid::Table& table : tables_)
        table.ClearAll();
    filled_ = {};
}

void PdoForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t v = canopen::ColumnInteger(record, 3);
    std::array<std::string, 5> cells = {canopen::ColumnText(record, 1), canopen::ColumnText(record, 2),
                                        (v & 1) ? "1" : "0", canopen::ColumnText(record, 4),
                                        canopen::ColumnText(record, 5)};
    Append((v & 2) ? 1 : 0, cells);
}

} // namespace zantor
