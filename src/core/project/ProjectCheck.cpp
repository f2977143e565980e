/*
 * Checks a whole project folder before images are built and collects errors and warnings in a
 * CheckReport. Run reads the pargen.xml settings for the network type and decides whether
 * identifiers carry CANopen roles. It then checks both direction tables of the COB-ID file and
 * compares the CANopen tables' PDO and EMCY identifiers with the translations. Next it tries each
 * device build if no error was found so far, and it appends the CANopen table checks last.
 * CheckRows fills effective_, which CheckCanopenIdentifiers then reads. canopen_ must be set
 * before the tables are checked, because Named consults it.
 */
#include "project/ProjectCheck.h"

#include "canopen/EmcyFile.h"
#include "canopen/EmcyForm.h"
#include "canopen/EmcyWordFile.h"
#include "canopen/PdoFile.h"
#include "canopen/PdoForm.h"
#include "canopen/SdoFile.h"
#include "canopen/StoredPdoFile.h"
#include "cobid/CanopenRole.h"
#include "cobid/CobIdCheck.h"
#include "cobid/CobIdFile.h"
#include "image/DeviceImage.h"
#include "image/ImageInspect.h"
#include "platform/AppError.h"
#include "project/CanopenCheck.h"
#include "settings/PargenFile.h"
#include "text/IntegerText.h"
#include "workspace/ProjectLayout.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>
#include <array>
#include <map>
#include <optional>

namespace zantor {

namespace {

// At most this many dropped pairs are named in the overflow warning; the rest are only counted.
constexpr std::size_t kListed = 8;

// "N° 3", "N° 3 and 7", "N° 3, 7 and 9".
std::string RowNumbers(const std::vector<std::size_t>& rows) {
    // In CheckRows, the numbers passed are row positions counted from 0, the same N° that the cell
    // errors give.
    std::string text = "N° ";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
    return text;
}

// The bus a direction's frames arrive on.
const char* Destination(Direction direction) {
    return direction == Direction::Can0_to_Can1 ? "Can1" : "Can0";
}
// The bus a direction's frames leave from, the counterpart of Destination: Can0 for Can0_to_Can1,
// and Can1 for any other direction.
const char* Source(Direction direction) {
    return direction == Direction::Can0_to_Can1 ? "Can0" : "Can1";
}

// Whether any CANopen table of the project holds an entry: only then are its identifiers CANopen ones.
bool HoldsCanopenEntries(const layout::ProjectFiles& files) {
    // The || stops at the first table that has a row, so later files are read only when the
    // earlier ones are empty.
    return !canopen::ReadSdoFile(files.sdo(), canopen::SdoRead::Keys).rows.empty() ||
           !canopen::ReadPdoFile(files.rpdodef(), canopen::PdoRead::Keys).rows.empty() ||
           !canopen::ReadStoredPdoFile(files.sdopdo()).rows.empty() ||
           !canopen::ReadEmcyFile(files.emcydef()).rows.empty() ||
           !canopen::ReadEmcyWordFile(files.emcyword()).rows.empty();
}

// A translation as the image holds it: the original, its replacement and the row it comes from.
struct Translation {
    // Both identifiers are parsed values; an empty Modify cell gives a modified value equal to the
    // original.
    std::uint32_t original, modified;
    // The row's position in its direction table, counted from 0, which findings give as N°.
    std::size_t row;
};

class Checker {
public:
    explicit Checker(const std::filesystem::path& folder) : files_{folder} {}

