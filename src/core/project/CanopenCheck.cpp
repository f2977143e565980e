/*
 * Checks one CANopen table of a project folder for values its editor accepts but the gateway
 * cannot use, and reports them as error and warning Findings. Run picks the routine for the table
 * kind. Each routine reads its file through the table's codec, reports a read that stopped early
 * or passed rows over, checks every field of every row it got, and records each row's numeric key
 * per list. It ends with one warning per key repeated within a list. Positions ties each returned
 * row to its row number in the file, so findings name file rows.
 */
#include "project/CanopenCheck.h"

#include "canopen/EmcyFile.h"
#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordFile.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/PdoFile.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoFile.h"
#include "canopen/SdoForm.h"
#include "canopen/StoredPdoFile.h"
#include "canopen/TableRegistry.h"
#include "cobid/CobIdCheck.h"
#include "image/DeviceImage.h"
#include "image/ImageInspect.h"
#include "platform/AppError.h"
#include "settings/PargenFile.h"
#include "text/IntegerText.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <map>
#include <optional>
#include <set>

namespace zantor {

namespace {

using canopen::FileRead;

// CANopen node ids take seven bits, and 0 is no node.
constexpr std::int32_t kLowestNode = 1, kHighestNode = 127;
// These are the inclusive upper bounds that SdoIndex applies; both ranges start at 0.
constexpr std::int32_t kHighestIndex = 0xFFFF, kHighestSubindex = 0xFF;

std::string Quoted(const std::string& text) {
    return "\"" + text + "\"";
}

// "rows 2 and 5", "rows 2, 5 and 9".
std::string RowList(const std::vector<std::size_t>& rows) {
    // A single row takes the singular word. The separator depends on position: nothing before the
    // first number, " and " before the last, and a comma elsewhere.
    std::string text = rows.size() == 1 ? "row " : "rows ";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
    return text;
}

// The network the PDO cobids go on, as pargen.xml gives it; nothing when it does not.
std::optional<NetworkType> ProjectNetwork(const layout::ProjectFiles& files) {
    // A pargen.xml that fails to read and a Type setting that ImageSettingProblem objects to both
    // give nothing. The value is dereferenced only once it is known to be usable.
    try {
        const PargenValues values = ReadPargenFile(files.pargen());
        if (ImageSettingProblem(values, PargenSetting::Type)) return std::nullopt;
        return NetworkTypeFromInt(*values[PargenSetting::Type].value);
    } catch (const AppError&) {
        return std::nullopt;
    }
}

// One key field: its name and the text a row holds.
struct KeyField {
    // Points at a field of a row that the calling routine still holds, so the text is not copied.
    const char* name;
    const std::string* text;
};

class TableChecker {
public:
    explicit TableChecker(const std::filesystem::path& folder) : files_{folder} {}

    // Each table kind runs exactly one routine. The findings are then moved out, so a checker is
    // built anew for each table, as CheckCanopenTable does.
    std::vector<Finding> Run(const canopen::TableKind& table) {
        switch (table.id) {
        case canopen::TableId::Sdo:
            Sdo();
            break;
        case canopen::TableId::Pdo:
            Pdo();
            break;
        case canopen::TableId::StoredPdo:
            StoredPdo();
            break;
        case canopen::TableId::Emcy:
            Emcy();
            break;
        case canopen::TableId::EmcyWord:
            EmcyWord();
            break;
        }
        return std::move(findings_);
    }

private:
    void Error(std::string text) { findings_.push_back({Finding::Kind::Error, std::move(text)}); }
    void Warning(std::string text) { findings_.push_back({Finding::Kind::Warning, std::move(text)}); }

    // Where a row stands, as the findings name it.
    static std::string Where(const char* file, std::size_t row, const std::string& page) {
        return std::string(file) + " row " + std::to_string(row) + " (" + page + "): ";
    }

    // The file rows (from 1) of the rows a codec took, in order: every row up to where the read stopped,
    // but those it passed over.
    static std::vector<std::size_t> Positions(const FileRead& read, std::size_t taken) {
        // For passedOver {2} and taken 3, the loop yields rows 1, 3 and 4, skipping the
        // passed-over row. With taken 0 it yields nothing.
        std::vector<std::size_t> positions;
        const std::set<std::size_t> passed(read.passedOver.begin(), read.passedOver.end());
        for (std::size_t row = 1; positions.size() < taken; ++row)
            if (!passed.count(row)) positions.push_back(row);
        return positions;
    }

