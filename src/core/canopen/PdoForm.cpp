#include "canopen/PdoForm.h"

#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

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

} // namespace

PdoForm::PdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : DirectionTablesEditor(workspace, prompter, chooser, PdoSchema(), kEntryRows, kFlag) {}

// The export writes the worksheet's form, whose direction bit has the opposite sense.
std::string PdoForm::ExportedFlag(std::size_t direction, const std::string& cell) const {
    return std::string(direction == 0 ? "0" : "1") + (FlagSet(cell) ? "1" : "0");
}

void PdoForm::Load() {
    LoadFile(workspace_.state.paths.rpdodef, {}, [this](const grid::RowRecord& row) {
        if (!row.Complete()) return;
        const std::int32_t enBypass = IntegerText::Strict(row.values[kFlag]);
        std::vector<std::string> cells = row.values;
        cells[kFlag] = (enBypass & 1) ? "1" : "0";
        Append((enBypass & 2) ? 0 : 1, cells);
    });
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
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kTableName);
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const std::vector<std::size_t> rows = FilledRows(d);
        std::vector<std::int32_t> cobids;
        for (std::size_t r : rows) {
            const std::string& cobid = table(d).Row(r)[0];
            std::optional<std::int32_t> value = IntegerText::Parse(cobid);
            if (!value) {
                const std::string where =
                    "The cobid of row " + std::to_string(r) + " of \"" + kPageCaptions[d] + "\"";
                throw AppError(cobid.empty() ? where + " is empty."
                                             : IntegerText::InvalidMessage(cobid) + "\n" + where + ".");
            }
            cobids.push_back(*value);
        }
        for (std::size_t i : SaveOrder(cobids)) {
            std::span<const std::string> cells = table(d).Row(rows[i]);
            std::vector<std::string> values(cells.begin(), cells.end());
            values[kFlag] = EnBypass(d, cells[kFlag]);
            grid::AppendRow(root, table(d).schema(), values);
        }
    }
    // Written only once every cobid passed, so a refused save leaves the file as it was.
    xml::Save(doc, workspace_.state.paths.rpdodef);
}

void PdoForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t v = canopen::ColumnInteger(record, 3);
    const std::vector<std::string> cells = {canopen::ColumnText(record, 1), canopen::ColumnText(record, 2),
                                            (v & 1) ? "1" : "0", canopen::ColumnText(record, 4),
                                            canopen::ColumnText(record, 5)};
    Append((v & 2) ? 1 : 0, cells);
}

} // namespace zantor
