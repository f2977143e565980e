#include "canopen/SdoForm.h"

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

grid::Schema SdoSchema() {
    grid::Schema schema;
    schema.numberTitle = "N";
    schema.columns = {
        {.title = "RW", .attribute = "conf"},
        {.title = "Index", .attribute = "IndexA"},
        {.title = "Subindex", .attribute = "SubindexA"},
        {.title = "devID", .attribute = "devIDB", .shaded = true},
        {.title = "Index", .attribute = "IndexB", .shaded = true},
        {.title = "Subindex", .attribute = "SubindexB", .shaded = true},
        {.title = "nbyte", .attribute = "nbyteB", .shaded = true},
        {.title = "mnemonico", .attribute = "mnemonico", .required = false, .shaded = true},
    };
    return schema;
}

// conf as written: bit 0 the direction, bit 4 the RW flag, set only by a cell holding exactly "1".
std::string Conf(std::size_t direction, const std::string& rw) {
    return std::to_string((rw == "1" ? 16 : 0) + int(direction));
}

std::string RwCell(std::int32_t conf) {
    return (conf & 16) ? "1" : "0";
}

// The sort key of an index text: its low 16 bits, 0 for a text that is no integer.
std::uint16_t Key(const std::string& text) {
    return static_cast<std::uint16_t>(IntegerText::WithDefault(text, 0));
}

} // namespace

SdoForm::SdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : workspace_(workspace), prompter_(prompter), chooser_(chooser) {
    for (grid::Table& table : tables_)
        table = grid::Table(SdoSchema());
}

void SdoForm::Append(std::size_t direction, const std::array<std::string, 8>& cells) {
    grid::Table& table = tables_[direction];
    std::size_t& row = filled_[direction];
    // A file or sheet with more entries than the grid has rows keeps them all.
    table.Grow(row + 1);
    for (std::size_t c = 0; c < cells.size(); ++c)
        table.Put(row, c + 1, cells[c]);
    ++row;
}

void SdoForm::Load() {
    for (grid::Table& table : tables_)
        table.Reset(kEntryRows);
    filled_ = {};
    const std::filesystem::path file = workspace_.state.paths.sdo;
    const xml::ReadResult result = xml::ReadFile(file, [this](pugi::xml_node root) {
        std::optional<grid::ReadStop> stop =
            grid::ReadRows(root, tables_[0].schema(), [this](const grid::RowRecord& row) {
                if (row.read == 0) return true;
                const std::int32_t conf = IntegerText::Strict(row.values[0]);
                std::array<std::string, 8> cells;
                cells[0] = RwCell(conf);
                for (std::size_t c = 1; c < row.read; ++c)
                    cells[c] = row.values[c];
                Append(conf & 1, cells);
                return true;
            });
        if (stop) throw AppError(grid::DescribeStop(*stop, kTableName));
    });
    xml::ReadMessages messages;
    messages.notFound.clear();
    if (std::string text = xml::ReadMessage(result, messages); !text.empty()) prompter_.Message(text);
}

std::vector<std::size_t> SdoForm::SaveOrder(const std::vector<std::array<std::string, 2>>& indexAndSubindex) {
    std::vector<std::size_t> order(indexAndSubindex.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::vector<std::pair<std::uint16_t, std::uint16_t>> keys;
    for (const auto& [index, subindex] : indexAndSubindex)
        keys.emplace_back(Key(index), Key(subindex));
    // Stable, so entries with equal keys keep their grid order.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });
    return order;
}

void SdoForm::Save() {
    const grid::Schema& schema = tables_[0].schema();
    xml::WriteFile(workspace_.state.paths.sdo, kTableName, [&](pugi::xml_node root) {
        for (std::size_t d = 0; d < kDirectionCount; ++d) {
            const grid::Table& table = tables_[d];
            // Every row that holds anything is an entry, wherever it stands.
            std::vector<std::size_t> rows;
            std::vector<std::array<std::string, 2>> keys;
            for (std::size_t r = 0; r < table.RowCount(); ++r) {
                if (table.RowIsEmpty(r)) continue;
                rows.push_back(r);
                keys.push_back({table.Cell(r, 2), table.Cell(r, 3)});
            }
            for (std::size_t i : SaveOrder(keys)) {
                std::span<const std::string> cells = table.Row(rows[i]);
                std::vector<std::string> values(cells.begin(), cells.end());
                values[0] = Conf(d, cells[0]);
                grid::AppendRow(root, schema, values);
            }
        }
    });
}

bool SdoForm::Ok() {
    return RunReported(prompter_, [this] { Save(); });
}

grid::CsvLines SdoForm::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const grid::Table& table = tables_[d];
        std::vector<std::string> titles;
        for (const grid::Column& column : table.schema().columns)
            titles.push_back(column.title);
        titles[0] = Conf(d, titles[0]);
        lines.push_back(std::move(titles));
        for (std::size_t r = 0; r < table.RowCount(); ++r) {
            std::span<const std::string> cells = table.Row(r);
            std::vector<std::string> fields(cells.begin(), cells.end());
            fields[0] = Conf(d, cells[0]);
            lines.push_back(std::move(fields));
        }
    }
    return lines;
}

void SdoForm::Export() {
    canopen::TableExport(workspace_.state.projectFolder, kTableName, ExportLines());
}

bool SdoForm::Import() {
    return canopen::ImportFromWorkbook(chooser_, prompter_, workspace_.spreadsheetFolder, kTableName, *this);
}

void SdoForm::ClearForImport() {
    for (grid::Table& table : tables_)
        table.ClearAll();
    filled_ = {};
}

void SdoForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t conf = canopen::ColumnInteger(record, 1);
    std::array<std::string, 8> cells;
    cells[0] = RwCell(conf);
    for (std::size_t c = 1; c < cells.size(); ++c)
        cells[c] = canopen::ColumnText(record, c + 1);
    Append(conf & 1, cells);
}

} // namespace zantor
