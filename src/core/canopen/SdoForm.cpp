/*
 * Edits sdo.xml as two grids, one per direction. Load splits each file entry into an RW cell and
 * seven field cells, and Save rebuilds entries from the filled rows of each grid, in SdoFileOrder,
 * before one atomic write. TakeRecord maps a workbook record's conf and columns onto a row the
 * same way. The EDS path runs ImportEdsFile, which checks the dialog's texts, asks for a file and
 * reads it, then calls ImportEds, which appends one row per variable that is in range and not
 * already held. EdsImportMessage and EdsAddedText then word the report.
 */
#include "canopen/SdoForm.h"

#include "canopen/SdoFile.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

#include <cstdio>
#include <iterator>
#include <set>

namespace zantor {

namespace {

grid::Schema SdoSchema() {
    // The five right-hand columns hold the target address and are shaded.
    static constexpr const char* kTitles[] = {"RW",    "Index",    "Subindex", "devID",
                                              "Index", "Subindex", "nbyte",    "mnemonico"};
    grid::Schema schema;
    schema.numberTitle = "N";
    for (std::size_t i = 0; i < std::size(kTitles); ++i)
        schema.columns.push_back({.title = kTitles[i], .shaded = i >= 3});
    return schema;
}

// The RW cell: "1" for a set flag; only a cell holding exactly "1" sets it.
std::string RwCell(bool rw) {
    return rw ? "1" : "0";
}

std::string HexIndex(std::int64_t index) {
    char text[16];
    // At least four uppercase hex digits: a device index 0x1000 with offset 0x2000 shows as
    // "0x3000". The 16-byte buffer fits "0x" and the eight digits of any unsigned value.
    std::snprintf(text, sizeof text, "0x%04X", static_cast<unsigned>(index));
    return text;
}

std::string ObjectText(std::int64_t index, unsigned subIndex, const std::string& name) {
    return HexIndex(index) + " sub " + std::to_string(subIndex) + " \"" + name + "\"";
}

} // namespace

SdoForm::SdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : DirectionTablesEditor(workspace, prompter, chooser, kTableName, kFileName, SdoSchema(), kEntryRows, 0) {
}

std::string SdoForm::ExportedFlag(std::size_t direction, const std::string& cell) const {
    // Direction 1 with cell "1" sets bit 0 and bit 4, giving "17". Direction 0 with any other cell
    // gives "0".
    return std::to_string(canopen::kConf.Encode(direction, cell == "1"));
}

void SdoForm::Load() {
    BeginLoad();
    ResetGrids();
    canopen::TableRows<canopen::SdoEntry> file = canopen::ReadSdoFile(FilePath());
    std::vector<std::string> cells;
    for (canopen::SdoEntry& entry : file.rows) {
        // The vector is reused across entries. The fields are moved out, not copied, because
        // file.rows is not read again.
        cells.assign(1, RwCell(entry.rw));
        std::move(entry.fields.begin(), entry.fields.end(), std::back_inserter(cells));
        Append(entry.direction, cells);
    }
    xml::ReadMessages messages;
    // With notFound empty, ShowRead gets no text for a file that is not there.
    messages.notFound.clear();
    ShowRead(file.read, messages);
}

bool SdoForm::Save() {
    std::vector<canopen::SdoEntry> entries;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const std::vector<std::size_t> rows = FilledRows(d);
        std::vector<std::array<std::string, 2>> keys;
        for (std::size_t r : rows)
            keys.push_back({table(d).Cell(r, 2), table(d).Cell(r, 3)});
        for (std::size_t i : canopen::SdoFileOrder(keys)) {
            std::span<const std::string> cells = table(d).Row(rows[i]);
            // Only a cell holding exactly "1" sets rw; "01" or "yes" clears it.
            canopen::SdoEntry entry{.direction = d, .rw = cells[0] == "1"};
            std::copy(cells.begin() + 1, cells.end(), entry.fields.begin());
            entries.push_back(std::move(entry));
        }
    }
    // The hold lives until Save returns, so it covers the write.
    const SaveHold hold = HoldProject();
    canopen::WriteSdoFile(FilePath(), entries);
    return true;
}

void SdoForm::TakeRecord(const workbook::Record& record) {
    // Record column 1 is conf, and columns 2 to 8 are the seven fields in sdo.xml order. For
    // example, conf 17 gives direction 1 and RW "1".
    const std::int32_t conf = canopen::ColumnInteger(record, 1);
    std::vector<std::string> cells(table(0).schema().columns.size());
    cells[0] = RwCell(canopen::kConf.Flag(conf));
    for (std::size_t c = 1; c < cells.size(); ++c)
        cells[c] = canopen::ColumnText(record, c + 1);
    Append(canopen::kConf.Direction(conf), cells);
}

