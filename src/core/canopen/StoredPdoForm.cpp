/*
 * Keeps the stored SDO entries of each PDO for two sides and backs the page commands that edit
 * them. Load reads the SDO access list, then the PDO list (remembering that file in pdoFile_),
 * then the stored entries, which Attach hangs on their PDO by side and 1-based number. Page
 * commands act on the Page of a side and its selected PDO. Save sorts each side by numeric (index,
 * subindex) and writes only if the PDO file is unchanged since the load. Import runs BeginImport,
 * ClearForImport, PrepareImport, then TakeRecord per record. SaveState and RestoreState snapshot
 * the PDO lists alone.
 */
#include "canopen/StoredPdoForm.h"

#include "canopen/PdoFile.h"
#include "canopen/SdoFile.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>

namespace zantor {

namespace {

// A message lists this many dropped rows, then counts the rest.
constexpr std::size_t kListedRows = 10;

xml::ReadMessages Messages(const char* notFound, const char* readError) {
    return {notFound, readError};
}

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// The entry position is 0-based, as in the "Sdo" labels, for example: entry Sdo0 of PDO 0x181 on
// page "Can0".
std::string EntryName(std::size_t side, const TClPdo& pdo, std::size_t entry) {
    return "entry Sdo" + std::to_string(entry) + " of PDO " + pdo.cobid + " on page " +
           Quoted(StoredPdoForm::kPageCaptions[side]);
}

} // namespace

StoredPdoForm::StoredPdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : EditorBase(workspace, prompter, chooser, kTableName, kFileName, 1) {}

void StoredPdoForm::ResetStoredPdoLists() {
    for (std::size_t side = 0; side < kSideCount; ++side) {
        pdos_[side].clear();
        // The pages show these lists, so no selection may outlive them.
        ClearPage(pages_[side]);
        pages_[side].pdo = -1;
    }
}

void StoredPdoForm::ClearPage(Page& page) {
    page.sdoLabels.clear();
    page.entry = -1;
    page.index.clear();
    page.subindex.clear();
    page.msb = 0;
    page.lsb = 0;
}

std::vector<std::string> StoredPdoForm::PdoLabels(std::size_t side) const {
    std::vector<std::string> labels;
    for (const TClPdo& pdo : pdos_[side])
        labels.push_back(pdo.cobid);
    return labels;
}

std::size_t StoredPdoForm::EntryCount() const {
    std::size_t count = 0;
    for (const std::vector<TClPdo>& side : pdos_)
        for (const TClPdo& pdo : side)
            count += pdo.sdos.size();
    return count;
}

// The pages are cleared first so no selection points into lists about to be replaced. Recording
// the PDO file before ReadPdos reads it gives Save its base for Unchanged. ReadPdos must run
// before ReadStoredEntries, since Attach needs the PDOs.
void StoredPdoForm::Load() {
    for (Page& page : pages_) {
        ClearPage(page);
        page.pdo = -1;
    }
    BeginLoad();
    pdoFile_.Read(ProjectFile(layout::kRpdoDef));
    ReadSdoAccess();
    ReadPdos();
    ReadStoredEntries();
}

void StoredPdoForm::ReadSdoAccess() {
    // Emptied whether or not the file is there, so no list of an earlier project is checked against.
    for (std::vector<TClSdo>& list : sdoAccess_)
        list.clear();
    const auto file = canopen::ReadSdoFile(ProjectFile(layout::kSdo), canopen::SdoRead::Keys);
    for (const canopen::SdoEntry& entry : file.rows)
        sdoAccess_[entry.direction].push_back(
            {entry.fields[canopen::SdoEntry::IndexA], entry.fields[canopen::SdoEntry::SubindexA], {}});
    // The SDO access list only offers choices, so a part of it read is no reason to hold back a save.
    if (std::string text = xml::ReadMessage(file.read.result, Messages(kSdoNotFound, kSdoReadError));
        !text.empty())
        prompter_.Message(text);
}

void StoredPdoForm::ReadPdos() {
    // Emptied whether or not the file is there, so no PDO of an earlier project takes this one's entries.
    ResetStoredPdoLists();
    const auto file = canopen::ReadPdoFile(ProjectFile(layout::kRpdoDef), canopen::PdoRead::Keys);
    const canopen::PdoSides sides = canopen::PdosBySide(file.rows);
    for (std::size_t side = 0; side < kSideCount; ++side)
        for (const std::string& cobid : sides[side])
            pdos_[side].push_back({cobid, int(pdos_[side].size()) + 1, {}});
    ShowRead(file.read, Messages(kPdoNotFound, kPdoReadError));
}

bool StoredPdoForm::Attach(std::size_t side, int number, TClSdo entry) {
    std::vector<TClPdo>& pdos = pdos_[side];
    // Number 0 or one past the side's count returns false, so the caller reports the row instead
    // of attaching it.
    if (number < 1 || std::size_t(number) > pdos.size()) return false;
    pdos[number - 1].sdos.push_back(std::move(entry));
    return true;
}

void StoredPdoForm::ReadStoredEntries() {
    const auto file = canopen::ReadStoredPdoFile(FilePath());
    std::vector<Dropped> dropped;
    for (std::size_t r = 0; r < file.rows.size(); ++r) {
        const canopen::StoredEntry& e = file.rows[r];
        if (!Attach(e.side, e.pdo, {e.index, e.subindex, e.poscomp}))
            dropped.push_back({r + 1, canopen::Nrpdo(e.side, e.pdo)});
    }
    ShowRead(file.read, Messages(kSdoPdoNotFound, kSdoPdoReadError));
    // Such rows have no PDO to be shown under, and the next "OK" would erase them unseen.
    if (!dropped.empty()) {
        NoteUnread(FilePath(), dropped.front().row);
        prompter_.Message(DroppedText("Stored entries that name a PDO rpdodef.xml does not list are not "
                                      "shown, and \"OK\" will leave them out of sdopdo.xml:",
                                      "row", dropped));
    }
}

std::string StoredPdoForm::DroppedText(const char* lead, const char* rowName,
                                       const std::vector<Dropped>& dropped) {
    std::string text = lead;
    // Lists at most kListedRows, the first after a space, the rest after ", ". With 12 dropped,
    // rows 1 to 10 are named, then " and 2 more", and a final period.
    for (std::size_t i = 0; i < dropped.size() && i < kListedRows; ++i)
        text += (i ? ", " : " ") + std::string(rowName) + " " + std::to_string(dropped[i].row) + " (nrpdo " +
                std::to_string(dropped[i].nrpdo) + ")";
    if (dropped.size() > kListedRows)
        text += " and " + std::to_string(dropped.size() - kListedRows) + " more";
    return text + ".";
}

std::string StoredPdoForm::Nrpdo(std::size_t side, const TClPdo& pdo) const {
    // Number 128 on side 0 would write 128, which reads back as side 1, PDO 0, so anything above
    // 127 is refused.
    if (pdo.number < 1 || pdo.number > kMaxPdoNumber)
        throw AppError("The PDO " + pdo.cobid + " on page " + Quoted(kPageCaptions[side]) + " is number " +
                       std::to_string(pdo.number) + " of its side, but sdopdo.xml numbers only PDOs 1 to " +
                       std::to_string(kMaxPdoNumber) + ", so its stored entries cannot be kept.");
    return std::to_string(canopen::Nrpdo(side, pdo.number));
}

bool StoredPdoForm::Save() {
    std::vector<canopen::StoredEntry> entries;
    for (std::size_t side = 0; side < kSideCount; ++side) {
        std::vector<canopen::StoredEntry> sideEntries;
        std::vector<std::array<std::int32_t, 2>> keys;
        for (const TClPdo& pdo : pdos_[side]) {
            // Called only for its throw, so an unencodable PDO with entries stops the save before
            // anything is written; PDOs without entries are not checked.
            if (!pdo.sdos.empty()) Nrpdo(side, pdo);
            for (std::size_t s = 0; s < pdo.sdos.size(); ++s) {
                const TClSdo& sdo = pdo.sdos[s];
                auto value = [&](const std::string& text, const char* field) {
                    if (std::optional<std::int32_t> v = IntegerText::Parse(text)) return *v;
                    throw AppError(IntegerText::InvalidMessage(text) + "\nThe " + field + " of " +
                                   EntryName(side, pdo, s) + " must be an integer; nothing was written.");
                };
                // Keys are parsed integers, so "0x10" and "16" sort as equal; any text that is no
                // integer throws before the file is touched.
                keys.push_back({value(sdo.index, "index"), value(sdo.subindex, "subindex")});
                sideEntries.push_back({side, pdo.number, sdo.index, sdo.subindex, sdo.poscomp});
            }
        }
        // Side 0 is appended before side 1, each side in ascending key order; equal keys keep
        // their list order.
        for (std::size_t i : canopen::StoredPdoFileOrder(keys))
            entries.push_back(std::move(sideEntries[i]));
    }
    const SaveHold hold = HoldProject();
    const std::filesystem::path pdoFile = ProjectFile(layout::kRpdoDef);
    // Checked after the hold is taken and before writing, so an outside change to the PDO list
    // stops the save; stored numbers would otherwise name PDOs at new places.
    if (!pdoFile_.Unchanged(pdoFile))
        throw AppError("\"" + pdoFile.string() +
                       "\" was changed since this window read it, so the PDOs its entries are stored under "
                       "may stand at other places now; nothing was written. Close the window and open it "
                       "again to see the PDOs as they are.");
    canopen::WriteStoredPdoFile(FilePath(), entries);
    return true;
}

grid::CsvLines StoredPdoForm::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t side = 0; side < kSideCount; ++side) {
        for (const TClPdo& pdo : pdos_[side]) {
            // PDOs without entries are skipped, so Nrpdo only throws for a PDO that has something
            // to export.
            if (pdo.sdos.empty()) continue;
            const std::string nrpdo = Nrpdo(side, pdo);
            for (const TClSdo& sdo : pdo.sdos)
                lines.push_back({sdo.index, sdo.subindex, nrpdo, sdo.poscomp});
        }
    }
    return lines;
}

