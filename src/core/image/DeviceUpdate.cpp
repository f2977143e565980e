#include "image/DeviceUpdate.h"

#include "image/BankSource.h"
#include "platform/AtomicFile.h"

#include <exception>

namespace zantor {

namespace {

struct DeviceFiles {
    std::vector<FileBytes> files;
    std::string source;
};

void Render(const BankSet& set, const std::filesystem::path& binFolder, DeviceFiles& out) {
    out.files = BankFiles(set, binFolder);
    out.source = RenderBankSource(set.banks[0]);
    out.files.push_back({binFolder / "bankg.c", out.source});
}

} // namespace

void BuildDeviceFiles(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, const std::filesystem::path& binFolder,
                      Device device) {
    BuildDeviceImage(set, pargenFile, cobIdFile, device);
    // Written as one set: the disk is waited for once, and a failure leaves every file as it was.
    DeviceFiles deviceFiles;
    Render(set, binFolder, deviceFiles);
    WriteFilesAtomic(deviceFiles.files);
}

FirmwareOutcome UpdateDevice(BankSet& set, const std::filesystem::path& pargenFile,
                             const std::filesystem::path& cobIdFile, const PatcherValues& firmware,
                             const std::array<bool, 5>& takesPart, Device device) {
    BuildDeviceImage(set, pargenFile, cobIdFile, device);
    DeviceFiles deviceFiles;
    Render(set, firmware.bankFolder, deviceFiles);
    BankBytes banks;
    for (std::size_t n = 0; n < banks.size(); ++n)
        banks[n] = deviceFiles.files[n].bytes;

    bool written = false;
    auto writeAll = [&](const std::filesystem::path& output, std::span<const std::string_view> runs) {
        written = true;
        std::vector<FileRuns> files;
        for (const FileBytes& file : deviceFiles.files)
            files.push_back({file.target, std::span<const std::string_view>(&file.bytes, 1)});
        files.push_back({output, runs});
        WriteFilesAtomic(files);
    };
    FirmwareOutcome outcome;
    try {
        outcome = FirmwarePatcher().BuildFirmwareFile(firmware, takesPart, banks, writeAll);
    } catch (...) {
        if (!written) WriteFilesAtomic(deviceFiles.files);
        throw;
    }
    if (!written) WriteFilesAtomic(deviceFiles.files);
    return outcome;
}

} // namespace zantor
