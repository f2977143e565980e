/*
 * Edits the EMCY table as two pages, one per source bus, each holding its entries, a selection and
 * the state of its edit controls. Load and Import fill the lists, with the page taken from bit 5
 * of bypass_set. Select copies an entry into the page's fields, and New and Modify turn the fields
 * back into an entry after ValidateId accepts the identifier. Save parses every identifier before
 * it writes both lists in SaveOrder order. SaveState and RestoreState carry only the entry lists.
 */
#include "canopen/EmcyForm.h"

#include "canopen/SaveOrder.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

namespace zantor {

EmcyForm::EmcyForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : EditorBase(workspace, prompter, chooser, kTableName, kFileName, 0) {}

void EmcyForm::ClearAll() {
    pages_ = {};
}

std::size_t EmcyForm::EntryCount() const {
    // Counts both lists together.
    return pages_[0].entries.size() + pages_[1].entries.size();
}

void EmcyForm::Load() {
    // Clearing first keeps entries from an earlier showing out of the lists.
    ClearAll();
    BeginLoad();
    const auto file = canopen::ReadEmcyFile(FilePath());
    for (const canopen::EmcyEntry& e : file.rows)
        pages_[e.list].entries.push_back(e.entry);
    ShowRead(file.read, {});
    SelectFirstEntries();
}

std::vector<std::size_t> EmcyForm::SaveOrder(const std::vector<std::int32_t>& identifiers) {
    // Example: identifiers {5, 2, 5} give {1, 2, 0}: the 2 first, then the later 5 before the
    // earlier one.
    return canopen::AscendingLaterFirst(identifiers);
}

bool EmcyForm::Save() {
    // Every key is converted before anything is written, so a bad one leaves the file as it was.
    std::vector<canopen::EmcyEntry> entries;
    for (std::size_t list = 0; list < kListCount; ++list) {
        std::vector<std::int32_t> keys;
        const std::vector<TClEmcy>& listed = pages_[list].entries;
        for (std::size_t i = 0; i < listed.size(); ++i) {
            const std::string& id = listed[i].texts[TClEmcy::id_dev];
            std::optional<std::int32_t> key = IntegerText::Parse(id);
            if (!key)
                throw AppError(IntegerText::InvalidMessage(id) + "\nThe identifier of entry " +
                               std::to_string(i + 1) + " of \"" + kPageCaptions[list] + "\".");
            keys.push_back(*key);
        }
        // All of list 0 is appended before any of list 1.
        for (std::size_t i : SaveOrder(keys))
            entries.push_back({list, listed[i]});
    }
    // The hold lives until return, so it spans the write.
    const SaveHold hold = HoldProject();
    canopen::WriteEmcyFile(FilePath(), entries);
    return true;
}

grid::CsvLines EmcyForm::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t list = 0; list < kListCount; ++list) {
        for (const TClEmcy& entry : pages_[list].entries) {
            std::vector<std::string> fields(entry.texts.begin(), entry.texts.end());
            // The page index becomes bit 5, so a re-import puts the entry back on the same page.
            fields.push_back(std::to_string(canopen::BypassSet(entry, list)));
            lines.push_back(std::move(fields));
        }
    }
    return lines;
}

bool EmcyForm::Import() {
    // Resetting the flag stops an earlier import from triggering the selection step.
    importCleared_ = false;
    if (!EditorBase::Import()) return false;
    // A workbook that could not be read left the lists, their selection and the fields as they were.
    if (importCleared_) SelectFirstEntries();
    return true;
}

void EmcyForm::ClearForImport() {
    ClearAll();
    importCleared_ = true;
}

void EmcyForm::TakeRecord(const workbook::Record& record) {
    TClEmcy entry;
    for (std::size_t t = 0; t < entry.texts.size(); ++t)
        entry.texts[t] = canopen::ColumnText(record, t + 1);
    const canopen::DecodedBypassSet decoded =
        canopen::DecodeBypassSet(canopen::ColumnInteger(record, TClEmcy::TextCount + 1));
    entry.enable = decoded.enable;
    entry.bypass = decoded.bypass;
    pages_[decoded.list].entries.push_back(std::move(entry));
}