std::string StoredPdoForm::SkippedRecordsMessage() const {
    if (skippedRecords_.empty()) return {};
    return DroppedText("Records that name a PDO the table does not list were not imported:", "sheet row",
                       skippedRecords_);
}

void StoredPdoForm::ClearForImport() {
    for (Page& page : pages_) {
        // Unlike PrepareImport, this leaves the stored entries themselves in place.
        ClearPage(page);
        // The entry labels are gone, so a PDO left selected would let "New SDO" and "Delete SDO" act
        // on positions the labels no longer match.
        page.pdo = -1;
    }
    skippedRecords_.clear();
}

void StoredPdoForm::PrepareImport() {
    // Every entry of both sides is dropped, so the import replaces the table rather than adding to
    // it.
    for (std::vector<TClPdo>& side : pdos_)
        for (TClPdo& pdo : side)
            pdo.sdos.clear();
    for (Page& page : pages_) {
        ClearPage(page);
        page.pdo = -1;
    }
    skippedRecords_.clear();
}

void StoredPdoForm::TakeRecord(const workbook::Record& record) {
    // Columns 1 to 4 follow the ExportLines order: index, subindex, nrpdo, poscomp.
    const std::int32_t nrpdo = canopen::ColumnInteger(record, 3);
    const int number = canopen::NrpdoNumber(nrpdo);
    // Refused like a file row, since number 0 (also from 128) names no PDO.
    if (number == 0)
        throw AppError("nrpdo " + std::to_string(nrpdo) + " names PDO number 0; PDOs are numbered from 1");
    TClSdo entry{canopen::ColumnText(record, 1), canopen::ColumnText(record, 2),
                 canopen::ColumnText(record, 4)};
    if (!Attach(canopen::NrpdoSide(nrpdo), number, std::move(entry)))
        skippedRecords_.push_back({record.sheetRow, nrpdo});
}

