#pragma once

#include "cobid/CobIdFile.h"
#include "settings/PargenFile.h"
#include "workspace/NetworkType.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor {

struct SettingChange {
    PargenSetting setting;
    std::int32_t before = 0;
    std::int32_t after = 0;
};

// One original COB-ID whose translation differs between the projects.
struct MappingChange {
    enum class Kind { Added, Removed, Changed };
    Direction direction = Direction::Can0_to_Can1;
    Kind kind = Kind::Changed;
    std::uint32_t original = 0;
    // The replacements it gets, in image order; empty on the side without it. CAN 2.0A keeps one,
    // the last row's; CAN 2.0B lists every row's.
    std::vector<std::uint32_t> before, after;
};

struct ProjectDiff {
    std::vector<SettingChange> settings;      // in file order
    std::vector<MappingChange> mappings;      // Can0_to_Can1 first, each by ascending original
    NetworkType idForm = NetworkType::Can20A; // CAN 2.0B when either project is: the digits to show
    std::vector<std::string> warnings;       // a project without CanCanCobID.xml, compared as empty
    bool Same() const { return settings.empty() && mappings.empty(); }
};

// Compares two project folders by what they mean to the devices, not by their text: the six
// settings by value, and each direction as the mapping the image builder makes of it (0x100 and 256
// are one identifier; row order, empty rows and descriptions do not count). A project without
// CanCanCobID.xml (a new one) has empty tables, with a warning. Throws AppError, with
// the build's text, when a project's settings or tables cannot be read as a build reads them.
ProjectDiff DiffProjects(const std::filesystem::path& before, const std::filesystem::path& after);

} // namespace zantor
