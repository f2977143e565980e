#include "canopen/SdoForm.h"

#include "grid/XmlRows.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <numeric>

namespace zantor {

namespace {

grid::Schema SdoSchema() {
    struct Field {
        const char* title;
        const char* attribute;
    };
    // The five right-hand columns hold the target address and are shaded; mnemonico is optional.
    static constexpr Field kFields[] = {
        {"RW", "conf"},      {"Index", "IndexA"},       {"Subindex", "SubindexA"},
        {"devID", "devIDB"}, {"Index", "IndexB"},       {"Subindex", "SubindexB"},
        {"nbyte", "nbyteB"}, {"mnemonico", "mnemonico"}};
    grid::Schema schema;
    schema.numberTitle = "N";
    for (std::size_t i = 0; i < std::size(kFields); ++i) {
        grid::Column column;
        column.title = kFields[i].title;
        column.attribute = kFields[i].attribute;
        column.shaded = i >= 3;
        column.required = i + 1 < std::size(kFields);
        schema.columns.push_back(std::move(column));
    }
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
    : DirectionTablesEditor(workspace, prompter, chooser, SdoSchema(), kEntryRows, 0) {}

std::string SdoForm::ExportedFlag(std::size_t direction, const std::string& cell) const {
    return Conf(direction, cell);
}

void SdoForm::Load() {
    xml::ReadMessages messages;
    messages.notFound.clear();
    LoadFile(workspace_.state.paths.sdo, messages, [this](const grid::RowRecord& row) {
        if (row.read == 0) return;
        const std::int32_t conf = IntegerText::Strict(row.values[0]);
        std::vector<std::string> cells(row.values.begin(), row.values.begin() + std::ptrdiff_t(row.read));
        cells[0] = RwCell(conf);
        Append(conf & 1, cells);
    });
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
    xml::WriteFile(workspace_.state.paths.sdo, kTableName, [&](pugi::xml_node root) {
        for (std::size_t d = 0; d < kDirectionCount; ++d) {
            const std::vector<std::size_t> rows = FilledRows(d);
            std::vector<std::array<std::string, 2>> keys;
            for (std::size_t r : rows)
                keys.push_back({table(d).Cell(r, 2), table(d).Cell(r, 3)});
            for (std::size_t i : SaveOrder(keys)) {
                std::span<const std::string> cells = table(d).Row(rows[i]);
                std::vector<std::string> values(cells.begin(), cells.end());
                values[flagColumn_] = Conf(d, cells[flagColumn_]);
                grid::AppendRow(root, table(d).schema(), values);
            }
        }
    });
}

void SdoForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t conf = canopen::ColumnInteger(record, 1);
    std::vector<std::string> cells(table(0).schema().columns.size());
    cells[0] = RwCell(conf);
    for (std::size_t c = 1; c < cells.size(); ++c)
        cells[c] = canopen::ColumnText(record, c + 1);
    Append(conf & 1, cells);
}

} // namespace zantor
