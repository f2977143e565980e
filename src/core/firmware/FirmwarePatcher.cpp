#include "firmware/FirmwarePatcher.h"

#include "firmware/FirmwareBanks.h"
#include "firmware/SRecord.h"
#include "platform/AppError.h"
#include "platform/FileRead.h"
#include "platform/SaveSet.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace zantor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kInputNotFound = "File *.Sx Not Found,Abort Procedure";
constexpr const char* kNoNewName = "File New *.Sx Not Found,Abort Procedure";
constexpr const char* kNoBankFolder = "Directory Bin Not Found,Abort Procedure";
constexpr const char* kNotCreated = "File New Sx Not Create,Abort Procedure";
constexpr std::string_view kCrLf = "\r\n";

// A piece of the new file: text of the template to write as it is, the place of a bank's
// generated records, or one of the count records written anew.
struct Piece {
    std::string_view text;
    int bank = 0;
    int countRecord = -1;
};

// What one pass over the template found, and the new file as pieces.
struct TemplatePass {
    // A record that is broken: nothing may be written. Its line, from 1, and why.
    bool failed = false;
    int failedLine = 0;
    std::string_view failedReason;
    bool hasEnd = false;
    int lines = 0;
    // Per bank: its records are in the new file; and they were already at the last S9 line,
    // which is what a stage reports.
    std::array<bool, kFirmwareBankCount> placed{};
    std::array<bool, kFirmwareBankCount> placedAtEnd{};
    std::vector<Piece> pieces;
    // The count records written anew, each with its line end.
    std::vector<std::string> countRecords;
    // The number of data records before a count record that cannot state it; 0 when none.
    std::size_t uncountable = 0;
};

// The ranges of the banks that take part, each with its number, worked out once per walk.
struct TakingPart {
    std::array<std::pair<BankRange, int>, kFirmwareBankCount> ranges{};
    int count = 0;

    explicit TakingPart(const std::array<bool, kFirmwareBankCount>& banks) {
        for (int bank = 1; bank <= kFirmwareBankCount; ++bank) {
            if (!banks[bank - 1]) continue;
            const BankRange range = BankRangeOf(bank);
            ranges[count++] = {range, bank};
            lowest = std::min(lowest, range.first);
            highest = std::max(highest, range.last);
        }
    }
    std::uint32_t lowest = UINT32_MAX, highest = 0;
    // Which of them holds the address; 0 for none.
    int BankHolding(std::uint32_t address) const {
        // Most records of a firmware lie outside every bank.
        if (count == 0 || address < lowest || address > highest) return 0;
        for (int i = 0; i < count; ++i)
            if (ranges[i].first.Contains(address)) return ranges[i].second;
        return 0;
    }
};