    CheckReport Run() {
        const std::optional<NetworkType> type = CheckSettings();
        // An unknown type compares unequal to Can20A, so without a network type no identifier gets
        // a CANopen role.
        canopen_ = type == NetworkType::Can20A && HoldsCanopenEntries(files_);
        CheckTables(type);
        if (type) CheckCanopenIdentifiers(*type);
        // Whatever the checks above missed, the builds themselves must not fail on a clean project.
        if (!report_.HasErrors() && !cobIdMissing_) {
            for (Device device : kDevices) {
                try {
                    // Each device is built into a BankSet that is thrown away afterwards; the
                    // build serves only to catch the AppError a failing build throws.
                    BankSet set;
                    BuildDeviceImage(set, files_.pargen(), files_.cobid(), device);
                } catch (const AppError& e) {
                    Error(e.what());
                }
            }
        }
        // After the builds, whose check above runs only on a project free of errors so far: the CANopen
        // tables do not go into the images.
        for (Finding& f : CheckCanopenTables(files_.folder))
            report_.findings.push_back(std::move(f));
        return std::move(report_);
    }

private:
    void Error(std::string text) { report_.findings.push_back({Finding::Kind::Error, std::move(text)}); }
    void Warning(std::string text) { report_.findings.push_back({Finding::Kind::Warning, std::move(text)}); }

    std::optional<NetworkType> CheckSettings() {
        std::optional<NetworkType> type;
        try {
            const PargenValues values = ReadPargenFile(files_.pargen());
            // Every setting's problem becomes its own error, and the type is taken only when the
            // Type setting has none. A pargen.xml that cannot be read at all gives one error and
            // no type.
            for (std::size_t i = 0; i < kPargenSettingCount; ++i)
                if (std::optional<std::string> problem = ImageSettingProblem(values, PargenSetting(i)))
                    Error(*problem);
            if (!ImageSettingProblem(values, PargenSetting::Type))
                type = NetworkTypeFromInt(*values[PargenSetting::Type].value);
        } catch (const AppError& e) {
            Error(e.what());
        }
        return type;
    }

    void CheckTables(std::optional<NetworkType> type) {
        xml::Document doc;
        try {
            doc = xml::Load(files_.cobid());
        } catch (const AppError& e) {
            std::error_code ec;
            // A file whose existence cannot be determined also counts as missing, because exists
            // reports false when ec is set.
            cobIdMissing_ = !std::filesystem::exists(files_.cobid(), ec);
            if (!cobIdMissing_) {
                Error(e.what());
                return;
            }
            // A new project's: nothing in it to check, but no image can be built yet either.
            Warning(e.what() +
                    std::string("\nBoth COB-ID tables are checked as empty; no image can be built ") +
                    "before the file is written. " + kNoCobIdFileHint);
            return;
        }
        if (!type)
            Warning("The COB-IDs are not checked against a range, as pargen.xml gives no network type.");
        for (Direction direction : {Direction::Can0_to_Can1, Direction::Can1_to_Can0}) {
            DirectionTable rows;
            try {
                xml::Node node;
                // A failure to find the direction's node is rethrown with the COB-ID file named,
                // then reported below like a row failure.
                try {
                    node = FindDirection(doc.Root(), direction);
                } catch (const AppError& e) {
                    throw AppError(xml::ReadingError(files_.cobid(), e.what()));
                }
                // The callback returns true to keep reading. Rows read before a failing row stay
                // in rows and are still checked.
                ForEachRow(files_.cobid(), node, [&](CobIdPair&& row) {
                    rows.push_back(std::move(row));
                    return true;
                });
            } catch (const AppError& e) {
                // The rows before the one that failed are still checked.
                Error(e.what());
            }
            // Without a network type, the rows are not checked, effective_ stays empty for this
            // direction, and no translation finding follows.
            if (type) CheckRows(direction, rows, *type);
        }
    }

    // An identifier as the findings write it, with its role in a CANopen project; noted for the finding.
    std::string Named(std::uint32_t id, NetworkType type, std::vector<NamedCobId>& named) const {
        // The identifier is appended to named with its role, or with an empty role outside a
        // CANopen project, so the finding carries every identifier it mentions. The role text
        // follows the hex form in parentheses.
        std::string text = HexCobId(id, type);
        std::string role;
        if (canopen_)
            if (std::optional<CanopenRole> r = CanopenRoleOf(id)) role = r->name;
        named.push_back({id, role});
        return role.empty() ? text : text + " (" + role + ")";
    }

    // Attaches the identifiers named in the text to the warning.
    void Warning(std::string text, std::vector<NamedCobId> roles) {
        report_.findings.push_back({Finding::Kind::Warning, std::move(text), std::move(roles)});
    }

