#pragma once

#include "canopen/TableTransfer.h"
#include "grid/Table.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

namespace zantor {

class Chooser;
class Prompter;
class Workspace;

// "Set SDO Access": the virtual SDO entries of each direction, one grid per direction, stored in
// sdo.xml with the direction in bit 0 of conf and the RW flag in bit 4.
class SdoForm : public canopen::TableEditor {
public:
    enum class Column { Number, RW, IndexA, SubindexA, DevIdB, IndexB, SubindexB, NbyteB, Mnemonico, Count };

    static constexpr const char* kTableName = "sdo";
    static constexpr const char* kCaption = "Set SDO Access";
    static constexpr std::size_t kEntryRows = 1500;
    static constexpr std::size_t kDirectionCount = 2;
    static constexpr std::array<const char*, kDirectionCount> kPageCaptions = {
        "SDO from CAN 0 request to CAN 1", "SDO from CAN 1 request to CAN 0"};
    // The header bands over the first four columns and over the rest, per page.
    static constexpr std::array<std::array<const char*, 2>, kDirectionCount> kBands = {{
        {"Define virtual index SDO in CAN 0", "Input index address SDO in CAN 1"},
        {"Define virtual index SDO in CAN 1", "Input index address SDO in CAN 0"},
    }};

    SdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    // Each showing: both grids emptied to their entry rows, then filled from sdo.xml.
    void Load() override;
    // "OK" and project creation: writes every entry of both grids, each direction sorted by
    // (Index, Subindex). Throws AppError when the file cannot be written.
    void Save() override;
    // "OK": Save, its failure reported; true when the window may close.
    bool Ok();
    const char* TableName() const override { return kTableName; }
    // "Export": writes sdo.csv into the project folder; throws AppError when it cannot.
    void Export() override;
    // "Import": replaces both grids by a workbook's "sdo" sheet; false when the user cancelled.
    bool Import();

    grid::Table& table(std::size_t direction) { return tables_[direction]; }
    const grid::Table& table(std::size_t direction) const { return tables_[direction]; }

    // The lines of the export, title rows included.
    grid::CsvLines ExportLines() const;

    // The sort of Save: positions of the rows in file order.
    static std::vector<std::size_t>
    SaveOrder(const std::vector<std::array<std::string, 2>>& indexAndSubindex);

    // Import steps.
    void ClearForImport() override;
    void TakeRecord(const workbook::Record& record) override;

    // The page in front; the second one when the window first opens.
    std::size_t currentPage = 1;

private:
    // Puts an entry into the next free row of a direction, growing the grid when it is full.
    void Append(std::size_t direction, const std::array<std::string, 8>& cells);

    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
    std::array<grid::Table, kDirectionCount> tables_;
    std::array<std::size_t, kDirectionCount> filled_{};
};

} // namespace zantor