bool StoredPdoForm::HoldsColumnNames(const workbook::Record& firstRow) {
    // Any integer in the nrpdo column marks the first row as data.
    return !canopen::ColumnValue(firstRow, 3);
}

bool StoredPdoForm::ValidateStoredSdo(std::size_t side, const std::string& index, const std::string& subindex,
                                      int pdoPosition, int entryPosition) {
    const std::string page = Quoted(kPageCaptions[side]);
    // A pair that is no number could never be saved, so it is refused here rather than at "OK".
    auto typed = [&](const std::string& text, const char* field) -> std::optional<std::int32_t> {
        std::optional<std::int32_t> v = IntegerText::Parse(text);
        if (!v)
            prompter_.Error(IntegerText::InvalidMessage(text) + "\nType an integer as the SDO " + field +
                            " on page " + page + "; nothing was stored.");
        return v;
    };
    // The index is checked first; an invalid index stops before the subindex is looked at.
    const std::optional<std::int32_t> wantIndex = typed(index, "index");
    if (!wantIndex) return false;
    const std::optional<std::int32_t> wantSubindex = typed(subindex, "subindex");
    if (!wantSubindex) return false;

    // Whether an existing pair equals the typed one; nullopt (after telling the user) when it is no number.
    auto same = [&](const TClSdo& sdo, const std::string& owner) -> std::optional<bool> {
        const std::array<std::pair<const std::string*, std::int32_t>, 2> fields = {
            {{&sdo.index, *wantIndex}, {&sdo.subindex, *wantSubindex}}};
        for (const auto& [text, want] : fields) {
            std::optional<std::int32_t> v = IntegerText::Parse(*text);
            if (!v) {
                prompter_.Error(
                    IntegerText::InvalidMessage(*text) + "\nThe " + owner +
                    " holds no number pair to compare with; correct it first. Nothing was stored.");
                return std::nullopt;
            }
            if (*v != want) return false;
        }
        return true;
    };

    // A clash with the SDO access list shows kSdoExists; a clash with a stored entry (below) shows
    // kNotValid.
    for (const TClSdo& access : sdoAccess_[side]) {
        std::optional<bool> equal =
            same(access, "SDO access entry with index " + Quoted(access.index) + " and subindex " +
                             Quoted(access.subindex) + " in \"Set SDO Access\"");
        if (!equal) return false;
        if (*equal) {
            prompter_.Message(kSdoExists);
            return false;
        }
    }
    const std::vector<TClPdo>& pdos = pdos_[side];
    for (std::size_t p = 0; p < pdos.size(); ++p) {
        for (std::size_t s = 0; s < pdos[p].sdos.size(); ++s) {
            // Skips only the entry being modified; -1, -1 from NewEntry never matches, so every
            // stored entry is compared.
            if (int(p) == pdoPosition && int(s) == entryPosition) continue;
            std::optional<bool> equal = same(pdos[p].sdos[s], EntryName(side, pdos[p], s));
            if (!equal) return false;
            if (*equal) {
                prompter_.Message(kNotValid);
                return false;
            }
        }
    }
    return true;
}