    // What the translations of a direction do to the frames on the other bus.
    void CheckTranslations(Direction direction, const std::vector<Translation>& translations,
                           NetworkType type) {
        const std::string table = TableName(direction);
        // Groups distinct originals by their replacement; an original that appears on several rows
        // counts once. Identity pairs are grouped too, so 0x100 translated to 0x200 and 0x200 left
        // unchanged collide on 0x200.
        std::map<std::uint32_t, std::vector<const Translation*>> byModified;
        for (const Translation& t : translations) {
            std::vector<const Translation*>& from = byModified[t.modified];
            // An original given twice has its own finding.
            if (std::none_of(from.begin(), from.end(),
                             [&](const Translation* f) { return f->original == t.original; }))
                from.push_back(&t);
        }
        for (const auto& [modified, from] : byModified) {
            if (from.size() < 2) continue;
            std::vector<NamedCobId> named;
            std::string text = table + ": ";
            for (std::size_t i = 0; i < from.size(); ++i)
                text += std::string(i == 0                 ? ""
                                    : i + 1 == from.size() ? " and "
                                                           : ", ") +
                        Named(from[i]->original, type, named) + " in N° " + std::to_string(from[i]->row);
            text += (from.size() == 2 ? " are both translated to " : " are all translated to ") +
                    Named(modified, type, named) + ": on " + Destination(direction) +
                    " their frames cannot be told apart.";
            Warning(text, std::move(named));
        }
        // The role checks below need CANopen roles. Without them, only the collisions above are
        // reported.
        if (!canopen_) return;
        for (const Translation& t : translations) {
            if (t.original == t.modified) continue;
            const std::optional<CanopenRole> from = CanopenRoleOf(t.original), to = CanopenRoleOf(t.modified);
            const bool ontoBroadcast =
                to && (to->service == CanopenRole::Service::Nmt || to->service == CanopenRole::Service::Sync);
            // A pair is warned about when its target is NMT or SYNC, or when both sides have roles
            // of different services. A side without a role, on its own, does not trigger a
            // warning.
            if (!ontoBroadcast && !(from && to && from->service != to->service)) continue;
            std::vector<NamedCobId> named;
            const std::string original = Named(t.original, type, named);
            const std::string modified = Named(t.modified, type, named);
            std::string text = table + " N° " + std::to_string(t.row) + ": " + original +
                               " is translated to " + modified + ": ";
            if (ontoBroadcast)
                text += std::string("every node on ") + Destination(direction) + " takes the frame as " +
                        to->name + ".";
            else
                text += std::string("the frame arrives on ") + Destination(direction) +
                        " in another CANopen role.";
            Warning(text, std::move(named));
        }
    }

