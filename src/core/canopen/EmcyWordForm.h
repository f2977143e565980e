#pragma once

#include "canopen/EditorBase.h"
#include "canopen/EmcyWordFile.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantor {

class Chooser;
class Prompter;
class Workspace;

// "Define EMCY Word": the EMCY words of each bus side, each shown as a tree of a word node with its
// 16 bit nodes, stored in emcyword.xml.
class EmcyWordForm : public canopen::EditorBase {
public:
    static constexpr const char* kTableName = canopen::kEmcyWordRoot;
    static constexpr const char* kFileName = layout::kEmcyWord;
    static constexpr const char* kCaption = "Define EMCY Word";
    static constexpr const char* kIndexNotValid = "Index Not Valid";
    static constexpr std::size_t kListCount = canopen::kEmcyWordLists;
    static constexpr std::size_t kNodesPerWord = 1 + TClWEmcy::kBitCount;
    static constexpr std::array<const char*, kListCount> kPageCaptions = {"Can0", "Can1"};
    static constexpr const char* kWordCaption = "Word n°  Emcy Define";
    static constexpr const char* kBitCaption = "Mask BIT n°  Define";

    // The seven edit fields of a page.
    enum Field { Index, Subindex, Devid, MaskByte1, MaskByte2, EmcyByte1, EmcyByte2, FieldCount };
    static constexpr std::array<std::array<const char*, FieldCount>, kListCount> kFieldCaptions = {{
        {"Index SDO BUS 1", "Subindex SDO BUS 1", "ID EMCY BUS 0", "Mask Byte 1", "Mask byte 2",
         "Emcy byte 1", "Emcy Byte 2"},
        {"Index SDO BUS 0", "Subindex SDO BUS 0", "ID EMCY BUS 1", "Mask Byte 1", "Mask Byte 2",
         "Emcy byte 1", "Emcy Byte 2"},
    }};

    // What a page's controls hold.
    struct Page {
        std::vector<TClWEmcy> words;
        // The number in each word node's label ("W" + number), in list order; never stored.
        std::vector<std::string> labels;
        std::optional<std::size_t> selectedNode; // absolute index of the selected tree node
        std::array<std::string, FieldCount> fields;
    };

    EmcyWordForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    Page& page(std::size_t list) { return pages_[list]; }
    const Page& page(std::size_t list) const { return pages_[list]; }

    // The captions of the word group and of the bit group, the same on both pages.
    std::string wordGroupCaption = kWordCaption;
    std::string bitGroupCaption = kBitCaption;

    // Both lists and trees emptied, no node selected, every field emptied; the captions stay.
    void ClearAll();
    // Each showing: ClearAll, then emcyword.xml. No node is selected. Words of neither list are
    // passed over and named in a message.
    void Load() override;
    // "OK": both lists, each ascending by devid, then index_addrm, then subindex,
    // taken as integers, the later of equal words first. Throws AppError for a key that is no integer,
    // and when the file cannot be written; the file is not touched then.
    bool Save() override;
    std::size_t EntryCount() const override;
    std::unique_ptr<canopen::EditorState> SaveState() const override;
    void RestoreState(const canopen::EditorState& state) override;
    grid::CsvLines ExportLines() const override;

    void BeginImport() override;
    void ClearForImport() override;
    void PrepareImport() override { exportOrder_ = false; }
    // Row 1 holds column names when column 4 holds no integer. A sheet without them is the export's, whose
    // columns 3 and 4 hold devid and the list (the export writes 0 there for words of either list); a
    // sheet with them has the list in column 3 and devid in column 4.
    bool HoldsColumnNames(const workbook::Record& firstRow) override;
    void TakeRecord(const workbook::Record& record) override;
    std::vector<std::size_t> KeyColumns() const override;

    // What "Import" tells of the sheet rows the last import passed over, their list being neither 0
    // nor 1, and of words it put into Can0 that were in Can1 before; empty when there were none.
    std::string SkippedRecordsMessage() const override;

    // The label of a tree node: "W" + number for a word node, "Bit" + n for the node of bit n.
    std::string NodeLabel(std::size_t list, std::size_t node) const;
    std::size_t NodeCount(std::size_t list) const { return pages_[list].words.size() * kNodesPerWord; }
    // The number for the next word node: one past the last word node's, "0" in an empty tree.
    std::string NextWordNumber(std::size_t list) const;

    // The selected node of a tree changed; a node shows itself, an empty selection changes nothing.
    void SelectNode(std::size_t list, std::optional<std::size_t> node);
    // The captions and the page's fields show a node. A bit never defined (empty poscomp) shows empty
    // Emcy byte fields; a poscomp that is no integer is reported and shows them empty too.
    void ShowSelection(std::size_t node, std::size_t list);

    // Refuses an empty key, or the key of another word of the list, with "Index Not Valid". With a
    // position, the word there (the one being modified) is not compared.
    bool ValidateWord(std::size_t list, const std::string& index, const std::string& subindex,
                      const std::string& devid, std::optional<std::size_t> position);
    // "New": appends a word with the page's key and empty bits. False when refused.
    bool New(std::size_t list);
    // "Modify": the selected word's key, or the selected bit's definition, from the page's fields; both
    // Emcy byte fields empty leave the bit's poscomp empty.
    void Modify(std::size_t list);
    void ModifySelected(std::size_t node, std::size_t list);
    // "Delete": removes the selected word; does nothing unless a word node is selected.
    bool Delete(std::size_t list);

    // The order of Save for the (devid, index_addrm, subindex) keys of a list, in list order.
    static std::vector<std::size_t> SaveOrder(const std::vector<std::array<std::int32_t, 3>>& keys);

private:
    void Append(std::size_t list, TClWEmcy word, std::string label);

    std::array<Page, kListCount> pages_;
    // Words of neither list are never saved, so the sheet rows passed over by the last import are told.
    std::vector<std::size_t> skippedRecords_;
    // The sheet of the import under way is in the export's column order.
    bool exportOrder_ = false;
    // The export does not tell the lists apart, so a word of Can1 comes back into Can0 unless the sheet
    // says otherwise: the keys of Can1 before the import, and the sheet rows that moved one into Can0.
    std::set<std::array<std::string, 3>> can1Before_;
    std::vector<std::size_t> movedRecords_;
};

} // namespace zantor
