#pragma once

#include "canopen/DirectionTablesEditor.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zantor {

// "Define Translate PDO": the PDOs translated in each direction, one grid per direction, stored in
// rpdodef.xml with the direction in bit 1 of en_bypass and the flag in bit 0.
class PdoForm : public canopen::DirectionTablesEditor {
public:
    enum class Column { Number, Cobid, IdDevOrig, EnBypass, Posind, NTpdo, Count };

    static constexpr const char* kTableName = "rpdodef";
    static constexpr const char* kCaption = "Define Translate PDO";
    static constexpr std::size_t kEntryRows = 10;
    // Direction 0 is grid sga, "PDO From Can0 to Can1"; direction 1 is grid sgb.
    static constexpr std::array<const char*, kDirectionCount> kPageCaptions = {"PDO From Can0 to Can1",
                                                                               "PDO From Can1 to Can0"};

    PdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    const char* TableName() const override { return kTableName; }
    // Each showing: both grids emptied to their entry rows, then filled from rpdodef.xml.
    void Load() override;
    // "OK" and project creation: writes every entry of both grids, each direction in ascending cobid
    // order. Throws AppError, naming the row, for a cobid that is empty or no integer, and when the
    // file cannot be written; nothing is written then.
    void Save() override;

    // The order of Save for the cobid values of a grid's entries, in grid order: ascending by value,
    // equal values with the later row first.
    static std::vector<std::size_t> SaveOrder(const std::vector<std::int32_t>& cobids);

    void TakeRecord(const workbook::Record& record) override;

private:
    std::string ExportedFlag(std::size_t direction, const std::string& cell) const override;
};

} // namespace zantor