// Walks the template once, line by line. The first record of a bank's range gives way to that
// bank's records, later records of the range are dropped, a count record is written anew with the
// number of data records before it, and every other line is kept, ended by CR LF. Lines already
// ended by CR LF are kept as runs of the template itself.
TemplatePass PassOver(std::string_view text, const std::array<bool, kFirmwareBankCount>& banks) {
    TemplatePass pass;
    const TakingPart takingPart(banks);
    std::size_t dataRecords = 0;
    std::size_t runStart = 0;
    auto endRun = [&](std::size_t end) {
        if (end > runStart) pass.pieces.push_back({text.substr(runStart, end - runStart)});
    };
    // A text without any LF ends its lines with CR alone (old Macintosh files); taken as one line, its
    // records would be lost.
    const char lineEnd = std::memchr(text.data(), '\n', text.size()) ? '\n' : '\r';
    for (std::size_t start = 0; start < text.size();) {
        const void* found = std::memchr(text.data() + start, lineEnd, text.size() - start);
        std::size_t end =
            found ? static_cast<std::size_t>(static_cast<const char*>(found) - text.data()) : text.size();
        std::size_t next = found ? end + 1 : end;
        std::string_view line = text.substr(start, end - start);
        bool endsInCrLf = found && !line.empty() && line.back() == '\r';
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++pass.lines;
        char kind = line.size() >= 2 && line[0] == 'S' ? line[1] : '\0';
        bool kept = true;
        // A damaged or cut template would give a firmware the flash writer refuses, or worse, one it takes.
        std::string_view record = line;
        // A line ended by CR CR LF (a file that went through two conversions) holds its record all the same.
        while (!record.empty() && record.back() == '\r')
            record.remove_suffix(1);
        if (kind >= '0' && kind <= '9')
            if (std::string_view fault = RecordFault(record); !fault.empty()) {
                pass.failed = true;
                pass.failedLine = pass.lines;
                pass.failedReason = fault;
                return pass;
            }
        if (kind == '1' || kind == '2') {
            std::optional<std::uint32_t> address = DataRecordAddress(line);
            if (!address) {
                pass.failed = true;
                pass.failedLine = pass.lines;
                pass.failedReason = "it is not hexadecimal";
                return pass;
            }
            if (int bank = takingPart.BankHolding(*address); bank != 0) {
                endRun(start);
                runStart = next;
                kept = false;
                if (!pass.placed[bank - 1]) {
                    pass.pieces.push_back({{}, bank});
                    pass.placed[bank - 1] = true;
                    dataRecords += kBankRecordCount;
                }
            } else {
                ++dataRecords;
            }
        } else if (kind == '3') {
            ++dataRecords;
        } else if (kind == '9') {
            pass.hasEnd = true;
            pass.placedAtEnd = pass.placed;
        } else if (kind == '5' || kind == '6') {
            // A count the template carried would be wrong as soon as a bank changes the number
            // of records.
            endRun(start);
            runStart = next;
            kept = false;
            if (dataRecords > kMaxCountRecordValue) {
                if (pass.uncountable == 0) pass.uncountable = dataRecords;
            } else {
                pass.pieces.push_back({{}, 0, static_cast<int>(pass.countRecords.size())});
                pass.countRecords.push_back(RenderCountRecord(dataRecords) + std::string(kCrLf));
            }
        }
        if (kept && !endsInCrLf) {
            endRun(start);
            pass.pieces.push_back({line});
            pass.pieces.push_back({kCrLf});
            runStart = next;
        }
        start = next;
    }
    endRun(text.size());
    return pass;
}

// Reads the template whole. A copy taken while someone wrote the file would be neither the old template nor
// the new one, so the read is repeated until the file stood still during it.
std::string ReadTemplate(const fs::path& input) {
    constexpr int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        std::error_code before, after, sized;
        const fs::file_time_type timeBefore = fs::last_write_time(input, before);
        std::string text = ReadFileBytes(input, kMaxTemplateBytes, "firmware template");
        const fs::file_time_type timeAfter = fs::last_write_time(input, after);
        const std::uintmax_t sizeAfter = fs::file_size(input, sized);
        // Where the system cannot date the file, the records' own checks are all there is.
        if (before || after || sized || (timeBefore == timeAfter && sizeAfter == text.size())) return text;
    }
    throw AppError("The firmware template \"" + input.string() + "\" kept changing while it was read (" +
                   std::to_string(kAttempts) + " tries); no new firmware was written.");
}

// The new firmware read back as inspect reads a firmware file: every record sound, and the range of each
// bank placed written whole. Records the template keeps in a range (an S3 record, one reaching in from
// below) stay, as they always have. Empty when it holds; otherwise what is wrong.
std::string VerifyFirmware(const PatchedFirmware& patched, const std::array<bool, kFirmwareBankCount>& banks,
                           const fs::path& output) {
    std::string text;
    std::size_t size = 0;
    for (std::string_view run : patched.runs)
        size += run.size();
    text.reserve(size);
    for (std::string_view run : patched.runs)
        text += run;
    try {
        const std::vector<DataRecord> records = ReadDataRecords(text, output);
        for (int bank = 1; bank <= kFirmwareBankCount; ++bank) {
            if (!banks[bank - 1] || patched.records[bank - 1].empty()) continue;
            BankContent content = TakeBank(records, bank);
            content.crossing.clear();
            content.conflicts.clear();
            if (!content.Whole()) return DescribeBankProblems(content);
        }
    } catch (const AppError& e) {
        return e.what();
    }
    return {};
}

} // namespace