    // A file the editor cannot read to its end loses the rest at its next save.
    void ReadWhole(const FileRead& read, const char* file) {
        // The failure detail gets a closing period before the consequence for the editor is added.
        // A nonzero stopRow means the codec took some rows before failing.
        if (read.Failed()) {
            std::string text = read.result.detail;
            if (!text.ends_with('.')) text += '.';
            // A file that does not parse gives the editor no row at all.
            Error(text +
                  (read.stopRow
                       ? " The editor shows the rows before the failure; its next save drops the others."
                       : " The editor shows none of its rows; its next save drops them all."));
        }
        // All passed-over rows go into one finding, with the verb and pronoun matching their
        // count.
        if (!read.passedOver.empty()) {
            const bool one = read.passedOver.size() == 1;
            Error(std::string(file) + ": " + RowList(read.passedOver) + (one ? " belongs" : " belong") +
                  " to no list, extdata being neither 0 nor 1; the editor passes " + (one ? "it" : "them") +
                  " over, and its next save drops " + (one ? "it." : "them."));
        }
    }

    // The field's value, or nothing after telling why it has none. An empty text is only passed over
    // where it stands for a value not set.
    std::optional<std::int32_t> Integer(const std::string& where, const char* field, const std::string& text,
                                        bool emptyAllowed = false) {
        // When emptyAllowed is set, an empty text returns nothing and adds no finding. Otherwise,
        // an empty or unreadable text gets one error and also returns nothing.
        if (text.empty()) {
            if (!emptyAllowed) Error(where + field + " is empty, where an integer belongs.");
            return std::nullopt;
        }
        const std::optional<std::int32_t> value = IntegerText::Parse(text);
        if (!value) Error(where + field + " " + IntegerText::InvalidMessage(text) + ".");
        return value;
    }

    void NodeId(const std::string& where, const char* field, const std::string& text) {
        const std::optional<std::int32_t> value = Integer(where, field, text);
        // A text that does not read already has its error from Integer. So only a value that did
        // read can fail the range, with 0 and 128 among the values that fail.
        if (value && (*value < kLowestNode || *value > kHighestNode))
            Error(where + field + " '" + text + "' is no node id: node ids run from 1 to 127.");
    }

    // An object dictionary index takes 16 bits, a subindex 8; the SDO table's save orders on the low 16
    // bits, so a larger index would stand among others it is not.
    std::optional<std::int32_t> SdoIndex(const std::string& where, const char* field, const std::string& text,
                                         bool subindex) {
        const std::optional<std::int32_t> value = Integer(where, field, text);
        const std::int32_t highest = subindex ? kHighestSubindex : kHighestIndex;
        // Out-of-range values return nothing as well as an error, so StoredPdo skips its later
        // lookup for them. For example, "0x10000" reads as 65536 and fails as an index, and "256"
        // fails as a subindex.
        if (value && (*value < 0 || *value > highest)) {
            Error(where + field + " '" + text + "' is no " + (subindex ? "subindex" : "index") +
                  ": CANopen " +
                  (subindex ? "subindexes run from 0x00 to 0xFF." : "indexes run from 0x0000 to 0xFFFF."));
            return std::nullopt;
        }
        return value;
    }

    // Per list, the rows (from 1) of each key, the key compared as numbers; rows whose key does not
    // read are left out, having their own finding.
    using KeyRows = std::map<std::vector<std::int32_t>, std::vector<std::size_t>>;

    // The key holds each field as a number, so "0x10" and "16" make one key. If any field fails to
    // read, the row is not recorded at all.
    static void NoteKey(KeyRows& keys, std::size_t row, std::initializer_list<const std::string*> texts) {
        std::vector<std::int32_t> key;
        for (const std::string* text : texts) {
            const std::optional<std::int32_t> value = IntegerText::Parse(*text);
            if (!value) return;
            key.push_back(*value);
        }
        keys[key].push_back(row);
    }

    // One warning per key given more than once in a list, naming it by the texts of its first row.
    template <class RowOf>
    void Repeated(const char* file, const std::string& page, const KeyRows& keys, RowOf keyFieldsOfRow) {
        // The map is ordered by key, so warnings come in ascending numeric order. Keys held by a
        // single row are passed over.
        for (const auto& [key, rows] : keys) {
            if (rows.size() < 2) continue;
            std::string named;
            for (const KeyField& field : keyFieldsOfRow(rows.front()))
                named += (named.empty() ? "" : ", ") + std::string(field.name) + " '" + *field.text + "'";
            Warning(std::string(file) + " (" + page + "): " + named + " is given in " + RowList(rows) +
                    " (equal as numbers).");
        }
    }

