#include "image/DeviceUpdate.h"

#include "image/BankSource.h"
#include "platform/AtomicFile.h"

#include <exception>
#include <latch>
#include <thread>

namespace zantor {

namespace {

// A device's generated files are written again at every update, most of them with the same length, so
// each is rewritten in place over its hidden twin and swapped in: an update then costs about what a
// copy of the firmware does.
constexpr Replace kDeviceFiles = Replace::Exchange;

struct DeviceFiles {
    std::vector<FileBytes> files;
    std::string source;
};

void StageAll(StagedFiles& staged, const std::vector<FileBytes>& files) {
    std::vector<FileRuns> runs;
    for (const FileBytes& file : files)
        runs.push_back({file.target, std::span<const std::string_view>(&file.bytes, 1)});
    staged.Stage(runs);
}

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
    WriteFilesAtomic(deviceFiles.files, kDeviceFiles);
}

FirmwareOutcome UpdateDevice(BankSet& set, const std::filesystem::path& pargenFile,
                             const std::filesystem::path& cobIdFile, const PatcherValues& firmware,
                             const std::array<bool, 5>& takesPart, Device device) {
    // The image is built on a thread of its own while the patcher walks the template, which needs no
    // bank until its end. Its files then go to the disk while the patcher writes the firmware; all of
    // them are put in place together at the end.
    DeviceFiles deviceFiles;
    BankBytes banks;
    std::exception_ptr buildFailure;
    std::latch banksReady(1);
    StagedFiles staged(kDeviceFiles);
    std::jthread builder([&] {
        try {
            BuildDeviceImage(set, pargenFile, cobIdFile, device);
            Render(set, firmware.bankFolder, deviceFiles);
            for (std::size_t n = 0; n < banks.size(); ++n)
                banks[n] = deviceFiles.files[n].bytes;
        } catch (...) {
            buildFailure = std::current_exception();
        }
        banksReady.count_down();
        if (buildFailure) return;
        try {
            StageAll(staged, deviceFiles.files);
        } catch (...) {
            buildFailure = std::current_exception();
        }
    });
    // A failure of the build comes first, as it did when the build ran before the patcher.
    auto built = [&]() -> const BankBytes& {
        banksReady.wait();
        if (buildFailure) std::rethrow_exception(buildFailure);
        return banks;
    };
    auto buildStaged = [&] {
        if (builder.joinable()) builder.join();
        if (buildFailure) std::rethrow_exception(buildFailure);
    };

    bool written = false;
    auto writeAll = [&](const std::filesystem::path& output, std::span<const std::string_view> runs,
                        const std::function<void()>& checkRead) {
        StagedFiles newFirmware(kDeviceFiles);
        const FileRuns file{output, runs};
        newFirmware.Stage(std::span<const FileRuns>(&file, 1));
        checkRead();
        written = true;
        buildStaged();
        staged.Take(std::move(newFirmware));
        staged.Commit();
    };
    FirmwareOutcome outcome;
    std::exception_ptr patchFailure;
    try {
        outcome = FirmwarePatcher().BuildFirmwareFile(firmware, takesPart, built, writeAll);
    } catch (...) {
        patchFailure = std::current_exception();
    }
    buildStaged();
    // When the patcher stopped or failed, the device's files are still written, as by the build alone.
    if (!written) staged.Commit();
    if (patchFailure) std::rethrow_exception(patchFailure);
    return outcome;
}

} // namespace zantor
