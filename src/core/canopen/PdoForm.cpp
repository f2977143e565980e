#include "canopen/PdoForm.h"

#include "canopen/StoredPdoFile.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/Ports.h"
#include "platform/SaveSet.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

#include <algorithm>

namespace zantor {

namespace {

constexpr std::size_t kFlag = static_cast<std::size_t>(PdoForm::Column::EnBypass) - 1;
// The worksheet's en_bypass: its direction bit has the opposite sense of the file's. The export writes
// it as two digits, "1" or "0" for the direction, then the flag, which read as decimal set the same bits.
constexpr canopen::DirectionAndFlag kSheetEnBypass{2, 1, 1};
// A message names this many entries, then counts the rest.
constexpr std::size_t kListed = 10;

grid::Schema PdoSchema() {
    grid::Schema schema;
    schema.numberTitle = "N";
    schema.columns = {
        {.title = "cobid"},
        {.title = "id_dev_orig"},
        {.title = "en_bypass"},
        {.title = "posind", .shaded = true},
        {.title = "n_tpdo", .shaded = true},
    };
    return schema;
}

bool FlagSet(const std::string& cell) {
    return cell == "1";
}

std::vector<std::string> Cells(const canopen::PdoEntry& e) {
    using canopen::PdoEntry;
    return {e.fields[PdoEntry::Cobid], e.fields[PdoEntry::IdDevOrig], e.bypass ? "1" : "0",
            e.fields[PdoEntry::Posind], e.fields[PdoEntry::NTpdo]};
}

} // namespace

PdoForm::PdoForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : DirectionTablesEditor(workspace, prompter, chooser, kTableName, kFileName, PdoSchema(), kEntryRows,
                            kFlag) {}

std::string PdoForm::ExportedFlag(std::size_t direction, const std::string& cell) const {
    return std::string(direction == 0 ? "0" : "1") + (FlagSet(cell) ? "1" : "0");
}

void PdoForm::Load() {
    BeginLoad();
    ResetGrids();
    const canopen::TableRows<canopen::PdoEntry> file = canopen::ReadPdoFile(FilePath());
    for (const canopen::PdoEntry& entry : file.rows)
        Append(entry.direction, Cells(entry));
    ShowRead(file.read, {});
}

PdoForm::Written PdoForm::EntriesInFileOrder() const {
    Written written;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const std::vector<std::size_t> rows = FilledRows(d);
        std::vector<std::int32_t> cobids;
        for (std::size_t r : rows) {
            const std::string& cobid = table(d).Row(r)[0];
            std::optional<std::int32_t> value = IntegerText::Parse(cobid);
            if (!value) {
                const std::string where =
                    "The cobid of row " + std::to_string(r) + " of \"" + kPageCaptions[d] + "\"";
                throw AppError(cobid.empty() ? where + " is empty."
                                             : IntegerText::InvalidMessage(cobid) + "\n" + where + ".");
            }
            cobids.push_back(*value);
        }
        for (std::size_t i : canopen::PdoFileOrder(cobids)) {
            std::span<const std::string> cells = table(d).Row(rows[i]);
            written.entries.push_back({.direction = d,
                                       .bypass = FlagSet(cells[kFlag]),
                                       .fields = {cells[0], cells[1], cells[3], cells[4]}});
            written.rows[d].push_back(rows[i]);
        }
    }
    return written;
}

canopen::PdoNumbers PdoForm::NewNumbers(const canopen::PdoSides& before, const Written& written) const {
    using namespace canopen;
    // A file another program wrote since the load is not what the rows were filled from: only the
    // cobids tell its PDOs apart then.
    if (!FileAsRead()) return PdoNumbersByCobid(before, PdosBySide(written.entries));
    // The grid was filled from this file, its n-th PDO of a direction into row n - 1, and an import
    // fills the rows in the same way. A PDO is the row still holding its cobid; else the row another
    // cobid of it moved to (a sheet in another order); else its own row, whatever was typed over it.
    PdoNumbers numbers;
    for (std::size_t d = 0; d < kDirectionCount; ++d) {
        const std::size_t side = StoredSide(d);
        const std::vector<std::size_t>& rows = written.rows[d];
        auto valueOf = [](const std::string& cobid) { return IntegerText::Parse(cobid); };
        std::vector<std::optional<std::int32_t>> rowValue(rows.size());
        for (std::size_t k = 0; k < rows.size(); ++k)
            rowValue[k] = valueOf(table(d).Row(rows[k])[0]);
        auto placeOfRow = [&](std::size_t row) -> std::optional<std::size_t> {
            const auto at = std::find(rows.begin(), rows.end(), row);
            return at == rows.end() ? std::nullopt : std::optional<std::size_t>(at - rows.begin());
        };
        const std::size_t count = before[side].size();
        std::vector<std::optional<std::size_t>> place(count);
        std::vector<bool> claimed(rows.size(), false);
        auto claim = [&](std::size_t n, std::size_t k) {
            place[n] = k;
            claimed[k] = true;
        };
        for (std::size_t n = 0; n < count; ++n) {
            const std::optional<std::size_t> k = placeOfRow(n);
            if (k && rowValue[*k] && rowValue[*k] == valueOf(before[side][n])) claim(n, *k);
        }
        for (std::size_t n = 0; n < count; ++n) {
            const std::optional<std::int32_t> value = valueOf(before[side][n]);
            for (std::size_t k = 0; !place[n] && value && k < rows.size(); ++k)
                if (!claimed[k] && rowValue[k] == value) claim(n, k);
        }
        for (std::size_t n = 0; n < count; ++n) {
            const std::optional<std::size_t> k = placeOfRow(n);
            if (!place[n] && k && !claimed[*k]) claim(n, *k);
        }
        for (std::size_t n = 0; n < count; ++n)
            numbers[side].push_back(place[n] ? int(*place[n]) + 1 : 0);
    }
    return numbers;
}

