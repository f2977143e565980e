#pragma once

// A project's settings and COB-ID tables read back from the images its devices were built with.

#include "cobid/CobIdFile.h"
#include "image/Device.h"
#include "image/ImageInspect.h"
#include "settings/PargenFile.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zantor {

// An image and the file it was read from, named in the messages.
struct DeviceImageFile {
    std::string file;
    ImageFile image;
};

struct RecoveredProject {
    // The settings the images hold, by position; nothing for those no given image holds.
    std::array<std::optional<std::int32_t>, kPargenSettingCount> settings;
    // The rows of each direction, by Device::number() of the device that sends them: the identifiers in the
    // editor's hexadecimal form, the replacement empty where it is the original, no description; empty
    // for a device without an image.
    std::array<DirectionTable, 2> tables;
    NetworkType type = NetworkType::Can20A;
    // What the images cannot tell, one sentence each.
    std::vector<std::string> untold;
};

// Reads the settings and the table out of each device's image (at least one). Throws AppError naming the
// file when an image holds what no build writes (a blank bank 1, a setting byte no setting gives, a
// table the builder could not have written, a bank 2 not of that device), and naming the setting when
// two images disagree.
RecoveredProject RecoverProject(const std::array<std::optional<DeviceImageFile>, 2>& images);

// The settings for pargen.xml: those recovered, the others as in defaults.
CommunicationSettings RecoveredSettings(const RecoveredProject& project, const CommunicationSettings& defaults);

// Writes the tables into CanCanCobID.xml as the editor writes its grids, every row of each; throws
// AppError when it cannot.
void WriteRecoveredCobIdFile(const std::filesystem::path& file, const RecoveredProject& project);

} // namespace zantor