// A first row whose column 12 holds no value is taken as the title row.
bool EmcyForm::HoldsColumnNames(const workbook::Record& firstRow) {
    return !canopen::ColumnValue(firstRow, TClEmcy::TextCount + 1);
}

void EmcyForm::SelectFirstEntries() {
    for (std::size_t list = 0; list < kListCount; ++list)
        if (!pages_[list].entries.empty()) Select(list, 0);
}

void EmcyForm::Select(std::size_t list, std::size_t index) {
    Page& page = pages_[list];
    // An index past the end leaves the page unchanged.
    if (index >= page.entries.size()) return;
    page.selected = index;
    const TClEmcy& entry = page.entries[index];
    page.fields = entry.texts;
    page.enableChecked = entry.enable;
    // Values beyond the options leave the option shown as it was.
    if (entry.bypass < int(kOptionCount)) page.option = entry.bypass;
}

bool EmcyForm::ValidateId(std::size_t list, const std::string& typed, Mode mode) {
    const Page& page = pages_[list];
    // Keeping its own identifier passes the check; the duplicate scan below would otherwise find
    // the entry itself.
    if (mode == Mode::Modify && page.selected && page.entries[*page.selected].texts[TClEmcy::id_dev] == typed)
        return true;
    // The comparison is on the text, so "05" and "5" count as different identifiers.
    bool valid = !typed.empty();
    for (const TClEmcy& entry : page.entries)
        if (entry.texts[TClEmcy::id_dev] == typed) valid = false;
    if (!valid) prompter_.Message(kIndexNotValid);
    return valid;
}

TClEmcy EmcyForm::EntryFromFields(const Page& page) const {
    TClEmcy entry;
    for (std::size_t t = 0; t < entry.texts.size(); ++t)
        entry.texts[t] = page.fields[t].empty() ? "0" : page.fields[t];
    entry.enable = page.enableChecked;
    // An option outside 0 to 8 is stored as bypass 0.
    entry.bypass = page.option >= 0 && page.option < int(kOptionCount) ? page.option : 0;
    return entry;
}

bool EmcyForm::New(std::size_t list) {
    Page& page = pages_[list];
    if (!ValidateId(list, page.fields[TClEmcy::id_dev], Mode::New)) return false;
    page.entries.push_back(EntryFromFields(page));
    // The new entry is selected; its fields already show it.
    page.selected = page.entries.size() - 1;
    return true;
}

bool EmcyForm::Modify(std::size_t list) {
    Page& page = pages_[list];
    if (!page.selected) return false;
    if (!ValidateId(list, page.fields[TClEmcy::id_dev], Mode::Modify)) return false;
    page.entries[*page.selected] = EntryFromFields(page);
    return true;
}

bool EmcyForm::Delete(std::size_t list) {
    Page& page = pages_[list];
    if (!page.selected) return false;
    // The selection is an index into entries, so it is cast to a signed offset.
    page.entries.erase(page.entries.begin() + std::ptrdiff_t(*page.selected));
    page.selected.reset();
    return true;
}

using EmcyLists = std::array<std::vector<TClEmcy>, EmcyForm::kListCount>;

std::unique_ptr<canopen::EditorState> EmcyForm::SaveState() const {
    // Only the entry lists are captured; fields, checks, options and selections are not.
    return std::make_unique<canopen::StateOf<EmcyLists>>(EmcyLists{pages_[0].entries, pages_[1].entries});
}

void EmcyForm::RestoreState(const canopen::EditorState& state) {
    const EmcyLists& lists = canopen::StateValue<EmcyLists>(state);
    for (std::size_t list = 0; list < kListCount; ++list) {
        Page& page = pages_[list];
        page.entries = lists[list];
        // The fields show the entry selected, as it is now.
        if (page.selected && *page.selected < page.entries.size())
            Select(list, *page.selected);
        else
            page.selected.reset();
    }
}

} // namespace zantor