TClPdo* StoredPdoForm::SelectedPdo(std::size_t side) {
    const int p = pages_[side].pdo;
    // A stale selection, for example after RestoreState shortened the list, yields nullptr rather
    // than an element past the end.
    return p >= 0 && std::size_t(p) < pdos_[side].size() ? &pdos_[side][p] : nullptr;
}

void StoredPdoForm::SelectPdo(std::size_t side, int position) {
    Page& page = pages_[side];
    ClearPage(page);
    // An out-of-range position selects nothing and leaves the label list empty.
    page.pdo = position >= 0 && std::size_t(position) < pdos_[side].size() ? position : -1;
    if (const TClPdo* pdo = SelectedPdo(side))
        for (std::size_t s = 0; s < pdo->sdos.size(); ++s)
            page.sdoLabels.push_back("Sdo" + std::to_string(s));
}

void StoredPdoForm::ShowPoscomp(std::size_t side, const std::string& poscomp) {
    Page& page = pages_[side];
    const std::optional<std::int32_t> v = IntegerText::Parse(poscomp);
    // A text that is no integer, or a value like 153 (high nibble 9), shows "none" in both groups
    // and a message.
    if (v && canopen::ShowablePdoBytes(*v)) {
        const canopen::PdoBytes bytes = canopen::UnpackPdoBytes(*v);
        page.msb = bytes.msb;
        page.lsb = bytes.lsb;
        return;
    }
    page.msb = 0;
    page.lsb = 0;
    prompter_.Message("The poscomp " + Quoted(poscomp) +
                      " of this entry names no PDO bytes the radio groups can show, so both show \"none\".");
}

