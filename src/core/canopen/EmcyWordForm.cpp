/*
 * Backs the "Define EMCY Word" editor: two pages, Can0 and Can1, each with a list of EMCY words, a
 * parallel list of word labels, a selected tree node and seven edit fields. Tree nodes are
 * numbered across a list, 17 per word: the first node of each group is the word and the next 16
 * are its bits. Selecting a node copies it into the fields, and Modify copies the fields back.
 * Load and Save go through emcyword.xml, with the list number stored as extdata. Import detects
 * the sheet's column order from row 1, and BeginImport snapshots Can1's keys so that words falling
 * back into Can0 can be reported.
 */
#include "canopen/EmcyWordForm.h"

#include "canopen/SaveOrder.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

namespace zantor {

namespace {

// The column of extdata in the import (devid's in the export), and the number of columns a record carries.
constexpr std::size_t kExtdataColumn = 3;
constexpr std::size_t kExportListColumn = 4;
// 4 + 3 * 16 = 52 columns, which TakeRecord reads as columns 1 to 52.
constexpr std::size_t kAttributeCount = 4 + 3 * TClWEmcy::kBitCount;

// "Rows 3, 5 <where> belong to neither list <why> and <plural>", with <singular> for one row.
std::string PassedOverText(const std::vector<std::size_t>& rows, const std::string& row,
                           const std::string& where, const std::string& why, const std::string& singular,
                           const std::string& plural) {
    // The row numbers are joined with ", " in the order given. A single row switches both the noun
    // and the verb to the singular.
    const bool one = rows.size() == 1;
    std::string text = row + (one ? " " : "s ");
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i ? ", " : "") + std::to_string(rows[i]);
    return text + " " + where + (one ? " belongs" : " belong") + " to neither list " + why + " and " +
           (one ? singular : plural);
}

// A word as the import compares it with the words held before.
std::array<std::string, 3> Key(const TClWEmcy& word) {
    // The parts are compared as text, so "5" and "05" count as different keys.
    return {word.index_addrm, word.subindex, word.devid};
}

} // namespace

EmcyWordForm::EmcyWordForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : EditorBase(workspace, prompter, chooser, kTableName, kFileName, 1) {}

void EmcyWordForm::ClearAll() {
    // Resets the words, labels, selection and fields of both pages. can1Before_ and exportOrder_
    // are left as they are for the import under way.
    pages_ = {};
    skippedRecords_.clear();
    movedRecords_.clear();
}

void EmcyWordForm::Append(std::size_t list, TClWEmcy word, std::string label) {
    // words and labels are kept index for index. Every method here that adds or removes a word
    // changes both lists.
    pages_[list].words.push_back(std::move(word));
    pages_[list].labels.push_back(std::move(label));
}

std::size_t EmcyWordForm::EntryCount() const {
    return pages_[0].words.size() + pages_[1].words.size();
}

void EmcyWordForm::Load() {
    ClearAll();
    BeginLoad();
    auto file = canopen::ReadEmcyWordFile(FilePath());
    for (canopen::EmcyWordEntry& e : file.rows)
        Append(e.list, std::move(e.word), std::to_string(pages_[e.list].words.size()));
    ShowRead(file.read, {});
    // The rows passed over are not in pages_, so the next Save writes the file without them. That
    // is why they get a message of their own.
    if (!file.read.passedOver.empty())
        prompter_.Message(PassedOverText(file.read.passedOver, "Row", "of " + FilePath().filename().string(),
                                         "(extdata is neither 0 nor 1)",
                                         "was passed over; \"OK\" writes the file without it.",
                                         "were passed over; \"OK\" writes the file without them."));
}

std::vector<std::size_t> EmcyWordForm::SaveOrder(const std::vector<std::array<std::int32_t, 3>>& keys) {
    return canopen::AscendingLaterFirst(keys);
}