std::pair<bool, std::optional<std::string>> PdoForm::RenumberStoredEntries(const Written& written) const {
    using namespace canopen;
    const std::filesystem::path storedFile = ProjectFile(layout::kSdoPdo);
    const TableRows<StoredEntry> stored = ReadStoredPdoFile(storedFile);
    if (stored.rows.empty() && !stored.read.Failed()) return {true, std::nullopt};
    const TableRows<PdoEntry> before = ReadPdoFile(FilePath(), PdoRead::Keys);
    // Without the old table the entries named no PDO, so there is nothing to keep them with.
    if (before.read.result.outcome == xml::ReadOutcome::NotFound) return {true, std::nullopt};
    const PdoSides oldSides = PdosBySide(before.rows);
    const PdoNumbers numbers = NewNumbers(oldSides, written);

    if (stored.read.Failed()) {
        // What was not read cannot be renumbered, and rewriting the file would lose it; so the file
        // stays, and the user decides when the save moves a PDO.
        bool moved = false;
        for (const std::vector<int>& side : numbers)
            for (std::size_t n = 0; n < side.size(); ++n)
                moved = moved || side[n] != int(n) + 1;
        if (!moved) return {true, std::nullopt};
        const bool save = prompter_.Confirm(
            "\"" + storedFile.string() + "\" could not be read whole (row " +
            std::to_string(*stored.read.FirstUnread()) +
            " is the first row not read), so its stored entries cannot be kept with their PDOs: after "
            "this save some of them may belong to other PDOs. Save \"" +
            FilePath().filename().string() + "\" anyway and leave \"" + storedFile.filename().string() +
            "\" as it is?");
        return {save, std::nullopt};
    }
    const Renumbered renumbered = canopen::RenumberStoredEntries(numbers, stored.rows);
    if (!renumbered.changed) return {true, std::nullopt};
    if (!renumbered.lost.empty()) {
        std::string text = "These stored entries of \"" + storedFile.filename().string() +
                           "\" belong to PDOs that are no longer in the table, and the save leaves them out:";
        for (std::size_t i = 0; i < renumbered.lost.size() && i < kListed; ++i) {
            const StoredEntry& e = stored.rows[renumbered.lost[i]];
            const std::vector<std::string>& side = oldSides[e.side];
            const std::string pdo = std::size_t(e.pdo) <= side.size() ? "PDO " + side[e.pdo - 1]
                                                                      : "PDO number " + std::to_string(e.pdo);
            text += std::string(i ? "," : "") + " row " + std::to_string(renumbered.lost[i] + 1) +
                    " (index " + e.index + ", subindex " + e.subindex + ", " + pdo + " on page \"" +
                    kStoredPdoSideNames[e.side] + "\")";
        }
        if (renumbered.lost.size() > kListed)
            text += " and " + std::to_string(renumbered.lost.size() - kListed) + " more";
        if (!prompter_.Confirm(text + ". Save anyway?")) return {false, std::nullopt};
    }
    return {true, SerializeStoredPdo(renumbered.entries)};
}

bool PdoForm::Save() {
    const Written written = EntriesInFileOrder();
    const std::string text = canopen::SerializePdo(written.entries);
    const auto [save, stored] = RenumberStoredEntries(written);
    if (!save) return false;
    const SaveHold hold = HoldProject();
    if (!stored) {
        WriteFileAtomic(FilePath(), text);
        return true;
    }
    // One write for both, so no PDO ever stands at a number its stored entries do not name.
    SaveSet both;
    both.Add(FilePath(), text);
    both.Add(ProjectFile(layout::kSdoPdo), *stored);
    both.Commit();
    return true;
}

void PdoForm::TakeRecord(const workbook::Record& record) {
    const std::int32_t v = canopen::ColumnInteger(record, 3);
    const std::vector<std::string> cells = {canopen::ColumnText(record, 1), canopen::ColumnText(record, 2),
                                            kSheetEnBypass.Flag(v) ? "1" : "0",
                                            canopen::ColumnText(record, 4), canopen::ColumnText(record, 5)};
    Append(kSheetEnBypass.Direction(v), cells);
}

} // namespace zantor