void StoredPdoForm::SelectEntry(std::size_t side, int position) {
    Page& page = pages_[side];
    const TClPdo* pdo = SelectedPdo(side);
    // An invalid click deselects the entry but leaves the edits and bytes as they were.
    if (!pdo || position < 0 || std::size_t(position) >= pdo->sdos.size()) {
        page.entry = -1;
        return;
    }
    page.entry = position;
    const TClSdo& sdo = pdo->sdos[position];
    page.index = sdo.index;
    page.subindex = sdo.subindex;
    ShowPoscomp(side, sdo.poscomp);
}

TClSdo StoredPdoForm::TypedEntry(std::size_t side) const {
    const Page& page = pages_[side];
    // Example: high byte "B2" and low byte "B3" give poscomp "35".
    return {page.index, page.subindex, std::to_string(canopen::PackPdoBytes({page.msb, page.lsb}))};
}

bool StoredPdoForm::NewEntry(std::size_t side) {
    TClPdo* pdo = SelectedPdo(side);
    if (!pdo) return false;
    Page& page = pages_[side];
    if (!ValidateStoredSdo(side, page.index, page.subindex, -1, -1)) return false;
    pdo->sdos.push_back(TypedEntry(side));
    // The new label's number is the label count before the push, which is the new entry's position
    // while labels and entries stay in step.
    page.sdoLabels.push_back("Sdo" + std::to_string(page.sdoLabels.size()));
    page.entry = int(page.sdoLabels.size()) - 1;
    return true;
}

bool StoredPdoForm::ModifyEntry(std::size_t side) {
    TClPdo* pdo = SelectedPdo(side);
    Page& page = pages_[side];
    if (!pdo || page.entry < 0 || std::size_t(page.entry) >= pdo->sdos.size()) return false;
    if (!ValidateStoredSdo(side, page.index, page.subindex, page.pdo, page.entry)) return false;
    pdo->sdos[page.entry] = TypedEntry(side);
    return true;
}

bool StoredPdoForm::DeleteEntry(std::size_t side) {
    TClPdo* pdo = SelectedPdo(side);
    Page& page = pages_[side];
    if (!pdo || page.entry < 0 || std::size_t(page.entry) >= pdo->sdos.size()) return false;
    pdo->sdos.erase(pdo->sdos.begin() + page.entry);
    // The other labels keep their texts until the PDO is clicked again.
    page.sdoLabels.erase(page.sdoLabels.begin() + page.entry);
    // Nothing is selected after a delete, so Modify and Delete need a fresh click.
    page.entry = -1;
    return true;
}

void StoredPdoForm::CopyEntry(std::size_t side) {
    // This copies the edits and bytes as they stand, not the stored entry.
    pages_[side].clipboard = TypedEntry(side);
}

bool StoredPdoForm::PasteEntry(std::size_t side) {
    Page& page = pages_[side];
    if (!page.clipboard) {
        prompter_.Message("Nothing to paste on page " + Quoted(kPageCaptions[side]) +
                          ": \"Copy SDO\" an entry first.");
        return false;
    }
    page.index = page.clipboard->index;
    page.subindex = page.clipboard->subindex;
    // The clipboard is set only from TypedEntry, whose poscomp is a decimal integer, so the strict
    // parse sees a number.
    const canopen::PdoBytes bytes = canopen::UnpackPdoBytes(IntegerText::Strict(page.clipboard->poscomp));
    page.lsb = bytes.lsb;
    page.msb = bytes.msb;
    return true;
}

using PdoLists = std::array<std::vector<TClPdo>, StoredPdoForm::kSideCount>;

std::unique_ptr<canopen::EditorState> StoredPdoForm::SaveState() const {
    return std::make_unique<canopen::StateOf<PdoLists>>(pdos_);
}

void StoredPdoForm::RestoreState(const canopen::EditorState& state) {
    // The page selections are not restored; each side's current PDO position is applied to the
    // restored lists. This rebuilds its labels, clears the edits and drops a position the lists no
    // longer hold.
    pdos_ = canopen::StateValue<PdoLists>(state);
    // The stored-entry list follows the PDO selected, as it is now.
    for (std::size_t side = 0; side < kSideCount; ++side)
        SelectPdo(side, pages_[side].pdo);
}

} // namespace zantor
