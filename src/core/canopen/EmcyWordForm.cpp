#include "canopen/EmcyWordForm.h"

#include "canopen/SaveOrder.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

namespace zantor {

namespace {

// Positions of the attributes, and of the import's columns counted from 0.
constexpr std::size_t kIndexAddrm = 0, kSubindex = 1, kExtdata = 2, kDevid = 3, kFirstBit = 4;
constexpr std::size_t kAttributeCount = kFirstBit + 3 * TClWEmcy::kBitCount;

const grid::Schema& Schema() {
    static const grid::Schema schema = [] {
        grid::Schema s;
        for (const std::string& name : EmcyWordAttributes())
            s.columns.push_back({.title = name, .attribute = name});
        return s;
    }();
    return schema;
}

// A word from its 52 values in attribute order; the list selector is left to the caller.
TClWEmcy WordFromValues(const std::vector<std::string>& values) {
    TClWEmcy word;
    word.index_addrm = values[kIndexAddrm];
    word.subindex = values[kSubindex];
    word.devid = values[kDevid];
    for (std::size_t n = 0; n < TClWEmcy::kBitCount; ++n) {
        ClEbm& bit = word.bits[n];
        bit.b0 = values[kFirstBit + 3 * n];
        bit.b1 = values[kFirstBit + 3 * n + 1];
        bit.poscomp = values[kFirstBit + 3 * n + 2];
    }
    return word;
}

std::vector<std::string> ValuesOfWord(const TClWEmcy& word, const std::string& extdata) {
    std::vector<std::string> values;
    values.reserve(kAttributeCount);
    values.push_back(word.index_addrm);
    values.push_back(word.subindex);
    values.push_back(extdata);
    values.push_back(word.devid);
    for (const ClEbm& bit : word.bits) {
        values.push_back(bit.b0);
        values.push_back(bit.b1);
        values.push_back(bit.poscomp);
    }
    return values;
}

// "Rows 3, 5 <where> belong to neither list <why> and <plural>", with <singular> for one row.
std::string PassedOverText(const std::vector<std::size_t>& rows, const std::string& row,
                           const std::string& where, const std::string& why, const std::string& singular,
                           const std::string& plural) {
    const bool one = rows.size() == 1;
    std::string text = row + (one ? " " : "s ");
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i ? ", " : "") + std::to_string(rows[i]);
    return text + " " + where + (one ? " belongs" : " belong") + " to neither list " + why + " and " +
           (one ? singular : plural);
}

} // namespace

std::string PackPoscomp(std::string_view e1, std::string_view e2) {
    const auto high = static_cast<std::uint32_t>(IntegerText::Strict(e1));
    const auto low = static_cast<std::uint32_t>(IntegerText::Strict(e2));
    return std::to_string((high * 16u + low) & 0xFFFFu);
}

std::pair<std::string, std::string> UnpackPoscomp(std::string_view poscomp) {
    const std::uint32_t v = static_cast<std::uint32_t>(IntegerText::Strict(poscomp)) & 0xFFFFu;
    return {std::to_string(v / 16), std::to_string(v % 16)};
}

const std::vector<std::string>& EmcyWordAttributes() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n = {"index_addrm", "subindex", "extdata", "devid"};
        for (std::size_t bit = 0; bit < TClWEmcy::kBitCount; ++bit) {
            const std::string prefix = "bit" + std::to_string(bit);
            n.push_back(prefix + "_b0");
            n.push_back(prefix + "_b1");
            n.push_back(prefix + "_poscomp");
        }
        return n;
    }();
    return names;
}

EmcyWordForm::EmcyWordForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : EditorBase(workspace, prompter, chooser, 1) {}

void EmcyWordForm::ClearAll() {
    pages_ = {};
    passedOverRows_.clear();
    skippedRecords_.clear();
}