    // Checks every field of each SDO row except Mnemonico. DevIdB is checked as a node id, the
    // index and subindex fields against their ranges, and all others as plain integers. The key is
    // IndexA with SubindexA, with one key map per direction.
    void Sdo() {
        const auto file = canopen::ReadSdoFile(files_.sdo());
        ReadWhole(file.read, layout::kSdo);
        const std::vector<std::size_t> rows = Positions(file.read, file.rows.size());
        std::array<KeyRows, SdoForm::kDirectionCount> keys;
        // Maps a file row back to its place in file.rows, so the Repeated callback, which receives
        // file rows, can find the entry.
        std::map<std::size_t, std::size_t> entryOfRow;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            const canopen::SdoEntry& e = file.rows[i];
            entryOfRow[rows[i]] = i;
            const std::string where = Where(layout::kSdo, rows[i], SdoForm::kPageCaptions[e.direction]);
            for (std::size_t f = 0; f < canopen::SdoEntry::FieldCount; ++f) {
                if (f == canopen::SdoEntry::Mnemonico) continue;
                if (f == canopen::SdoEntry::DevIdB) {
                    NodeId(where, canopen::kSdoAttributes[f], e.fields[f]);
                } else if (f == canopen::SdoEntry::IndexA || f == canopen::SdoEntry::IndexB ||
                           f == canopen::SdoEntry::SubindexA || f == canopen::SdoEntry::SubindexB) {
                    SdoIndex(where, canopen::kSdoAttributes[f], e.fields[f],
                             f == canopen::SdoEntry::SubindexA || f == canopen::SdoEntry::SubindexB);
                } else {
                    Integer(where, canopen::kSdoAttributes[f], e.fields[f]);
                }
            }
            NoteKey(keys[e.direction], rows[i],
                    {&e.fields[canopen::SdoEntry::IndexA], &e.fields[canopen::SdoEntry::SubindexA]});
        }
        for (std::size_t d = 0; d < keys.size(); ++d)
            Repeated(layout::kSdo, SdoForm::kPageCaptions[d], keys[d], [&](std::size_t row) {
                const canopen::SdoEntry& e = file.rows[entryOfRow[row]];
                return std::vector<KeyField>{{"IndexA", &e.fields[canopen::SdoEntry::IndexA]},
                                             {"SubindexA", &e.fields[canopen::SdoEntry::SubindexA]}};
            });
    }

    void Pdo() {
        const auto file = canopen::ReadPdoFile(files_.rpdodef());
        ReadWhole(file.read, layout::kRpdoDef);
        const std::optional<NetworkType> type = ProjectNetwork(files_);
        // Without a network type, one warning covers all rows. With a type, only cobids that read
        // as integers go on to the range check.
        if (!type && !file.rows.empty())
            Warning(std::string("The cobids of ") + layout::kRpdoDef +
                    " are not checked against a range, as pargen.xml gives no network type.");
        const std::vector<std::size_t> rows = Positions(file.read, file.rows.size());
        std::array<KeyRows, PdoForm::kDirectionCount> keys;
        std::map<std::size_t, std::size_t> entryOfRow;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            const canopen::PdoEntry& e = file.rows[i];
            entryOfRow[rows[i]] = i;
            const std::string where = Where(layout::kRpdoDef, rows[i], PdoForm::kPageCaptions[e.direction]);
            const std::string& cobid = e.fields[canopen::PdoEntry::Cobid];
            // ParseCobId refusing a cobid that Integer did read is reported as out of the network
            // type's range, from 0 to the type's highestId.
            if (Integer(where, "cobid", cobid) && type && !ParseCobId(cobid, *type))
                Error(where + "cobid '" + cobid + "' is outside " + HexCobId(0, *type) + " to " +
                      HexCobId(Traits(*type).highestId, *type) + ", the identifiers of " +
                      Traits(*type).name + ".");
            NodeId(where, "id_dev_orig", e.fields[canopen::PdoEntry::IdDevOrig]);
            Integer(where, "posind", e.fields[canopen::PdoEntry::Posind]);
            Integer(where, "n_tpdo", e.fields[canopen::PdoEntry::NTpdo]);
            // The cobid alone is the key, with one map per direction, so a cobid that appears in
            // both directions is not a duplicate.
            NoteKey(keys[e.direction], rows[i], {&cobid});
        }
        for (std::size_t d = 0; d < keys.size(); ++d)
            Repeated(layout::kRpdoDef, PdoForm::kPageCaptions[d], keys[d], [&](std::size_t row) {
                return std::vector<KeyField>{
                    {"cobid", &file.rows[entryOfRow[row]].fields[canopen::PdoEntry::Cobid]}};
            });
    }

