#include "canopen/EmcyForm.h"

#include "canopen/SaveOrder.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

namespace zantor {

namespace {

grid::Schema EmcySchema() {
    grid::Schema schema;
    for (const char* name : EmcyForm::kAttributes)
        schema.columns.push_back({.title = name, .attribute = name});
    schema.columns.push_back({.title = EmcyForm::kBypassAttribute, .attribute = EmcyForm::kBypassAttribute});
    return schema;
}

const grid::Schema& Schema() {
    static const grid::Schema schema = EmcySchema();
    return schema;
}

} // namespace

std::int32_t BypassSet(const TClEmcy& entry, std::size_t list) {
    return 2 * (entry.bypass & 15) + (entry.enable ? 1 : 0) + (list == 1 ? 32 : 0);
}

DecodedBypassSet DecodeBypassSet(std::int32_t value) {
    return {(value & 1) == 1, (value >> 1) & 15, (value & 32) ? std::size_t{1} : std::size_t{0}};
}

EmcyForm::EmcyForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : EditorBase(workspace, prompter, chooser, 0) {}

void EmcyForm::ClearAll() {
    pages_ = {};
}

void EmcyForm::Load() {
    ClearAll();
    const xml::ReadResult result = xml::ReadFile(workspace_.state.paths.emcydef, [this](pugi::xml_node root) {
        std::optional<grid::ReadStop> stop =
            grid::ReadRows(root, Schema(), [this](const grid::RowRecord& row) {
                if (!row.Complete()) return true;
                TClEmcy entry;
                for (std::size_t t = 0; t < entry.texts.size(); ++t)
                    entry.texts[t] = row.values[t].empty() ? "0" : row.values[t];
                const DecodedBypassSet decoded =
                    DecodeBypassSet(IntegerText::Strict(row.values[TClEmcy::TextCount]));
                entry.enable = decoded.enable;
                entry.bypass = decoded.bypass;
                pages_[decoded.list].entries.push_back(std::move(entry));
                return true;
            });
        if (stop) throw AppError(grid::DescribeStop(*stop, kTableName));
    });
    loadedWhole_ = result.outcome != xml::ReadOutcome::Failed;
    if (std::string text = xml::ReadMessage(result, {}); !text.empty()) prompter_.Message(text);
    SelectFirstEntries();
}

std::vector<std::size_t> EmcyForm::SaveOrder(const std::vector<std::int32_t>& identifiers) {
    return canopen::AscendingLaterFirst(identifiers);
}

void EmcyForm::Save() {
    // Every key is converted before anything is written, so a bad one leaves the file as it was.
    std::array<std::vector<std::size_t>, kListCount> orders;
    for (std::size_t list = 0; list < kListCount; ++list) {
        std::vector<std::int32_t> keys;
        const std::vector<TClEmcy>& entries = pages_[list].entries;
        for (std::size_t i = 0; i < entries.size(); ++i) {
            const std::string& id = entries[i].texts[TClEmcy::id_dev];
            std::optional<std::int32_t> key = IntegerText::Parse(id);
            if (!key)
                throw AppError(IntegerText::InvalidMessage(id) + "\nThe identifier of entry " +
                               std::to_string(i + 1) + " of \"" + kPageCaptions[list] + "\".");
            keys.push_back(*key);
        }
        orders[list] = SaveOrder(keys);
    }
    xml::WriteFile(workspace_.state.paths.emcydef, kTableName, [&](pugi::xml_node root) {
        std::vector<std::string> values(TClEmcy::TextCount + 1);
        for (std::size_t list = 0; list < kListCount; ++list) {
            for (std::size_t i : orders[list]) {
                const TClEmcy& entry = pages_[list].entries[i];
                std::copy(entry.texts.begin(), entry.texts.end(), values.begin());
                values[TClEmcy::TextCount] = std::to_string(BypassSet(entry, list));
                grid::AppendRow(root, Schema(), values);
            }
        }
    });
}

grid::CsvLines EmcyForm::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t list = 0; list < kListCount; ++list) {
        for (const TClEmcy& entry : pages_[list].entries) {
            std::vector<std::string> fields(entry.texts.begin(), entry.texts.end());
            fields.push_back(std::to_string(BypassSet(entry, list)));
            lines.push_back(std::move(fields));
        }
    }
    return lines;
}

bool EmcyForm::Import() {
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
    const DecodedBypassSet decoded = DecodeBypassSet(canopen::ColumnInteger(record, TClEmcy::TextCount + 1));
    entry.enable = decoded.enable;
    entry.bypass = decoded.bypass;
    pages_[decoded.list].entries.push_back(std::move(entry));
}

void EmcyForm::SelectFirstEntries() {
    for (std::size_t list = 0; list < kListCount; ++list)
        if (!pages_[list].entries.empty()) Select(list, 0);
}

void EmcyForm::Select(std::size_t list, std::size_t index) {
    Page& page = pages_[list];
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
    if (mode == Mode::Modify && page.selected && page.entries[*page.selected].texts[TClEmcy::id_dev] == typed)
        return true;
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
    entry.bypass = page.option >= 0 && page.option < int(kOptionCount) ? page.option : 0;
    return entry;
}

bool EmcyForm::New(std::size_t list) {
    Page& page = pages_[list];
    if (!ValidateId(list, page.fields[TClEmcy::id_dev], Mode::New)) return false;
    page.entries.push_back(EntryFromFields(page));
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
    page.entries.erase(page.entries.begin() + std::ptrdiff_t(*page.selected));
    page.selected.reset();
    return true;
}

} // namespace zantor
