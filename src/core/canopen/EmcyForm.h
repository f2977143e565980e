#pragma once

#include "canopen/EditorBase.h"
#include "canopen/EmcyFile.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zantor {

class Chooser;
class Prompter;
class Workspace;

// "Set Translate EMCY": the EMCY translation table, one list per source bus, stored in emcydef.xml.
class EmcyForm : public canopen::EditorBase {
public:
    static constexpr const char* kTableName = canopen::kEmcyRoot;
    static constexpr const char* kFileName = layout::kEmcyDef;
    static constexpr const char* kCaption = "Set Translate EMCY";
    static constexpr const char* kIndexNotValid = "Index Not Valid";
    static constexpr std::size_t kListCount = 2;
    static constexpr std::size_t kOptionCount = 9;
    static constexpr std::array<const char*, kListCount> kPageCaptions = {"From CAN 0", "From CAN 1"};
    static constexpr std::array<const char*, TClEmcy::TextCount> kAttributes = canopen::kEmcyAttributes;
    // The caption and the range shown beside each field, in attribute order; the range is not enforced.
    static constexpr std::array<const char*, TClEmcy::TextCount> kFieldCaptions = {"ID_EMCY",
                                                                                   "Mask_error_code",
                                                                                   "MAsk_error_Reg",
                                                                                   "Mask_Manu1",
                                                                                   "Mask_Manu2",
                                                                                   "Mask_Manu3",
                                                                                   "Enabled_mask_error_code",
                                                                                   "Enabled_mask_error_Reg",
                                                                                   "Enabled_Mask_Manu1",
                                                                                   "Enabled_Mask_Manu2",
                                                                                   "Enabled_Mask_Manu3"};
    static constexpr std::array<const char*, TClEmcy::TextCount> kFieldRanges = {
        "(1..127)",   "(0..65535)", "(0..255)",   "(0..65535)", "(0..65535)", "(0..255)",
        "(0..65535)", "(0..255)",   "(0..65535)", "(0..65535)", "(0..255)"};
    // The fields from top to bottom, each mask directly above its enable mask.
    static constexpr std::array<TClEmcy::Text, TClEmcy::TextCount> kScreenOrder = {
        TClEmcy::id_dev,       TClEmcy::mask_eq_ec, TClEmcy::enmask_eq_ec, TClEmcy::mask_eq_er,
        TClEmcy::enmask_eq_er, TClEmcy::mask_eq_m1, TClEmcy::enmask_eq_m1, TClEmcy::mask_eq_m2,
        TClEmcy::enmask_eq_m2, TClEmcy::mask_eq_m3, TClEmcy::enmask_eq_m3};
    static constexpr std::array<const char*, kListCount> kEnableCaptions = {"Enabled_Translate to CAN1",
                                                                            "Enabled_Translate to CAN0"};
    // The "Allias use" group: its three texts, and the options by bypass value, per page.
    static constexpr const char* kBypassGroupCaption = "Allias use";
    static constexpr std::array<std::array<const char*, 3>, kListCount> kBypassTexts = {{
        {"ID CANA EMCY ", "Translate in", "CANB EMCY at:"},
        {"ID CANB EMCY ", "Translate in", "CANA EMCY at:"},
    }};
    static constexpr std::array<const char*, kOptionCount> kOptionCaptions = {"No translate ID CAN0",
                                                                              "Error code byte  HIGH",
                                                                              "Error code byte LOW",
                                                                              "Error Reg",
                                                                              "Manu1 byte HIGH",
                                                                              "Manu1 byte LOW",
                                                                              "Manu2 byte HIGH",
                                                                              "Manu2 byte LOW",
                                                                              "Manu3"};
    static constexpr const char* kNoTranslateCan1 = "No translate ID CAN1";

    // What a page's controls hold.
    struct Page {
        std::vector<TClEmcy> entries;        // the list box shows each entry's id_dev, in this order
        std::optional<std::size_t> selected; // the list box's selected item
        std::array<std::string, TClEmcy::TextCount> fields; // the edit fields, in attribute order
        bool enableChecked = false;
        int option = 0; // the selected "Allias use" option, 0 to 8
    };

    EmcyForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    Page& page(std::size_t list) { return pages_[list]; }
    const Page& page(std::size_t list) const { return pages_[list]; }

    // Both lists emptied, every field emptied, both check boxes clear, option 0 on both pages.
    void ClearAll();
    // Each showing: ClearAll, then emcydef.xml; the first entry of each non-empty list is shown.
    void Load() override;
    // "OK": both lists, each ascending by identifier taken as an integer, the later of equal
    // identifiers first. Throws AppError for an identifier that is no integer, and when the file cannot
    // be written; the file is not touched then.
    bool Save() override;
    std::size_t EntryCount() const override;
    std::unique_ptr<canopen::EditorState> SaveState() const override;
    void RestoreState(const canopen::EditorState& state) override;
    grid::CsvLines ExportLines() const override;
    // "Import": replaces both lists by a workbook's "emcydef" sheet; false when the user cancelled.
    bool Import() override;

    void ClearForImport() override;
    void TakeRecord(const workbook::Record& record) override;
    // Row 1 holds column names when its bypass_set column holds no integer; the export has no title line.
    bool HoldsColumnNames(const workbook::Record& firstRow) override;
    std::vector<std::size_t> KeyColumns() const override { return {1}; }
    // After a load or an import: the first entry of each non-empty list is selected and shown.
    void SelectFirstEntries();

    // An entry chosen in the list box: the page's fields show it.
    void Select(std::size_t list, std::size_t index);
    enum class Mode { New, Modify };
    // Refuses an empty identifier, or one that another item of the list carries, with "Index Not Valid".
    bool ValidateId(std::size_t list, const std::string& typed, Mode mode);
    // "New EMCY": appends the page's fields as a new entry and selects it. False when refused.
    bool New(std::size_t list);
    // "Modify": replaces the selected entry by the page's fields. False when nothing changed.
    bool Modify(std::size_t list);
    // "Delete EMCY": removes the selected entry; no item is selected afterwards.
    bool Delete(std::size_t list);

    // The order of Save for the identifiers of a list, in list order.
    static std::vector<std::size_t> SaveOrder(const std::vector<std::int32_t>& identifiers);

private:
    TClEmcy EntryFromFields(const Page& page) const;

    std::array<Page, kListCount> pages_;
    bool importCleared_ = false; // the running import got as far as clearing the lists
};

} // namespace zantor