std::array<bool, 5> BanksTakingPart(int productVariant) {
    if (productVariant == 2 || productVariant == 3) return {true, true, false, false, false};
    return {true, true, true, true, true};
}

FirmwarePatcher::FirmwarePatcher(ProgressReport progress) : progress_(std::move(progress)) {}

void FirmwarePatcher::Report(int position) {
    if (progress_) progress_(position, maximum_);
}

PatchResult FirmwarePatcher::PatchBank(const PatcherValues& values, int bank, const std::string& outputName,
                                       const fs::path& input) {
    std::array<bool, kFirmwareBankCount> banks{};
    banks.at(static_cast<std::size_t>(bank - 1)) = true;
    PatchedFirmware patched;
    PatchFrom(values, input, values.outputFolder / outputName, banks, nullptr, patched);
    if (patched.outcome.stopped) return {kStageStopped, patched.outcome.message};
    Write(values, banks, patched);
    return {patched.outcome.placed.empty() ? kBankNotPlaced : kBankPlaced, {}};
}

FirmwareOutcome FirmwarePatcher::BuildFirmwareFile(const PatcherValues& values,
                                                   const std::array<bool, 5>& takesPart) {
    std::array<bool, kFirmwareBankCount> banks = takesPart;
    banks[0] = true;
    PatchedFirmware patched;
    PatchFrom(values, values.templateFile, values.outputFolder / values.newFirmwareName, banks, nullptr,
              patched);
    if (!patched.outcome.stopped) Write(values, banks, patched);
    return patched.outcome;
}

void FirmwarePatcher::Patch(const PatcherValues& values, const std::array<bool, 5>& takesPart,
                            const BankBytes* banks, PatchedFirmware& into) {
    std::array<bool, kFirmwareBankCount> taking = takesPart;
    taking[0] = true;
    PatchFrom(values, values.templateFile, values.outputFolder / values.newFirmwareName, taking, banks, into);
}

void FirmwarePatcher::Write(const PatcherValues& values, const std::array<bool, 5>& banks,
                            PatchedFirmware& patched) {
    SaveSet save(values.outputFolder);
    save.AddInput(values.templateFile);
    for (int bank = 1; bank <= kFirmwareBankCount; ++bank)
        if (banks[bank - 1]) save.AddInput(values.bankFolder / ("bank" + std::to_string(bank) + ".bin"));
    save.Add(patched.output, patched.runs, SaveKind::Generated);
    save.Commit();
    Report(maximum_);
}

