#include "project/ProjectCheck.h"

#include "cobid/CobIdCheck.h"
#include "cobid/CobIdFile.h"
#include "image/DeviceImage.h"
#include "image/ImageInspect.h"
#include "platform/AppError.h"
#include "project/CanopenCheck.h"
#include "settings/PargenFile.h"
#include "workspace/ProjectLayout.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>
#include <map>
#include <optional>

namespace zantor {

namespace {

constexpr std::size_t kListed = 8;

// "N° 3", "N° 3 and 7", "N° 3, 7 and 9".
std::string RowNumbers(const std::vector<std::size_t>& rows) {
    std::string text = "N° ";
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + std::to_string(rows[i]);
    return text;
}

class Checker {
public:
    explicit Checker(const std::filesystem::path& folder) : files_{folder} {}

    CheckReport Run() {
        const std::optional<NetworkType> type = CheckSettings();
        CheckTables(type);
        // Whatever the checks above missed, the builds themselves must not fail on a clean project.
        if (!report_.HasErrors() && !cobIdMissing_) {
            for (Device device : kDevices) {
                try {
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
                try {
                    node = FindDirection(doc.Root(), direction);
                } catch (const AppError& e) {
                    throw AppError(xml::ReadingError(files_.cobid(), e.what()));
                }
                ForEachRow(files_.cobid(), node, [&](CobIdPair&& row) {
                    rows.push_back(std::move(row));
                    return true;
                });
            } catch (const AppError& e) {
                // The rows before the one that failed are still checked.
                Error(e.what());
            }
            if (type) CheckRows(direction, rows, *type);
        }
    }

    void CheckRows(Direction direction, const DirectionTable& rows, NetworkType type) {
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

        if (type == NetworkType::Can20B && filled > kMaxPairs) {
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
    bool cobIdMissing_ = false;
};

} // namespace

bool CheckReport::HasErrors() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.kind == Finding::Kind::Error; });
}

bool CheckReport::HasWarnings() const {
    return std::any_of(findings.begin(), findings.end(),
                       [](const Finding& f) { return f.kind == Finding::Kind::Warning; });
}

CheckReport CheckProject(const std::filesystem::path& folder) {
    return Checker(folder).Run();
}

} // namespace zantor
