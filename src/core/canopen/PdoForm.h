#pragma once

#include "canopen/DirectionTablesEditor.h"
#include "canopen/PdoFile.h"
#include "canopen/StoredPdoFile.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zantor {

// "Define Translate PDO": the PDOs translated in each direction, one grid per direction, stored in
// rpdodef.xml with the direction in bit 1 of en_bypass and the flag in bit 0.
class PdoForm : public canopen::DirectionTablesEditor {
public:
    enum class Column { Number, Cobid, IdDevOrig, EnBypass, Posind, NTpdo, Count };

    static constexpr const char* kTableName = canopen::kPdoRoot;
    static constexpr const char* kFileName = layout::kRpdoDef;
    static constexpr const char* kCaption = "Define Translate PDO";
    static constexpr std::size_t kEntryRows = 10;
    // Direction 0 is the first page, "PDO From Can0 to Can1"; direction 1 the second.
    static constexpr std::array<const char*, kDirectionCount> kPageCaptions = {"PDO From Can0 to Can1",
                                                                               "PDO From Can1 to Can0"};

    PdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    // Each showing: both grids emptied to their entry rows, then filled from rpdodef.xml.
    void Load() override;
    // "OK": writes every entry of both grids, each direction in ascending cobid order. Throws AppError,
    // naming the row, for a cobid that is empty or no integer, and when the file cannot be written;
    // nothing is written then. sdopdo.xml names PDOs by their place in this file, so when the save
    // moves a PDO, its stored entries are renumbered in the same write. A PDO is the grid row that still
    // holds its cobid, else the row its cobid moved to, else its own row whatever is typed over it (an
    // import fills the rows in record order), so twin cobids and a corrected cobid keep their entries;
    // entries of a PDO whose row was emptied are named first, and "No" writes nothing.
    bool Save() override;

    void TakeRecord(const workbook::Record& record) override;
    std::vector<std::size_t> KeyColumns() const override { return {1}; }

private:
    // The PDOs in the order Save writes them, and the grid row of each, per direction.
    struct Written {
        std::vector<canopen::PdoEntry> entries;
        std::array<std::vector<std::size_t>, kDirectionCount> rows;
    };
    Written EntriesInFileOrder() const;
    // The new number of each PDO of rpdodef.xml as it stands, per stored-PDO side.
    canopen::PdoNumbers NewNumbers(const canopen::PdoSides& before, const Written& written) const;
    // sdopdo.xml renumbered for the PDOs about to be written: nothing when it stays as it is, and
    // false in the first member when the user chose to write nothing.
    std::pair<bool, std::optional<std::string>> RenumberStoredEntries(const Written& written) const;
    std::string ExportedFlag(std::size_t direction, const std::string& cell) const override;
};

} // namespace zantor
