#pragma once

#include <array>
#include <filesystem>
#include <functional>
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

// A new firmware made in memory: the template's own lines and the generated records as runs, one after
// the other, which point into what this holds; so it is neither copied nor moved.
struct PatchedFirmware {
    PatchedFirmware() = default;
    PatchedFirmware(const PatchedFirmware&) = delete;
    PatchedFirmware& operator=(const PatchedFirmware&) = delete;

    FirmwareOutcome outcome;
    // Where it goes: outputFolder / newFirmwareName.
    std::filesystem::path output;
    // Its bytes; empty when the patcher stopped.
    std::vector<std::string_view> runs;

    std::string templateText;
    std::array<std::string, 5> records;
    std::vector<std::string> countRecords;
};

// Patches bank files into a copy of an S-record firmware template, all banks in one pass over the
// template. A stop the user must hear about comes back as the result's message, with the same
// texts and in the same cases as patching bank after bank through stage files would give; a file
// that cannot be read or written raises AppError. The template is read once, into memory, and checked
// whole before anything is written; the new file then replaces the old one atomically, never through a
// link, never outside the output folder and never over the template or a bank file.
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

    // Makes the new firmware in memory from the template, read once, with the banks' bytes given, or
    // read from the bank folder when banks is null; writes nothing.
    void Patch(const PatcherValues& values, const std::array<bool, 5>& takesPart, const BankBytes* banks,
               PatchedFirmware& into);

private:
    void PatchFrom(const PatcherValues& values, const std::filesystem::path& input,
                   const std::filesystem::path& output, const std::array<bool, 5>& banks,
                   const BankBytes* bankBytes, PatchedFirmware& into);
    // Writes the patched firmware, made from the template and the bank files, into the output folder.
    void Write(const PatcherValues& values, const std::array<bool, 5>& banks, PatchedFirmware& patched);
    void Report(int position);

    ProgressReport progress_;
    int maximum_ = 0;
};

} // namespace zantor