bool EmcyWordForm::Save() {
    // Every key is converted before anything is written, so a bad one leaves the file as it was.
    std::vector<canopen::EmcyWordEntry> entries;
    // The lists are handled in order, so all of Can0's entries come before Can1's in the file.
    for (std::size_t list = 0; list < kListCount; ++list) {
        const Page& page = pages_[list];
        std::vector<std::array<std::int32_t, 3>> keys;
        for (std::size_t i = 0; i < page.words.size(); ++i) {
            const TClWEmcy& word = page.words[i];
            std::array<std::int32_t, 3> key{};
            // Each key is built as (devid, index_addrm, subindex), the order SaveOrder receives
            // and KeyColumns mirrors.
            const std::pair<const char*, const std::string*> parts[] = {
                {"devid", &word.devid}, {"index_addrm", &word.index_addrm}, {"subindex", &word.subindex}};
            for (std::size_t k = 0; k < 3; ++k) {
                // Parse is used instead of a throwing conversion so the message can name the
                // attribute, the label and the page, for example "The devid of word W2 of "Can1"".
                std::optional<std::int32_t> value = IntegerText::Parse(*parts[k].second);
                if (!value)
                    throw AppError(IntegerText::InvalidMessage(*parts[k].second) + "\nThe " + parts[k].first +
                                   " of word W" + page.labels[i] + " of \"" + kPageCaptions[list] + "\".");
                key[k] = *value;
            }
            keys.push_back(key);
        }
        // SaveOrder returns positions into page.words, and these positions decide the write order.
        // The page itself keeps its own order.
        for (std::size_t i : SaveOrder(keys))
            entries.push_back({list, page.words[i]});
    }
    // The hold is taken only after every key has converted, and it lives until the write returns.
    const SaveHold hold = HoldProject();
    canopen::WriteEmcyWordFile(FilePath(), entries);
    return true;
}

grid::CsvLines EmcyWordForm::ExportLines() const {
    grid::CsvLines lines;
    for (std::size_t list = 0; list < kListCount; ++list) {
        for (const TClWEmcy& word : pages_[list].words) {
            // devid third, the list fourth: a "0" for both lists would bring the words of Can1 back into
            // Can0 on import.
            std::vector<std::string> values = canopen::ValuesOfWord(word, std::to_string(list));
            // ValuesOfWord puts extdata third and devid fourth. Swapping indexes 2 and 3 puts
            // devid in column 3 and the list number in column 4, which HoldsColumnNames recognises
            // as export order.
            std::swap(values[kExtdataColumn - 1], values[kExtdataColumn]);
            lines.push_back(std::move(values));
        }
    }
    return lines;
}

std::string EmcyWordForm::SkippedRecordsMessage() const {
    const std::string sheet = std::string("of \"") + kTableName + "\"";
    std::string text;
    // The reason names the column the list was read from: column 4 in export order, column 3
    // otherwise.
    if (!skippedRecords_.empty())
        text =
            PassedOverText(skippedRecords_, "Sheet row", sheet,
                           exportOrder_ ? "(column 4 is neither 0 nor 1)" : "(column 3 is neither 0 nor 1)",
                           "was not imported.", "were not imported.");
    // Moved rows are recorded only for export-order sheets. Their text follows the skipped rows,
    // on a new line.
    if (!movedRecords_.empty()) {
        const bool one = movedRecords_.size() == 1;
        text += std::string(text.empty() ? "" : "\n") + (one ? "Sheet row " : "Sheet rows ");
        for (std::size_t i = 0; i < movedRecords_.size(); ++i)
            text += (i ? ", " : "") + std::to_string(movedRecords_[i]);
        text += " " + sheet + (one ? " holds a word that was" : " hold words that were") +
                " in list Can1 before the import and went into Can0: column 4 holds 0 for it. Set column 4 "
                "to 1 for the words of Can1 and import again.";
    }
    return text;
}

void EmcyWordForm::BeginImport() {
    skippedRecords_.clear();
    movedRecords_.clear();
    can1Before_.clear();
    // The snapshot must be taken while pages_[1] still holds the words from before the import,
    // because ClearForImport empties it.
    for (const TClWEmcy& word : pages_[1].words)
        can1Before_.insert(Key(word));
}

void EmcyWordForm::ClearForImport() {
    // ClearAll also empties the two report lists. can1Before_ survives it and keeps the snapshot
    // for TakeRecord.
    ClearAll();
}

bool EmcyWordForm::HoldsColumnNames(const workbook::Record& firstRow) {
    // An integer in column 4 means row 1 is already a record in export order, so it is no header.
    // The flag then steers KeyColumns, TakeRecord and SkippedRecordsMessage.
    exportOrder_ = canopen::ColumnValue(firstRow, kExportListColumn).has_value();
    return !exportOrder_;
}

std::vector<std::size_t> EmcyWordForm::KeyColumns() const {
    // devid, index_addrm, subindex: the order Save reads them in.
    return {exportOrder_ ? kExtdataColumn : kExportListColumn, 1, 2};
}

void EmcyWordForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t list =
        canopen::ColumnInteger(record, exportOrder_ ? kExportListColumn : kExtdataColumn);
    std::vector<std::string> values(kAttributeCount);
    // Columns are 1-based: column c + 1 fills attribute position c.
    for (std::size_t c = 0; c < kAttributeCount; ++c)
        values[c] = canopen::ColumnText(record, c + 1);
    // Undoes the export's swap so values is in attribute order with extdata third. WordFromValues
    // ignores that position.
    if (exportOrder_) std::swap(values[kExtdataColumn - 1], values[kExtdataColumn]);
    if (list != 0 && list != 1) {
        skippedRecords_.push_back(record.sheetRow);
        return;
    }
    TClWEmcy word = canopen::WordFromValues(values);
    // A word whose list column holds 0 is flagged when its key, matched as text, was in Can1
    // before the import.
    if (exportOrder_ && list == 0 && can1Before_.contains(Key(word)))
        movedRecords_.push_back(record.sheetRow);
    // The label is the list's size before the append, so imported words are numbered 0, 1, 2 and
    // so on per list, in sheet order.
    Append(std::size_t(list), std::move(word), std::to_string(pages_[std::size_t(list)].words.size()));
}

std::string EmcyWordForm::NodeLabel(std::size_t list, std::size_t node) const {
    // Nodes run 17 per word. Node 35 is word 35 / 17 = 2 with remainder 1, shown as "Bit0". Node
    // 34 has remainder 0 and is the word node of word 2.
    const std::size_t k = node % kNodesPerWord;
    if (k == 0) return "W" + pages_[list].labels[node / kNodesPerWord];
    return "Bit" + std::to_string(k - 1);
}

std::string EmcyWordForm::NextWordNumber(std::size_t list) const {
    const std::vector<std::string>& labels = pages_[list].labels;
    if (labels.empty()) return "0";
    // Labels are not renumbered after Delete, so with labels 0 and 2 the next is "3". Every label
    // made here is a decimal number, which stoull needs.
    return std::to_string(std::stoull(labels.back()) + 1);
}

void EmcyWordForm::SelectNode(std::size_t list, std::optional<std::size_t> node) {
    Page& page = pages_[list];
    // A node past the end of the tree, for example after a restore shortened the list, is dropped
    // instead of shown.
    if (node && *node >= NodeCount(list)) node.reset();
    page.selectedNode = node;
    if (node) ShowSelection(*node, list);
}

void EmcyWordForm::ShowSelection(std::size_t node, std::size_t list) {
    Page& page = pages_[list];
    const std::size_t position = node / kNodesPerWord;
    const std::size_t k = node % kNodesPerWord;
    // position is the word's index in the list, not its label, so after a delete the caption and
    // the node label can differ.
    wordGroupCaption = "Word n°" + std::to_string(position) + " Emcy Define ";
    // A word node has no bit to number.
    bitGroupCaption = k == 0 ? kBitCaption : "Mask BIT n°" + std::to_string(k - 1) + " Define";
    const TClWEmcy& word = page.words[position];
    page.fields[Index] = word.index_addrm;
    page.fields[Subindex] = word.subindex;
    page.fields[Devid] = word.devid;
    if (k == 0) {
        // Clearing stops the previous node's bit values from showing under a word node.
        for (Field f : {MaskByte1, MaskByte2, EmcyByte1, EmcyByte2})
            page.fields[f].clear();
        return;
    }
    const ClEbm& bit = word.bits[k - 1];
    page.fields[MaskByte1] = bit.b0;
    page.fields[MaskByte2] = bit.b1;
    // Fields left as they were would show another bit's bytes, and Modify would store them here.
    page.fields[EmcyByte1].clear();
    page.fields[EmcyByte2].clear();
    // A bit never defined has no position to show.
    if (bit.poscomp.empty()) return;
    // If UnpackPoscomp throws, the assignments do not happen and the Emcy byte fields stay
    // cleared. The failure goes through RunReported with prompter_.
    RunReported(prompter_, [&] {
        auto [e1, e2] = UnpackPoscomp(bit.poscomp);
        page.fields[EmcyByte1] = std::move(e1);
        page.fields[EmcyByte2] = std::move(e2);
    });
}