    // The PDOs and EMCY producers of the CANopen tables that a COB-ID table translates: the tables name
    // them by their identifier on the bus they come from.
    void CheckCanopenIdentifiers(NetworkType type) {
        // Gives the translation the image holds for id in direction d, or null when there is none
        // or it leaves id unchanged.
        auto translated = [&](Direction d, std::uint32_t id) -> const Translation* {
            const auto found = effective_[static_cast<std::size_t>(d)].find(id);
            return found == effective_[static_cast<std::size_t>(d)].end() || found->second.modified == id
                       ? nullptr
                       : &found->second;
        };
        const auto pdos = canopen::ReadPdoFile(files_.rpdodef(), canopen::PdoRead::Keys);
        for (std::size_t i = 0; i < pdos.rows.size(); ++i) {
            const canopen::PdoEntry& pdo = pdos.rows[i];
            // "PDO From Can0 to Can1" travels as Can0_to_Can1 does.
            const Direction d = pdo.direction == 0 ? Direction::Can0_to_Can1 : Direction::Can1_to_Can0;
            const std::optional<std::uint32_t> id = ParseCobId(pdo.fields[canopen::PdoEntry::Cobid], type);
            const Translation* t = id ? translated(d, *id) : nullptr;
            if (!t) continue;
            std::vector<NamedCobId> named;
            const std::string original = Named(t->original, type, named);
            const std::string modified = Named(t->modified, type, named);
            Warning(std::string(layout::kRpdoDef) + " row " + std::to_string(i + 1) + " (" +
                        PdoForm::kPageCaptions[pdo.direction] + "): cobid " + original +
                        " is translated by " + TableName(d) + " N° " + std::to_string(t->row) + " to " +
                        modified + ": the frame is " + HexCobId(t->original, type) + " on " + Source(d) +
                        " and " + HexCobId(t->modified, type) + " on " + Destination(d) +
                        ", and this row names it by " + HexCobId(t->original, type) + ".",
                    std::move(named));
        }
        // PDO cobids are checked under any known network type; EMCY producers are checked only
        // when canopen_ is set.
        if (!canopen_) return;
        const auto emcys = canopen::ReadEmcyFile(files_.emcydef());
        for (std::size_t i = 0; i < emcys.rows.size(); ++i) {
            const canopen::EmcyEntry& emcy = emcys.rows[i];
            const std::optional<std::int32_t> node = IntegerText::Parse(emcy.entry.texts[TClEmcy::id_dev]);
            if (!node || *node < 1 || *node > 127) continue; // its own finding
            // An EMCY producer sends on 0x80 + its node id.
            const Direction d = emcy.list == 0 ? Direction::Can0_to_Can1 : Direction::Can1_to_Can0;
            // Node 5, for example, sends on 0x85, which is looked up in the translations of its
            // list's direction.
            const Translation* t = translated(d, 0x80u + std::uint32_t(*node));
            if (!t) continue;
            std::vector<NamedCobId> named;
            const std::string original = Named(t->original, type, named);
            const std::string modified = Named(t->modified, type, named);
            Warning(std::string(layout::kEmcyDef) + " row " + std::to_string(i + 1) + " (" +
                        EmcyForm::kPageCaptions[emcy.list] + "): the EMCY producer node " +
                        std::to_string(*node) + " sends " + original + ", which " + TableName(d) + " N° " +
                        std::to_string(t->row) + " translates to " + modified + ": the frame is " +
                        HexCobId(t->original, type) + " on " + Source(d) + " and " +
                        HexCobId(t->modified, type) + " on " + Destination(d) +
                        ", and this row names its producer by node " + std::to_string(*node) + ".",
                    std::move(named));
        }
    }

