#pragma once

#include "cobid/CobIdFile.h"
#include "image/Device.h"
#include "settings/PargenFile.h"
#include "workspace/NetworkType.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

inline constexpr std::size_t kBankSize = 16384;
inline constexpr int kBankCount = 5;
using BankImage = std::array<std::uint8_t, kBankSize>;

// The configuration image of one device, rebuilt by every build.
struct BankSet {
    std::array<BankImage, kBankCount> banks{}; // banks[0] is bank 1; bank 5 stays 0x00
    std::array<std::uint8_t, 512> idMap{};
};

// Bank 1 layout read by the device firmware.
inline constexpr std::size_t kIdMapOffset = 0x2328;
inline constexpr std::size_t kIdMapHalf = 256;
inline constexpr std::size_t kPortSettingsOffset = 0x3EE4;
inline constexpr std::size_t kPairCountOffset = 0x3F48;
inline constexpr std::size_t kMaxPairs = 2000;

// The six settings of pargen.xml, each within what the settings window can hold; the per-device ones
// by Device::number().
struct ImageSettings {
    std::array<std::uint8_t, 2> baudIndex{}; // Boud0, Boud1: 0 to 8
    NetworkType type = NetworkType::Can20A;
    bool positive = false;
    std::array<bool, 2> baudDip{}; // Baud_Dip_C0, Baud_Dip_C1
};

// Why one setting of a read pargen.xml cannot go into an image (missing, not an integer, or a value
// the settings window cannot hold), in the words ReadImageSettings throws; nothing when it can.
std::optional<std::string> ImageSettingProblem(const PargenValues& file, PargenSetting setting);

// Reads pargen.xml; throws AppError for a missing or unreadable file, a missing setting, a text
// that is not an integer, or a value the settings window cannot hold (the device could not use it).
ImageSettings ReadImageSettings(const std::filesystem::path& pargenFile);

// One used row of a direction table as numbers.
struct IdPair {
    std::uint32_t original = 0;
    std::uint32_t modified = 0;
};

// The used rows of the device's direction in file order: rows with an empty original are skipped,
// an empty modified maps to the original. Identifiers outside the network's range are refused with
// the table, the row number as the editor counts it and the text, so a hand-edited file can never
// place data outside the banks.
std::vector<IdPair> ReadDevicePairs(const std::filesystem::path& cobIdFile, Device device, NetworkType type);

// CAN 2.0A: the direct table and the identifier map of the device into banks 1 and 2.
void BuildDirectTable(BankSet& set, const std::vector<IdPair>& pairs, Device device, bool positive);

// CAN 2.0B: the pairs sorted by original (equal originals keep file order), at most 2000, into
// bank 1. Returns the count written.
std::size_t BuildPairList(BankSet& set, const std::vector<IdPair>& pairs);

// Reads pargen.xml and CanCanCobID.xml (paths given) and builds the image of the device into set.
// Throws AppError with the user's text on any failure; set is then left as it was.
void BuildDeviceImage(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, Device device);

struct BankFile {
    std::filesystem::path path;
    std::string_view bytes;
};

// The paths of bank1.bin .. bank5.bin in binFolder with the bytes of each; the bytes point into set.
std::vector<BankFile> BankFiles(const BankSet& set, const std::filesystem::path& binFolder);

// The project folder of a project's bin folder: the files generated there must lie inside it.
std::filesystem::path ProjectFolderOf(const std::filesystem::path& binFolder);

// Writes bank1.bin .. bank5.bin (16384 bytes each) into binFolder, a project's bin folder, as one set of
// generated files; throws AppError naming the path and reason.
void WriteBankFiles(const BankSet& set, const std::filesystem::path& binFolder);

} // namespace zantor