bool EmcyWordForm::ValidateWord(std::size_t list, const std::string& index, const std::string& subindex,
                                const std::string& devid, std::optional<std::size_t> position) {
    // Keys are compared as typed text. The loop stops at the first duplicate, so only one message
    // is shown.
    bool valid = !index.empty() && !subindex.empty() && !devid.empty();
    const std::vector<TClWEmcy>& words = pages_[list].words;
    for (std::size_t i = 0; valid && i < words.size(); ++i) {
        // Skipping the word at position lets Modify keep a word's own unchanged key.
        if (position && i == *position) continue;
        if (words[i].index_addrm == index && words[i].subindex == subindex && words[i].devid == devid)
            valid = false;
    }
    if (!valid) prompter_.Message(kIndexNotValid);
    return valid;
}

bool EmcyWordForm::New(std::size_t list) {
    const Page& page = pages_[list];
    if (!ValidateWord(list, page.fields[Index], page.fields[Subindex], page.fields[Devid], std::nullopt))
        return false;
    TClWEmcy word;
    word.index_addrm = page.fields[Index];
    word.subindex = page.fields[Subindex];
    word.devid = page.fields[Devid];
    // The new word's bits are all empty and the word is not selected. Its label comes from
    // NextWordNumber.
    Append(list, std::move(word), NextWordNumber(list));
    return true;
}

void EmcyWordForm::Modify(std::size_t list) {
    if (std::optional<std::size_t> node = pages_[list].selectedNode) ModifySelected(*node, list);
}

void EmcyWordForm::ModifySelected(std::size_t node, std::size_t list) {
    Page& page = pages_[list];
    const std::size_t position = node / kNodesPerWord;
    const std::size_t k = node % kNodesPerWord;
    // Guards against a stale node index. A bit node with remainder k maps to bits[k - 1].
    if (position >= page.words.size()) return;
    TClWEmcy& word = page.words[position];
    if (k == 0) {
        if (!ValidateWord(list, page.fields[Index], page.fields[Subindex], page.fields[Devid], position))
            return;
        word.index_addrm = page.fields[Index];
        word.subindex = page.fields[Subindex];
        word.devid = page.fields[Devid];
        return;
    }
    ClEbm& bit = word.bits[k - 1];
    // The mask bytes are stored as typed and before any packing, so if packing fails only poscomp
    // keeps its earlier value.
    bit.b0 = page.fields[MaskByte1];
    bit.b1 = page.fields[MaskByte2];
    // Both Emcy byte fields empty leave the position undefined, as a bit never defined has it.
    if (page.fields[EmcyByte1].empty() && page.fields[EmcyByte2].empty()) {
        bit.poscomp.clear();
        return;
    }
    // When just one Emcy byte field is empty, both still go to PackPoscomp and its strict parsing
    // decides. A failure is reported through prompter_.
    RunReported(prompter_,
                [&] { bit.poscomp = PackPoscomp(page.fields[EmcyByte1], page.fields[EmcyByte2]); });
}

bool EmcyWordForm::Delete(std::size_t list) {
    Page& page = pages_[list];
    // Only a node index divisible by 17 selects a word, so bit nodes cannot be deleted.
    if (!page.selectedNode || *page.selectedNode % kNodesPerWord != 0) return false;
    const std::size_t position = *page.selectedNode / kNodesPerWord;
    page.words.erase(page.words.begin() + std::ptrdiff_t(position));
    // The labels of the remaining words keep their numbers.
    page.labels.erase(page.labels.begin() + std::ptrdiff_t(position));
    // The fields keep showing the deleted word's values.
    page.selectedNode.reset();
    return true;
}

namespace {

struct WordLists {
    // A snapshot of both pages' words and labels, without the selection or the fields, for
    // SaveState and RestoreState.
    std::array<std::vector<TClWEmcy>, EmcyWordForm::kListCount> words;
    std::array<std::vector<std::string>, EmcyWordForm::kListCount> labels;
    bool operator==(const WordLists&) const = default;
};

} // namespace

std::unique_ptr<canopen::EditorState> EmcyWordForm::SaveState() const {
    // Copies the lists, so later edits do not change the saved state.
    return std::make_unique<canopen::StateOf<WordLists>>(
        WordLists{{pages_[0].words, pages_[1].words}, {pages_[0].labels, pages_[1].labels}});
}

void EmcyWordForm::RestoreState(const canopen::EditorState& state) {
    const WordLists& lists = canopen::StateValue<WordLists>(state);
    for (std::size_t list = 0; list < kListCount; ++list) {
        pages_[list].words = lists.words[list];
        pages_[list].labels = lists.labels[list];
        // Re-selecting drops a node that lies beyond the restored tree, and refreshes the fields
        // and captions for one that remains.
        SelectNode(list, pages_[list].selectedNode);
    }
}

} // namespace zantor