// Each bank that takes part is a stage, in bank order: its checks, then its result. The first
// stage also reads the template and walks it once for all banks; a later stage only adds its own
// checks, since the lines it would see are the ones the first stage already passed.
void FirmwarePatcher::PatchFrom(const PatcherValues& values, const fs::path& input, const fs::path& output,
                                const std::array<bool, 5>& banks, const BankBytes* bankBytes,
                                PatchedFirmware& into) {
    FirmwareOutcome& outcome = into.outcome;
    outcome = {};
    into.output = output;
    into.runs.clear();
    auto stop = [&outcome](std::string message) {
        outcome.stopped = true;
        outcome.message = std::move(message);
    };
    Report(0);
    int partaking = 0;
    for (bool part : banks)
        partaking += part ? 1 : 0;

    std::array<std::string, kFirmwareBankCount> readBanks;
    TemplatePass pass;
    bool walked = false;
    int position = 0;
    int current = kBankNotPlaced;
    for (int bank = 1; bank <= kFirmwareBankCount; ++bank) {
        if (banks[bank - 1]) {
            std::error_code ec;
            if (!walked && !fs::is_regular_file(input, ec)) {
                // Something that is there but is no file (a pipe, a device, a folder) is not "not found".
                if (fs::exists(fs::symlink_status(input, ec)) && fs::exists(input, ec))
                    return stop("The firmware template \"" + input.string() +
                                "\" is not a regular file,Abort Procedure");
                return stop(kInputNotFound);
            }
            if (values.newFirmwareName.empty()) return stop(kNoNewName);
            std::string_view bankData;
            if (!bankBytes) {
                if (!fs::is_directory(values.bankFolder, ec)) return stop(kNoBankFolder);
                std::string bankName = "bank" + std::to_string(bank) + ".bin";
                fs::path bankFile = values.bankFolder / bankName;
                if (!fs::is_regular_file(bankFile, ec))
                    return stop("File " + bankName + " Not Found,Abort Procedure");
                readBanks[bank - 1] = ReadFileBytes(bankFile, kMaxTemplateBytes, "bank file");
                bankData = readBanks[bank - 1];
                // A short or long bank file would shift or cut the bank in the device.
                if (bankData.size() != kBankRangeSize)
                    return stop("File " + bankName + " is not " + std::to_string(kBankRangeSize) +
                                " bytes long,Abort Procedure");
            }
            if (!walked) {
                into.templateText = ReadTemplate(input);
                pass = PassOver(into.templateText, banks);
                walked = true;
                maximum_ = pass.lines + partaking * kBankRecordCount;
                position = pass.lines;
                if (pass.failed) {
                    Report(maximum_);
                    return stop(
                        std::string(kNotCreated) + "\n" +
                        FormatText("The firmware template \"%s\" has a broken record on line %s: %s.",
                                   {input.string(), std::to_string(pass.failedLine), pass.failedReason}));
                }
                if (into.templateText.empty()) {
                    Report(maximum_);
                    return stop("The firmware template \"" + input.string() + "\" is empty.");
                }
                if (!pass.hasEnd) {
                    Report(maximum_);
                    return stop(
                        FormatText("The firmware template \"%s\" has no S9 end record: it ends on line %s.",
                                   {input.string(), std::to_string(pass.lines)}));
                }
                if (pass.uncountable != 0)
                    throw AppError("The new firmware would hold " + std::to_string(pass.uncountable) +
                                   " data records before a count record, more than it can state.");
                Report(position);
            }
            if (bankBytes) {
                bankData = (*bankBytes)[bank - 1];
                if (bankData.size() != kBankRangeSize)
                    throw std::invalid_argument("a bank given to the patcher is not as long as its range");
            }
            if (pass.placed[bank - 1])
                into.records[bank - 1] = RenderBankRecords(bankData, BankRangeOf(bank).first);
            position += kBankRecordCount;
            Report(position);
            current = pass.placedAtEnd[bank - 1] ? kBankPlaced : kBankNotPlaced;
            (current == kBankPlaced ? outcome.placed : outcome.notPlaced).push_back(bank);
        }
        // A bank that does not take part keeps the result of the one before it.
        outcome.marked[bank - 1] = current == kBankNotPlaced;
    }

    into.countRecords = std::move(pass.countRecords);
    into.runs.reserve(pass.pieces.size());
    for (const Piece& piece : pass.pieces) {
        if (piece.bank != 0)
            into.runs.push_back(into.records[piece.bank - 1]);
        else if (piece.countRecord >= 0)
            into.runs.push_back(into.countRecords[piece.countRecord]);
        else
            into.runs.push_back(piece.text);
    }
    // What goes to the device is read back as inspect reads a firmware file, before it is put anywhere.
    if (std::string fault = VerifyFirmware(into, banks, output); !fault.empty()) {
        into.runs.clear();
        stop(std::string(kNotCreated) + "\n" + fault);
    }
}

} // namespace zantor
