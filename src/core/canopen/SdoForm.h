#pragma once

#include "canopen/DirectionTablesEditor.h"
#include "canopen/SdoFile.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zantor {

// "Set SDO Access": the virtual SDO entries of each direction, one grid per direction, stored in
// sdo.xml with the direction in bit 0 of conf and the RW flag in bit 4.
class SdoForm : public canopen::DirectionTablesEditor {
public:
    enum class Column { Number, RW, IndexA, SubindexA, DevIdB, IndexB, SubindexB, NbyteB, Mnemonico, Count };

    static constexpr const char* kTableName = canopen::kSdoRoot;
    static constexpr const char* kFileName = layout::kSdo;
    static constexpr const char* kCaption = "Set SDO Access";
    static constexpr std::size_t kEntryRows = 1500;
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
    // "OK": writes every entry of both grids, each direction sorted by (Index, Subindex). Throws
    // AppError when the file cannot be written.
    bool Save() override;

    void TakeRecord(const workbook::Record& record) override;

private:
    std::string ExportedFlag(std::size_t direction, const std::string& cell) const override;
};

} // namespace zantor