SdoForm::EdsImportResult SdoForm::ImportEds(const canopen::EdsDevice& device, const EdsImport& how) {
    // A node id given in the dialog wins over the device file's own. Both checks throw before any
    // row is added.
    const std::optional<int> node = how.nodeId ? how.nodeId : device.nodeId;
    if (!node)
        throw AppError("The file gives no node id ([DeviceComissioning] NodeID); give the device's node id.");
    if (*node < 1 || *node > 127)
        throw AppError("The node id " + std::to_string(*node) + " is not one from 1 to 127.");

    const std::size_t d = how.direction;
    // Compared as numbers, as the check of the table compares them.
    std::set<std::pair<std::int32_t, std::int32_t>> taken;
    for (std::size_t r : FilledRows(d)) {
        const std::optional<std::int32_t> index = IntegerText::Parse(table(d).Cell(r, 2));
        const std::optional<std::int32_t> sub = IntegerText::Parse(table(d).Cell(r, 3));
        if (index && sub) taken.insert({*index, *sub});
    }

    EdsImportResult result;
    for (const canopen::EdsUnsized& object : device.unsized)
        result.leftOut.push_back(ObjectText(object.index, object.subIndex, object.name) + " is " +
                                 object.why);
    AppendAfterEntries(d);
    for (const canopen::EdsVariable& v : device.variables) {
        // Computed in 64 bits so that a large offset cannot overflow: index 0x1000 with offset
        // -0x2000 gives -4096, which is left out.
        const std::int64_t virtualIndex = std::int64_t(v.index) + how.indexOffset;
        if (virtualIndex < 0 || virtualIndex > 0xFFFF) {
            result.leftOut.push_back(ObjectText(v.index, v.subIndex, v.name) + ": the virtual index " +
                                     std::to_string(virtualIndex) + " is beyond 0x0000 to 0xFFFF");
            continue;
        }
        // The new pair stays in the set, so a second variable that lands on the same virtual index
        // and sub-index is left out as well.
        if (!taken.insert({std::int32_t(virtualIndex), v.subIndex}).second) {
            result.leftOut.push_back(ObjectText(v.index, v.subIndex, v.name) + ": the grid holds index " +
                                     HexIndex(virtualIndex) + " sub-index " + std::to_string(v.subIndex) +
                                     " already");
            continue;
        }
        const std::string sub = std::to_string(v.subIndex);
        // Cells in grid order: RW, virtual index, sub-index, node, the device's own index, the
        // same sub-index, size in bytes, and name.
        const std::string cells[] = {RwCell(v.writable),
                                     HexIndex(virtualIndex),
                                     sub,
                                     std::to_string(*node),
                                     HexIndex(v.index),
                                     sub,
                                     std::to_string(v.bytes),
                                     v.name};
        Append(d, cells);
        ++result.taken;
    }
    return result;
}

std::optional<std::string> SdoForm::EdsChoiceProblem(const EdsChoice& choice) {
    // An empty node id is allowed here and means the device file's own is used later.
    if (!choice.nodeId.empty()) {
        const std::optional<std::int32_t> node = IntegerText::Parse(choice.nodeId);
        if (!node || *node < 1 || *node > 127)
            return "The node id '" + choice.nodeId + "' is not one from 1 to 127.";
    }
    if (std::optional<std::string> problem = IndexOffsetProblem(choice.indexOffset))
        return "Index offset: " + *problem;
    return std::nullopt;
}

std::optional<std::string> SdoForm::IndexOffsetProblem(const std::string& text) {
    const std::optional<std::int32_t> offset = IntegerText::Parse(text);
    if (!offset) return IntegerText::InvalidMessage(text);
    // A text such as 0xFFFFFFFF would otherwise wrap round to -1: an index is 16 bits, and so is its shift.
    const bool wrapped = *offset < 0 && text.find('-') == std::string::npos;
    if (wrapped || *offset < -0xFFFF || *offset > 0xFFFF)
        return "'" + text + "' is out of range: an index offset lies from -0xFFFF to 0xFFFF.";
    return std::nullopt;
}

bool SdoForm::ImportEdsFile(std::size_t direction, const EdsChoice& choice) {
    if (std::optional<std::string> problem = EdsChoiceProblem(choice)) {
        prompter_.Error(*problem);
        return false;
    }
    const std::optional<std::filesystem::path> file = chooser_.OpenFile(
        "EDS and DCF files (*.eds *.dcf *.EDS *.DCF);;All files (*)", workspace_.ProjectFolder(), "Open EDS");
    if (!file) return false;
    bool added = false;
    RunReported(prompter_, [&] {
        std::optional<int> node;
        // EdsChoiceProblem has already refused a node text that does not parse or lies outside 1
        // to 127.
        if (!choice.nodeId.empty()) node = IntegerText::Parse(choice.nodeId);
        const canopen::EdsDevice device =
            canopen::ReadEdsFile(*file, {.communicationArea = choice.communicationArea, .nodeId = node});
        const EdsImportResult result = ImportEds(
            device,
            {.direction = direction, .nodeId = node, .indexOffset = *IntegerText::Parse(choice.indexOffset)});
        // Only the count decides the result, so an import that left out every object returns false
        // even though the file was read.
        added = result.taken > 0;
        // The window shows no more lines than fit on the screen.
        prompter_.Message(EdsAddedText(result.taken) + " to \"" + kPageCaptions[direction] + "\"." +
                          EdsImportMessage(result, 25));
    });
    return added;
}

std::string SdoForm::EdsAddedText(std::size_t taken) {
    return std::to_string(taken) + (taken == 1 ? " entry was added" : " entries were added");
}

std::string SdoForm::EdsImportMessage(const EdsImportResult& result, std::size_t maxLines) {
    // For example, 30 left-out objects with maxLines 25 give the heading, 25 lines and "... and 5
    // more.".
    if (result.leftOut.empty()) return {};
    const std::size_t n = result.leftOut.size();
    std::string text = "\n" + std::to_string(n) + (n == 1 ? " object was" : " objects were") + " left out:";
    for (std::size_t i = 0; i < result.leftOut.size() && i < maxLines; ++i)
        text += "\n" + result.leftOut[i];
    if (result.leftOut.size() > maxLines)
        text += "\n... and " + std::to_string(result.leftOut.size() - maxLines) + " more.";
    return text;
}

} // namespace zantor
