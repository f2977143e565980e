#pragma once

#include "firmware/FirmwarePatcher.h"
#include "image/DeviceImage.h"

#include <array>
#include <filesystem>

namespace zantor {

// The generation steps of "Update Device 0" and "Update Device 1": builds the device's image into
// set, then writes bank1.bin .. bank5.bin and bankg.c into binFolder, a project's bin folder, as one
// set of generated files of that project. Throws AppError on any failure, leaving every file as it was.
void BuildDeviceFiles(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, const std::filesystem::path& binFolder,
                      Device device);

// The device's files as BuildDeviceFiles writes them, into firmware.bankFolder, and the new firmware
// patched from the image in memory, in sequence: build, patch, then all seven written as one set of
// generated files of firmware.outputFolder (the project folder). Every input is read and checked before
// anything is written: when the patcher stops, nothing is written and the outcome says why; on a
// failure each file is the old one, and after a finished update the new one, even after a power cut.
FirmwareOutcome BuildDeviceAndFirmware(BankSet& set, const std::filesystem::path& pargenFile,
                                       const std::filesystem::path& cobIdFile, const PatcherValues& firmware,
                                       const std::array<bool, 5>& takesPart, Device device);

} // namespace zantor