void EmcyWordForm::Append(std::size_t list, TClWEmcy word, std::string label) {
    pages_[list].words.push_back(std::move(word));
    pages_[list].labels.push_back(std::move(label));
}

void EmcyWordForm::Load() {
    ClearAll();
    const xml::ReadResult result =
        xml::ReadFile(workspace_.state.paths.emcyword, [this](pugi::xml_node root) {
            std::optional<grid::ReadStop> stop =
                grid::ReadRows(root, Schema(), [this](const grid::RowRecord& row) {
                    if (!row.Complete()) return true;
                    const std::int32_t list = IntegerText::Strict(row.values[kExtdata]);
                    if (list == 0 || list == 1) {
                        Append(std::size_t(list), WordFromValues(row.values),
                               std::to_string(pages_[std::size_t(list)].words.size()));
                    } else {
                        passedOverRows_.push_back(row.position + 1);
                    }
                    return true;
                });
            if (stop) throw AppError(grid::DescribeStop(*stop, kTableName));
        });
    loadedWhole_ = result.outcome != xml::ReadOutcome::Failed && passedOverRows_.empty();
    if (std::string text = xml::ReadMessage(result, {}); !text.empty()) prompter_.Message(text);
    if (!passedOverRows_.empty())
        prompter_.Message(PassedOverText(
            passedOverRows_, "Row", "of " + workspace_.state.paths.emcyword.filename().string(),
            "(extdata is neither 0 nor 1)", "was passed over; \"OK\" writes the file without it.",
            "were passed over; \"OK\" writes the file without them."));
}

std::vector<std::size_t> EmcyWordForm::SaveOrder(const std::vector<std::array<std::int32_t, 3>>& keys) {
    return canopen::AscendingLaterFirst(keys);
}

void EmcyWordForm::Save() {
    // Every key is converted before anything is written, so a bad one leaves the file as it was.
    std::array<std::vector<std::size_t>, kListCount> orders;
    for (std::size_t list = 0; list < kListCount; ++list) {
        const Page& page = pages_[list];
        std::vector<std::array<std::int32_t, 3>> keys;
        for (std::size_t i = 0; i < page.words.size(); ++i) {
            const TClWEmcy& word = page.words[i];
            std::array<std::int32_t, 3> key{};
            const std::pair<const char*, const std::string*> parts[] = {
                {"devid", &word.devid}, {"index_addrm", &word.index_addrm}, {"subindex", &word.subindex}};
            for (std::size_t k = 0; k < 3; ++k) {
                std::optional<std::int32_t> value = IntegerText::Parse(*parts[k].second);
                if (!value)
                    throw AppError(IntegerText::InvalidMessage(*parts[k].second) + "\nThe " + parts[k].first +
                                   " of word W" + page.labels[i] + " of \"" + kPageCaptions[list] + "\".");
                key[k] = *value;
            }
            keys.push_back(key);
        }
        orders[list] = SaveOrder(keys);
    }
    xml::WriteFile(workspace_.state.paths.emcyword, kTableName, [&](pugi::xml_node root) {
        for (std::size_t list = 0; list < kListCount; ++list) {
            const std::string extdata = std::to_string(list);
            for (std::size_t i : orders[list])
                grid::AppendRow(root, Schema(), ValuesOfWord(pages_[list].words[i], extdata));
        }
    });
}

grid::CsvLines EmcyWordForm::ExportLines() const {
    grid::CsvLines lines;
    for (const Page& page : pages_) {
        for (const TClWEmcy& word : page.words) {
            // The export puts devid third and a "0" fourth, whatever the list.
            std::vector<std::string> values = ValuesOfWord(word, "0");
            std::swap(values[kExtdata], values[kDevid]);
            lines.push_back(std::move(values));
        }
    }
    return lines;
}

std::string EmcyWordForm::SkippedRecordsMessage() const {
    if (skippedRecords_.empty()) return {};
    return PassedOverText(skippedRecords_, "Sheet row", std::string("of \"") + kTableName + "\"",
                          "(column 3 is neither 0 nor 1)", "was not imported.", "were not imported.");
}