    void CheckRows(Direction direction, const DirectionTable& rows, NetworkType type) {
        // Each cell is checked on its own, Original first, and each failing cell gets an error
        // carrying its row N° and its text.
        for (std::size_t n = 0; n < rows.size(); ++n) {
            const std::pair<const char*, const std::string*> cells[] = {{"Original CobID", &rows[n].original},
                                                                        {"Modify CobID", &rows[n].modified}};
            for (const auto& [column, text] : cells)
                if (std::optional<std::string> message = CobIdCellError(direction, n, *text, type))
                    Error(*message + " (N° " + std::to_string(n) + ", " + column + " '" + *text + "')");
        }

        // Same value, whatever its form: 0x100 and 256 are one identifier to the device.
        std::map<std::uint32_t, std::vector<std::size_t>> byOriginal;
        std::vector<std::pair<TableEntry, std::size_t>> pairs; // with the row they came from
        std::size_t filled = 0;
        // Rows with an empty original are neither counted nor keyed. filled counts every other
        // row, even one whose original does not parse. A row whose replacement does not parse is
        // keyed by its original but makes no pair.
        for (std::size_t n = 0; n < rows.size(); ++n) {
            if (rows[n].original.empty()) continue;
            ++filled;
            const std::optional<std::uint32_t> original = ParseCobId(rows[n].original, type);
            if (!original) continue;
            const std::optional<std::uint32_t> modified =
                rows[n].modified.empty() ? original : ParseCobId(rows[n].modified, type);
            byOriginal[*original].push_back(n);
            if (modified) pairs.push_back({{*original, *modified}, n});
        }
        for (const auto& [original, at] : byOriginal) {
            if (at.size() < 2) continue;
            std::string text = std::string(TableName(direction)) + ": the original CobID " +
                               HexCobId(original, type) + " is in " + RowNumbers(at) + "; ";
            // Under CAN 2.0A, the replacement from the last of the repeated rows is named, or none
            // when that row's Modify text does not parse.
            if (type == NetworkType::Can20A) {
                const CobIdPair& last = rows[at.back()];
                const std::optional<std::uint32_t> replacement =
                    last.modified.empty() ? original : ParseCobId(last.modified, type);
                text += "only the last counts in the image";
                if (replacement) text += ", which gives " + HexCobId(*replacement, type);
            } else {
                text += "the image lists them all, one after the other";
            }
            Warning(text + ".");
        }

        // The translations the image holds: under CAN 2.0A the last row of an original counts.
        std::map<std::uint32_t, Translation>& effective = effective_[static_cast<std::size_t>(direction)];
        std::vector<Translation> translations;
        // insert_or_assign lets a later row with the same original replace an earlier one, under
        // either type. Under 2.0B every pair is checked for collisions; under 2.0A only the
        // surviving ones are, in ascending original order.
        for (const auto& [pair, n] : pairs) {
            const Translation t{pair.original, pair.replacement, n};
            if (type == NetworkType::Can20B) translations.push_back(t);
            effective.insert_or_assign(pair.original, t);
        }
        if (type == NetworkType::Can20A)
            for (const auto& [original, t] : effective)
                translations.push_back(t);
        CheckTranslations(direction, translations, type);

        if (type == NetworkType::Can20B && filled > kMaxPairs) {
            // A stable sort by original keeps rows with equal originals in table order. Pairs from
            // position kMaxPairs on are the ones dropped: the first kListed are named and the rest
            // counted. For example, with kMaxPairs plus 11 pairs, 8 are named and " and 3 more"
            // ends the text.
            std::stable_sort(pairs.begin(), pairs.end(), [](const auto& a, const auto& b) {
                return a.first.original < b.first.original;
            });
            std::string text = std::string(TableName(direction)) + " has " + std::to_string(filled) +
                               " filled rows, and an image holds " + std::to_string(kMaxPairs) +
                               " pairs: the build drops those with the highest original CobIDs";
            for (std::size_t k = kMaxPairs; k < pairs.size() && k < kMaxPairs + kListed; ++k)
                text += (k == kMaxPairs ? ": " : ", ") + HexCobId(pairs[k].first.original, type) + " (N° " +
                        std::to_string(pairs[k].second) + ")";
            if (pairs.size() > kMaxPairs + kListed)
                text += " and " + std::to_string(pairs.size() - kMaxPairs - kListed) + " more";
            Warning(text + ".");
        }

        // Rows from position rowsPerTable on are past what the editor shows. Only those that
        // differ from an empty pair count as lost, and the N° of the first one is named.
        const std::size_t shown = Traits(type).rowsPerTable;
        std::vector<std::size_t> lost;
        for (std::size_t n = shown; n < rows.size(); ++n)
            if (rows[n] != CobIdPair{}) lost.push_back(n);
        if (!lost.empty())
            Warning(std::string(TableName(direction)) + " has " + std::to_string(rows.size()) +
                    " rows; the COB-ID editor shows the first " + std::to_string(shown) +
                    " and its next save drops the others, " + std::to_string(lost.size()) +
                    " of them not empty, from N° " + std::to_string(lost.front()) + " on.");
    }

    layout::ProjectFiles files_;
    CheckReport report_;
    // Set when the COB-ID file does not exist; it keeps Run from building images.
    bool cobIdMissing_ = false;
    // A CAN 2.0A project whose CANopen tables hold entries: its identifiers have CANopen roles.
    bool canopen_ = false;
    // Per direction, by original: the translation the image holds.
    std::array<std::map<std::uint32_t, Translation>, 2> effective_;
};

} // namespace

// True when any finding is an error; an empty report has none.
bool CheckReport::HasErrors() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.kind == Finding::Kind::Error; });
}

// True when any finding is a warning.
bool CheckReport::HasWarnings() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.kind == Finding::Kind::Warning; });
}

// Each call uses a fresh Checker, whose Run hands over its report.
CheckReport CheckProject(const std::filesystem::path& folder) {
    return Checker(folder).Run();
}

} // namespace zantor
