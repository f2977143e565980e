#pragma once

#include "canopen/EditorBase.h"
#include "canopen/StoredPdoFile.h"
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

// One stored SDO entry of a PDO; the texts as typed or read.
struct TClSdo {
    std::string index;
    std::string subindex;
    // Msb x 16 + Lsb, each nibble 0 for "none" or 1 to 8 for "B1" to "B8".
    std::string poscomp;

    bool operator==(const TClSdo&) const = default;
};

// One PDO of a side, as rpdodef.xml lists it, with the entries stored for it.
struct TClPdo {
    std::string cobid;
    int number = 0; // 1-based position among the PDOs of its side
    std::vector<TClSdo> sdos;

    bool operator==(const TClPdo&) const = default;
};

// "Define Store PDO": per PDO of rpdodef.xml, the SDO entries its bytes are translated into, stored in
// sdopdo.xml. Side 0 is page "Can0", side 1 page "Can1".
class StoredPdoForm : public canopen::EditorBase {
public:
    static constexpr const char* kTableName = canopen::kStoredPdoRoot;
    static constexpr const char* kFileName = layout::kSdoPdo;
    static constexpr const char* kCaption = "Define Store PDO";
    static constexpr std::size_t kSideCount = canopen::kStoredPdoSides;
    static constexpr std::array<const char*, kSideCount> kPageCaptions = canopen::kStoredPdoSideNames;
    // The items of the four radio groups.
    static constexpr std::array<const char*, 9> kByteItems = {"none", "B1", "B2", "B3", "B4",
                                                              "B5",   "B6", "B7", "B8"};
    static constexpr int kMaxPdoNumber = canopen::kMaxPdoNumber;

    static constexpr const char* kSdoNotFound = "File SDO XML not found";
    static constexpr const char* kSdoReadError = "Error in reading file SDO XML";
    static constexpr const char* kPdoNotFound = "File PDO XML not found";
    static constexpr const char* kPdoReadError = "Error in reading file PDO XML";
    static constexpr const char* kSdoPdoNotFound = "File SDOPDO XML not found";
    static constexpr const char* kSdoPdoReadError = "Error in reading file SDOPDO XML";
    static constexpr const char* kSdoExists = "Index or Subindex Not Valid,Sdo Already Exists";
    static constexpr const char* kNotValid = "Index or Subindex Not Valid";

    // What the controls of one page hold.
    struct Page {
        int pdo = -1;                       // selected PDO of the PDO list, -1 for none
        std::vector<std::string> sdoLabels; // the stored-entry list's items
        int entry = -1;                     // selected item of the stored-entry list, -1 for none
        std::string index;                  // the index edit
        std::string subindex;               // the subindex edit
        int msb = 0;                        // high-byte group: 0 "none", 1 to 8 "B1" to "B8"
        int lsb = 0;                        // low-byte group
        // Filled by "Copy SDO", read by "Paste SDO"; empty until the first copy.
        std::optional<TClSdo> clipboard;
    };

    StoredPdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    // The stored entries of every PDO of both sides.
    std::size_t EntryCount() const override;
    std::unique_ptr<canopen::EditorState> SaveState() const override;
    void RestoreState(const canopen::EditorState& state) override;

    // Both sides without PDOs (and so without stored entries).
    void ResetStoredPdoLists();
    // Each showing: clears the pages, then reads sdo.xml, rpdodef.xml and sdopdo.xml in this order,
    // each with its own message when missing or unreadable; a failed file does not stop the next.
    void Load() override;
    // "OK": writes every stored entry, each side ascending by (index, subindex). Throws AppError, naming
    // the entry, for an index or subindex that is no integer, when rpdodef.xml changed since the load
    // (the PDO numbers shown may name other PDOs now), and when the file cannot be written; nothing is
    // written then.
    bool Save() override;

    // Accepts the (index, subindex) pair for the side unless it is a virtual index of the side's SDO
    // access entries or stored under any PDO of the side, the entry at (pdoPosition, entryPosition)
    // excepted (-1, -1 for a new entry). Shows why when it refuses, also for a text that is no integer.
    bool ValidateStoredSdo(std::size_t side, const std::string& index, const std::string& subindex,
                           int pdoPosition, int entryPosition);

