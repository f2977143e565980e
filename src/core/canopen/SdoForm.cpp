#include "canopen/SdoForm.h"

#include "canopen/SdoFile.h"
#include "workspace/Workspace.h"

namespace zantor {

namespace {

grid::Schema SdoSchema() {
    // The five right-hand columns hold the target address and are shaded.
    static constexpr const char* kTitles[] = {"RW",    "Index",    "Subindex", "devID",
                                              "Index", "Subindex", "nbyte",    "mnemonico"};
    grid::Schema schema;
    schema.numberTitle = "N";
    for (std::size_t i = 0; i < std::size(kTitles); ++i)
        schema.columns.push_back({.title = kTitles[i], .shaded = i >= 3});
    return schema;
}

// The RW cell: "1" for a set flag; only a cell holding exactly "1" sets it.
std::string RwCell(bool rw) {
    return rw ? "1" : "0";
}

} // namespace

SdoForm::SdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : DirectionTablesEditor(workspace, prompter, chooser, kTableName, kFileName, SdoSchema(), kEntryRows, 0) {
}

std::string SdoForm::ExportedFlag(std::size_t direction, const std::string& cell) const {
    return std::to_string(canopen::kConf.Encode(direction, cell == "1"));
}

void SdoForm::Load() {
    BeginLoad();
    ResetGrids();
    const canopen::TableRows<canopen::SdoEntry> file = canopen::ReadSdoFile(FilePath());
    for (const canopen::SdoEntry& entry : file.rows) {
        std::vector<std::string> cells{RwCell(entry.rw)};
        cells.insert(cells.end(), entry.fields.begin(), entry.fields.end());
        Append(entry.direction, cells);
    }
    xml::ReadMessages messages;
    messages.notFound.clear();
    ShowRead(file.read, messages);
}

bool SdoForm::Save() {
    std::vector<canopen::SdoEntry> entries;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const std::vector<std::size_t> rows = FilledRows(d);
        std::vector<std::array<std::string, 2>> keys;
        for (std::size_t r : rows)
            keys.push_back({table(d).Cell(r, 2), table(d).Cell(r, 3)});
        for (std::size_t i : canopen::SdoFileOrder(keys)) {
            std::span<const std::string> cells = table(d).Row(rows[i]);
            canopen::SdoEntry entry{.direction = d, .rw = cells[0] == "1"};
            std::copy(cells.begin() + 1, cells.end(), entry.fields.begin());
            entries.push_back(std::move(entry));
        }
    }
    canopen::WriteSdoFile(FilePath(), entries);
    return true;
}

void SdoForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t conf = canopen::ColumnInteger(record, 1);
    std::vector<std::string> cells(table(0).schema().columns.size());
    cells[0] = RwCell(canopen::kConf.Flag(conf));
    for (std::size_t c = 1; c < cells.size(); ++c)
        cells[c] = canopen::ColumnText(record, c + 1);
    Append(canopen::kConf.Direction(conf), cells);
}

} // namespace zantor
