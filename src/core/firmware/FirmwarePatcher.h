#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

// The four values that drive the patcher; the Generate Firmware window sets them when shown.
struct PatcherValues {
    // TemplateName, already resolved against the MASTER folder.
    std::filesystem::path templateFile;
    std::filesystem::path bankFolder;
    std::filesystem::path outputFolder;
    std::string newFirmwareName;
};

// Results of one bank's stage.
inline constexpr int kStageStopped = -1;
inline constexpr int kBankNotPlaced = 0;
inline constexpr int kBankPlaced = 1;

// Receives the progress bar's position and maximum.
using ProgressReport = std::function<void(int position, int maximum)>;

// Which of banks 1 to 5 the patcher places for a product variant.
std::array<bool, 5> BanksTakingPart(int productVariant);

struct PatchResult {
    // kStageStopped, kBankNotPlaced or kBankPlaced.
    int result = kStageStopped;
    // Why it stopped, in the user's words; empty when it did not stop.
    std::string message;
};

struct FirmwareOutcome {
    // The build ended early: no new firmware file was written in this run.
    bool stopped = false;
    // Why it stopped, in the user's words; empty when it did not stop.
    std::string message;
    // Per bank: the result was "not placed" after its stage (the window paints that bank's box red).
    std::array<bool, 5> marked{};
    // Banks that took part, in order, by whether they were placed.
    std::vector<int> placed;
    std::vector<int> notPlaced;
    bool Complete() const { return !stopped && notPlaced.empty(); }
};

// The bytes of banks 1 to 5 when they come from memory instead of the bank folder, each as long as its
// range.
using BankBytes = std::array<std::string_view, 5>;

// Gives the banks' bytes; asked for only once the template has been walked, so they may still be in
// the making until then. What it throws passes through the patcher.
using BankBytesSource = std::function<const BankBytes&()>;

// Writes the new firmware, given as runs of bytes one after the other. checkRead throws AppError when the
// template was cut short while it was read, so that the runs hold zeros where its bytes were: it is to
// be called once the runs are written and before the new firmware is put in place.
using FirmwareWriter =
    std::function<void(const std::filesystem::path& output, std::span<const std::string_view> runs,
                       const std::function<void()>& checkRead)>;

// Patches bank files into a copy of an S-record firmware template, all banks in one pass over the
// template. A stop the user must hear about comes back as the result's message, with the same
// texts and in the same cases as patching bank after bank through stage files would give; a file
// that cannot be read or written raises AppError. The new file replaces the old one atomically.
class FirmwarePatcher {
public:
    explicit FirmwarePatcher(ProgressReport progress = {});

    // Writes outputFolder/outputName: the input with the range of bank (1 to 5) replaced by the
    // records of bankFolder/bank<n>.bin. When stopped, the output file is not written.
    PatchResult PatchBank(const PatcherValues& values, int bank, const std::string& outputName,
                          const std::filesystem::path& input);

    // Writes outputFolder/newFirmwareName from the template with every bank that takes part
    // (bank 1 always) in place.
    FirmwareOutcome BuildFirmwareFile(const PatcherValues& values, const std::array<bool, 5>& takesPart);

    // The same with the banks' bytes given, not read from the bank folder, and the new firmware handed
    // to write (not called when stopped), so a caller can write it in one set with the bank files.
    FirmwareOutcome BuildFirmwareFile(const PatcherValues& values, const std::array<bool, 5>& takesPart,
                                      const BankBytesSource& bankBytes, const FirmwareWriter& write);

private:
    FirmwareOutcome Patch(const PatcherValues& values, const std::filesystem::path& input,
                          const std::filesystem::path& output, const std::array<bool, 5>& banks,
                          const BankBytesSource* bankBytes, const FirmwareWriter& write);
    void Report(int position);

    ProgressReport progress_;
    int maximum_ = 0;
};

} // namespace zantor
