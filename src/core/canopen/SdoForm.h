#pragma once

#include "canopen/DirectionTablesEditor.h"
#include "canopen/EdsFile.h"
#include "canopen/SdoFile.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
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

    // "Import EDS...": one entry per variable of a device's data sheet.
    struct EdsImport {
        std::size_t direction = 0;
        std::optional<int> nodeId;    // the DCF's own when not given
        std::int32_t indexOffset = 0; // added to the device's index to give the virtual one
    };
    struct EdsImportResult {
        std::size_t taken = 0;
        std::vector<std::string> leftOut; // one line each: the object and why
    };
    // Adds the entries after those in the direction's grid; an entry whose virtual index and sub-index
    // the grid holds already, or that lies beyond 0 to 0xFFFF, is left out, as are the objects the
    // sheet gives no fixed size. Throws AppError, changing nothing, when there is no node id from 1 to
    // 127.
    EdsImportResult ImportEds(const canopen::EdsDevice& device, const EdsImport& how);

    // The fields of the "Import EDS" dialog as typed.
    struct EdsChoice {
        std::string nodeId; // empty: the DCF's own
        std::string indexOffset = "0";
        bool communicationArea = false;
    };
    // Why a field does not read; nothing when both do.
    static std::optional<std::string> EdsChoiceProblem(const EdsChoice& choice);
    // Why a typed index offset is not one: not a number, or beyond what a 16-bit index can move by.
    static std::optional<std::string> IndexOffsetProblem(const std::string& text);
    // "Import EDS..." once the dialog is confirmed: asks for the file, adds its entries to the direction's
    // grid and tells the user what was left out. False when the user cancelled or the file was refused
    // (the grid is unchanged).
    bool ImportEdsFile(std::size_t direction, const EdsChoice& choice);
    // The message after an import; empty when every object was taken. At most maxLines objects are named.
    static std::string EdsImportMessage(const EdsImportResult& result, std::size_t maxLines);
    // "3 entries were added", "1 entry was added".
    static std::string EdsAddedText(std::size_t taken);

private:
    std::string ExportedFlag(std::size_t direction, const std::string& cell) const override;
};

} // namespace zantor