void EmcyWordForm::ClearForImport() {
    ClearAll();
}

void EmcyWordForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t list = canopen::ColumnInteger(record, kExtdata + 1);
    std::vector<std::string> values(kAttributeCount);
    for (std::size_t c = 0; c < kAttributeCount; ++c)
        values[c] = canopen::ColumnText(record, c + 1);
    if (list == 0 || list == 1) {
        Append(std::size_t(list), WordFromValues(values),
               std::to_string(pages_[std::size_t(list)].words.size()));
    } else {
        skippedRecords_.push_back(record.sheetRow);
    }
}

std::string EmcyWordForm::NodeLabel(std::size_t list, std::size_t node) const {
    const std::size_t k = node % kNodesPerWord;
    if (k == 0) return "W" + pages_[list].labels[node / kNodesPerWord];
    return "Bit" + std::to_string(k - 1);
}

std::string EmcyWordForm::NextWordNumber(std::size_t list) const {
    const std::vector<std::string>& labels = pages_[list].labels;
    if (labels.empty()) return "0";
    return std::to_string(std::stoull(labels.back()) + 1);
}

void EmcyWordForm::SelectNode(std::size_t list, std::optional<std::size_t> node) {
    Page& page = pages_[list];
    if (node && *node >= NodeCount(list)) node.reset();
    page.selectedNode = node;
    if (node) ShowSelection(*node, list);
}

void EmcyWordForm::ShowSelection(std::size_t node, std::size_t list) {
    Page& page = pages_[list];
    const std::size_t position = node / kNodesPerWord;
    const std::size_t k = node % kNodesPerWord;
    wordGroupCaption = "Word n°" + std::to_string(position) + " Emcy Define ";
    // A word node has no bit to number.
    bitGroupCaption = k == 0 ? kBitCaption : "Mask BIT n°" + std::to_string(k - 1) + " Define";
    const TClWEmcy& word = page.words[position];
    page.fields[Index] = word.index_addrm;
    page.fields[Subindex] = word.subindex;
    page.fields[Devid] = word.devid;
    if (k == 0) {
        for (Field f : {MaskByte1, MaskByte2, EmcyByte1, EmcyByte2})
            page.fields[f].clear();
        return;
    }
    const ClEbm& bit = word.bits[k - 1];
    page.fields[MaskByte1] = bit.b0;
    page.fields[MaskByte2] = bit.b1;
    RunReported(prompter_, [&] {
        auto [e1, e2] = UnpackPoscomp(bit.poscomp);
        page.fields[EmcyByte1] = std::move(e1);
        page.fields[EmcyByte2] = std::move(e2);
    });
}

bool EmcyWordForm::ValidateWord(std::size_t list, const std::string& index, const std::string& subindex,
                                const std::string& devid, std::optional<std::size_t> position) {
    bool valid = !index.empty() && !subindex.empty() && !devid.empty();
    const std::vector<TClWEmcy>& words = pages_[list].words;
    for (std::size_t i = 0; valid && i < words.size(); ++i) {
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
    bit.b0 = page.fields[MaskByte1];
    bit.b1 = page.fields[MaskByte2];
    RunReported(prompter_,
                [&] { bit.poscomp = PackPoscomp(page.fields[EmcyByte1], page.fields[EmcyByte2]); });
}

bool EmcyWordForm::Delete(std::size_t list) {
    Page& page = pages_[list];
    if (!page.selectedNode || *page.selectedNode % kNodesPerWord != 0) return false;
    const std::size_t position = *page.selectedNode / kNodesPerWord;
    page.words.erase(page.words.begin() + std::ptrdiff_t(position));
    page.labels.erase(page.labels.begin() + std::ptrdiff_t(position));
    page.selectedNode.reset();
    return true;
}

} // namespace zantor