    // Page commands; each acts on the page's controls and lists, and tells the user itself.
    // A click on a PDO: lists its entries, empties the edits and sets both bytes to "none".
    void SelectPdo(std::size_t side, int position);
    // A click on an entry: shows it in the edits and the radio groups.
    void SelectEntry(std::size_t side, int position);
    // "New SDO": appends the edits' entry to the selected PDO; true when it was stored.
    bool NewEntry(std::size_t side);
    // "Modify SDO": overwrites the selected entry with the edits; true when it was stored.
    bool ModifyEntry(std::size_t side);
    // "Delete SDO": removes the selected entry; true when one was removed.
    bool DeleteEntry(std::size_t side);
    // "Copy SDO": the edits and bytes into the page's clipboard.
    void CopyEntry(std::size_t side);
    // "Paste SDO": the page's clipboard into the edits and bytes; stores nothing. False when empty.
    bool PasteEntry(std::size_t side);

    // The items of the PDO list: the cobid of each PDO of the side.
    std::vector<std::string> PdoLabels(std::size_t side) const;

    std::vector<TClPdo>& pdos(std::size_t side) { return pdos_[side]; }
    const std::vector<TClPdo>& pdos(std::size_t side) const { return pdos_[side]; }
    // SdoAccessIndexList: the virtual indexes of sdo.xml for the side, poscomp empty.
    const std::vector<TClSdo>& sdoAccess(std::size_t side) const { return sdoAccess_[side]; }
    Page& page(std::size_t side) { return pages_[side]; }
    const Page& page(std::size_t side) const { return pages_[side]; }

    // One line per stored entry: index, subindex, nrpdo, poscomp; side Can0 first, no title line.
    grid::CsvLines ExportLines() const override;

    // What "Import" tells of the records the last import skipped because they name a PDO the table
    // does not list; empty when there were none.
    std::string SkippedRecordsMessage() const override;

    // Import steps: the clear step empties the entry lists, edits and bytes of both pages and selects
    // no PDO; the preparation step drops every stored entry; each record adds one entry to the PDO it
    // names.
    void BeginImport() override { skippedRecords_.clear(); }
    void ClearForImport() override;
    void PrepareImport() override;
    void TakeRecord(const workbook::Record& record) override;
    // Row 1 holds column names when its nrpdo column holds no integer; the export has no title line.
    bool HoldsColumnNames(const workbook::Record& firstRow) override;
    std::vector<std::size_t> KeyColumns() const override { return {1, 2}; }

private:
    // rpdodef.xml as the load read it: the entries name its PDOs by place.
    ChangeGuard pdoFile_;

    struct Dropped {
        std::size_t row; // sheet row, or file row from 1
        std::int32_t nrpdo;
    };

    void ReadSdoAccess();
    void ReadPdos();
    void ReadStoredEntries();
    // Appends the entry to the PDO of the side with that number; false when the side has no such PDO.
    bool Attach(std::size_t side, int number, TClSdo entry);
    void ClearPage(Page& page);
    void ShowPoscomp(std::size_t side, const std::string& poscomp);
    // The edits and bytes as an entry; throws AppError for an index or subindex that is no integer.
    TClSdo TypedEntry(std::size_t side) const;
    // nrpdo as written; throws AppError for a PDO numbered beyond what nrpdo can hold.
    std::string Nrpdo(std::size_t side, const TClPdo& pdo) const;
    TClPdo* SelectedPdo(std::size_t side);
    static std::string DroppedText(const char* lead, const char* rowName,
                                   const std::vector<Dropped>& dropped);

    std::array<std::vector<TClPdo>, kSideCount> pdos_;
    std::array<std::vector<TClSdo>, kSideCount> sdoAccess_;
    std::array<Page, kSideCount> pages_;
    std::vector<Dropped> skippedRecords_;
};

} // namespace zantor
