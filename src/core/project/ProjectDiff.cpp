/*
 * Compares two project folders by meaning rather than text. Read loads a folder's pargen.xml,
 * requires all six settings to be integers and the type to be a known network, then turns each
 * device's rows of CanCanCobID.xml into a map from original identifier to its replacement list.
 * DiffProjects compares the six settings value by value and, per device, walks the union of
 * originals from both maps, recording only those whose replacement lists differ. A folder without
 * the COB-ID file gives empty maps and a warning, not an error.
 */
#include "project/ProjectDiff.h"

#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "workspace/ProjectLayout.h"

#include <map>

namespace zantor {

namespace {

using Mapping = std::map<std::uint32_t, std::vector<std::uint32_t>>;

struct Project {
    PargenValues settings;
    NetworkType type = NetworkType::Can20A;
    // Indexed by Device::number(), the same index DiffProjects uses to pair a device's maps across
    // the two projects.
    Mapping mappings[kDevices.size()]; // by Device::number()
    bool noCobIdFile = false;
};

Project Read(const std::filesystem::path& folder) {
    const layout::ProjectFiles files{folder};
    Project project;
    project.settings = ReadPargenFile(files.pargen());
    // Strict on every position throws on the first missing or non-integer setting, so later code
    // can dereference each value without checking it.
    for (std::size_t i = 0; i < kPargenSettingCount; ++i)
        project.settings.Strict(PargenSetting(i));
    // The tables mean something only for a known network.
    const std::optional<NetworkType> type = NetworkTypeFromInt(*project.settings[PargenSetting::Type].value);
    // A type value with no NetworkType stops the read, with the message ImageSettingProblem gives
    // for that setting.
    if (!type) throw AppError(*ImageSettingProblem(project.settings, PargenSetting::Type));
    project.type = *type;
    std::error_code ec;
    // A new project, whose COB-ID tables were never saved: both are empty.
    project.noCobIdFile = !std::filesystem::exists(files.cobid(), ec);
    if (project.noCobIdFile) return project;
    for (Device device : kDevices) {
        Mapping& mapping = project.mappings[device.number()];
        for (const IdPair& pair : ReadDevicePairs(files.cobid(), device, project.type)) {
            // operator[] creates an empty list the first time an original is seen.
            std::vector<std::uint32_t>& replacements = mapping[pair.original];
            // A direct table has one place per identifier, so a later row overwrites an earlier one.
            if (project.type == NetworkType::Can20A) replacements.clear();
            // Under CAN 2.0B rows accumulate: rows 0x100→0x200 then 0x100→0x300 give {0x200,
            // 0x300}; under CAN 2.0A only 0x300 remains.
            replacements.push_back(pair.modified);
        }
    }
    return project;
}

} // namespace

ProjectDiff DiffProjects(const std::filesystem::path& before, const std::filesystem::path& after) {
    const Project a = Read(before), b = Read(after);
    ProjectDiff diff;
    for (const auto& [project, folder] : {std::pair{&a, &before}, std::pair{&b, &after}})
        if (project->noCobIdFile)
            diff.warnings.push_back(layout::ProjectFiles{*folder}.cobid().string() +
                                    " does not exist: its COB-ID tables are compared as empty.");
    // Either project under CAN 2.0B makes the whole diff show identifiers in CAN 2.0B form.
    if (a.type == NetworkType::Can20B || b.type == NetworkType::Can20B) diff.idForm = NetworkType::Can20B;
    for (std::size_t i = 0; i < kPargenSettingCount; ++i) {
        const auto setting = PargenSetting(i);
        const std::int32_t x = *a.settings[setting].value, y = *b.settings[setting].value;
        if (x != y) diff.settings.push_back({setting, x, y});
    }
    for (Device device : kDevices) {
        const Direction direction = device.direction();
        const Mapping &x = a.mappings[device.number()], &y = b.mappings[device.number()];
        Mapping all = x;
        // insert keeps x's entry for a key both hold; only the keys are used, so all is the union
        // of originals.
        all.insert(y.begin(), y.end());
        for (const auto& [original, unused] : all) {
            const auto ix = x.find(original), iy = y.find(original);
            MappingChange change{direction, MappingChange::Kind::Changed, original, {}, {}};
            if (ix != x.end()) change.before = ix->second;
            if (iy != y.end()) change.after = iy->second;
            // Lists are compared with their order, so the same replacements in another order count
            // as a change.
            if (change.before == change.after) continue;
            // Since original comes from the union, at most one of these two applies, and a key in
            // both stays Changed.
            if (ix == x.end()) change.kind = MappingChange::Kind::Added;
            if (iy == y.end()) change.kind = MappingChange::Kind::Removed;
            diff.mappings.push_back(std::move(change));
        }
    }
    return diff;
}

} // namespace zantor
