#pragma once

#include "firmware/FirmwarePatcher.h"
#include "image/DeviceImage.h"

#include <array>
#include <filesystem>

namespace zantor {

// The generation steps of "Update Device 0" and "Update Device 1": builds the device's image into
// set, then writes bank1.bin .. bank5.bin and bankg.c into binFolder. Throws AppError on any
// failure, leaving the later steps undone.
void BuildDeviceFiles(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, const std::filesystem::path& binFolder,
                      Device device);

// The device's files as BuildDeviceFiles writes them into firmware.bankFolder, and the new firmware
// patched from the image in memory, all seven written as one set: the disk is waited for about once,
// and after a failure or a power cut each file is either the old or the new one. When the patcher
// stops, the device's files are written alone and the outcome says why; an AppError of the patcher
// comes after they are written, as when the two steps ran one after the other.
FirmwareOutcome UpdateDevice(BankSet& set, const std::filesystem::path& pargenFile,
                             const std::filesystem::path& cobIdFile, const PatcherValues& firmware,
                             const std::array<bool, 5>& takesPart, Device device);

} // namespace zantor