    // Reads the stored-PDO file in full, and the PDO and SDO files in their key-only modes. An
    // entry's PDO number is checked against the PDO count of its side only when the PDO file read
    // whole. Its index and subindex are compared with the SDO table's keys on the same side.
    void StoredPdo() {
        const auto file = canopen::ReadStoredPdoFile(files_.sdopdo());
        ReadWhole(file.read, layout::kSdoPdo);
        // The PDO numbers point into rpdodef.xml; only a whole read of it says which PDOs are there.
        const auto pdos = canopen::ReadPdoFile(files_.rpdodef(), canopen::PdoRead::Keys);
        const canopen::PdoSides sides = canopen::PdosBySide(pdos.rows);
        if (!pdos.read.Whole() && !file.rows.empty())
            Warning(std::string("The PDOs the entries of ") + layout::kSdoPdo + " name are not checked, as " +
                    layout::kRpdoDef + " cannot be read whole.");
        // The virtual indexes of the SDO access table, which the editor keeps apart from the stored ones.
        const auto sdo = canopen::ReadSdoFile(files_.sdo(), canopen::SdoRead::Keys);
        const std::vector<std::size_t> sdoRows = Positions(sdo.read, sdo.rows.size());
        // SDO rows are filed by their direction and looked up by a stored entry's side, so
        // direction d and side d are treated as the same page.
        std::array<KeyRows, canopen::kStoredPdoSides> sdoKeys;
        for (std::size_t i = 0; i < sdo.rows.size(); ++i)
            NoteKey(sdoKeys[sdo.rows[i].direction], sdoRows[i],
                    {&sdo.rows[i].fields[canopen::SdoEntry::IndexA],
                     &sdo.rows[i].fields[canopen::SdoEntry::SubindexA]});

        const std::vector<std::size_t> rows = Positions(file.read, file.rows.size());
        std::array<KeyRows, canopen::kStoredPdoSides> keys;
        std::map<std::size_t, std::size_t> entryOfRow;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            const canopen::StoredEntry& e = file.rows[i];
            entryOfRow[rows[i]] = i;
            const std::string page = "page " + Quoted(canopen::kStoredPdoSideNames[e.side]);
            const std::string where = Where(layout::kSdoPdo, rows[i], page);
            const std::optional<std::int32_t> index = SdoIndex(where, "index", e.index, false);
            const std::optional<std::int32_t> subindex = SdoIndex(where, "subindex", e.subindex, true);
            Integer(where, "poscomp", e.poscomp);
            // A PDO number greater than the side's count is reported. For a side listing 3 PDOs,
            // pdo 4 fails while pdo 3 passes.
            if (pdos.read.Whole() && std::size_t(e.pdo) > sides[e.side].size())
                Error(where + "nrpdo " + std::to_string(canopen::Nrpdo(e.side, e.pdo)) + " names PDO " +
                      std::to_string(e.pdo) + " of " + page + ", where " + layout::kRpdoDef + " lists " +
                      std::to_string(sides[e.side].size()) + (sides[e.side].size() == 1 ? " PDO" : " PDOs") +
                      "; the stored-PDO editor does not show the entry, and its next save drops it.");
            // Only an index and subindex that both read and are in range are looked up. SDO rows
            // whose key did not read were never recorded, so they cannot match.
            if (index && subindex) {
                const auto taken = sdoKeys[e.side].find({*index, *subindex});
                if (taken != sdoKeys[e.side].end())
                    Warning(where + "index '" + e.index + "', subindex '" + e.subindex +
                            "' is also the virtual index of " + layout::kSdo + " " + RowList(taken->second) +
                            " (" + SdoForm::kPageCaptions[e.side] +
                            "), which the stored-PDO editor refuses for an entry of this page.");
            }
            NoteKey(keys[e.side], rows[i], {&e.index, &e.subindex});
        }
        for (std::size_t s = 0; s < keys.size(); ++s)
            Repeated(layout::kSdoPdo, "page " + Quoted(canopen::kStoredPdoSideNames[s]), keys[s],
                     [&](std::size_t row) {
                         const canopen::StoredEntry& e = file.rows[entryOfRow[row]];
                         return std::vector<KeyField>{{"index", &e.index}, {"subindex", &e.subindex}};
                     });
    }

    // Checks id_dev as a node id and every text after it as an integer; texts before id_dev are
    // not checked. The key is id_dev alone, per list.
    void Emcy() {
        const auto file = canopen::ReadEmcyFile(files_.emcydef());
        ReadWhole(file.read, layout::kEmcyDef);
        const std::vector<std::size_t> rows = Positions(file.read, file.rows.size());
        std::array<KeyRows, EmcyForm::kListCount> keys;
        std::map<std::size_t, std::size_t> entryOfRow;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            const canopen::EmcyEntry& e = file.rows[i];
            entryOfRow[rows[i]] = i;
            const std::string where = Where(layout::kEmcyDef, rows[i], EmcyForm::kPageCaptions[e.list]);
            NodeId(where, canopen::kEmcyAttributes[TClEmcy::id_dev], e.entry.texts[TClEmcy::id_dev]);
            for (std::size_t t = TClEmcy::id_dev + 1; t < TClEmcy::TextCount; ++t)
                Integer(where, canopen::kEmcyAttributes[t], e.entry.texts[t]);
            NoteKey(keys[e.list], rows[i], {&e.entry.texts[TClEmcy::id_dev]});
        }
        for (std::size_t l = 0; l < keys.size(); ++l)
            Repeated(layout::kEmcyDef, EmcyForm::kPageCaptions[l], keys[l], [&](std::size_t row) {
                return std::vector<KeyField>{
                    {"id_dev", &file.rows[entryOfRow[row]].entry.texts[TClEmcy::id_dev]}};
            });
    }

    // Checks the ranges of index_addrm and subindex and checks devid as a node id, then checks
    // each bit's three texts, which may be empty. The key is those first three fields together,
    // per list.
    void EmcyWord() {
        const auto file = canopen::ReadEmcyWordFile(files_.emcyword());
        ReadWhole(file.read, layout::kEmcyWord);
        const std::vector<std::string>& names = EmcyWordAttributes();
        const std::vector<std::size_t> rows = Positions(file.read, file.rows.size());
        std::array<KeyRows, EmcyWordForm::kListCount> keys;
        std::map<std::size_t, std::size_t> entryOfRow;
        for (std::size_t i = 0; i < file.rows.size(); ++i) {
            const TClWEmcy& w = file.rows[i].word;
            const std::size_t list = file.rows[i].list;
            entryOfRow[rows[i]] = i;
            const std::string where = Where(layout::kEmcyWord, rows[i], EmcyWordForm::kPageCaptions[list]);
            SdoIndex(where, "index_addrm", w.index_addrm, false);
            SdoIndex(where, "subindex", w.subindex, true);
            NodeId(where, "devid", w.devid);
            // A bit never defined keeps its three texts empty.
            for (std::size_t n = 0; n < TClWEmcy::kBitCount; ++n) {
                // The attribute names of the bit texts run in threes from position 4 of names. Bit
                // 0 uses positions 4, 5 and 6, and bit 1 uses 7, 8 and 9.
                const std::size_t first = 4 + 3 * n;
                Integer(where, names[first].c_str(), w.bits[n].b0, true);
                Integer(where, names[first + 1].c_str(), w.bits[n].b1, true);
                Integer(where, names[first + 2].c_str(), w.bits[n].poscomp, true);
            }
            NoteKey(keys[list], rows[i], {&w.index_addrm, &w.subindex, &w.devid});
        }
        for (std::size_t l = 0; l < keys.size(); ++l)
            Repeated(layout::kEmcyWord, EmcyWordForm::kPageCaptions[l], keys[l], [&](std::size_t row) {
                const TClWEmcy& w = file.rows[entryOfRow[row]].word;
                return std::vector<KeyField>{
                    {"index_addrm", &w.index_addrm}, {"subindex", &w.subindex}, {"devid", &w.devid}};
            });
    }

    // Holds the file paths of the folder; each routine picks the files it reads from here.
    layout::ProjectFiles files_;
    // Holds errors and warnings in the order they were found; Run moves them out.
    std::vector<Finding> findings_;
};

} // namespace

// An unknown table name finds no kind and yields no findings. Each known name runs a fresh
// checker.
std::vector<Finding> CheckCanopenTable(const std::filesystem::path& folder, std::string_view table) {
    const canopen::TableKind* kind = canopen::FindTable(table);
    return kind ? TableChecker(folder).Run(*kind) : std::vector<Finding>{};
}

std::vector<Finding> CheckCanopenTables(const std::filesystem::path& folder) {
    std::vector<Finding> findings;
    // Tables are checked by name one after another, each with a fresh checker and its own file
    // reads, and their findings are appended in turn.
    for (const canopen::TableKind& kind : canopen::Tables()) {
        std::vector<Finding> table = CheckCanopenTable(folder, kind.name);
        findings.insert(findings.end(), std::make_move_iterator(table.begin()),
                        std::make_move_iterator(table.end()));
    }
    return findings;
}

} // namespace zantor
