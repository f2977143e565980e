// The S-record patcher on any template text, with banks 1 and 2 in place.

#include "FuzzSupport.h"

#include "firmware/FirmwareBanks.h"
#include "firmware/FirmwarePatcher.h"
#include "firmware/SRecord.h"
#include "platform/AppError.h"

using namespace zantor;

// Runs the S-record patcher on each input taken as the template, once with the banks picked by
// BanksTakingPart(2) and once with BanksTakingPart(1), and checks each build that does not throw.
// A stop and a written firmware must exclude each other, and a stop must carry a message. A
// written firmware must end every line with CR LF, be read by ReadDataRecords, and hold only S
// records that RecordFault passes. The output is removed before each input and after each build,
// so its existence tells only whether that build wrote it.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Made once per process, since the bank files never change between inputs; only the template
    // is rewritten per run. Bank 2, for example, is kBankRangeSize bytes of 0x02.
    static const PatcherValues values = [] {
        const std::filesystem::path& folder = fuzz::ProjectFolder();
        std::filesystem::create_directories(folder / "bin");
        for (int bank = 1; bank <= kFirmwareBankCount; ++bank)
            fuzz::WriteFile(folder / "bin" / ("bank" + std::to_string(bank) + ".bin"),
                            std::string(kBankRangeSize, static_cast<char>(bank)));
        return PatcherValues{folder / "T.sx", folder / "bin", folder, "New_T.sx"};
    }();
    fuzz::WriteFile(values.templateFile, fuzz::Bytes(data, size));
    // Without this removal, a firmware left by an earlier input would count as written by this
    // one.
    std::filesystem::remove(values.outputFolder / values.newFirmwareName);

    const std::array<bool, 5> variants[] = {BanksTakingPart(2), BanksTakingPart(1)};
    for (const std::array<bool, 5>& banks : variants) {
        FirmwareOutcome outcome;
        try {
            outcome = FirmwarePatcher().BuildFirmwareFile(values, banks);
        } catch (const AppError&) {
            continue;
        }
        const bool written = std::filesystem::exists(values.outputFolder / values.newFirmwareName);
        if (outcome.stopped == written) fuzz::Broken("a stop wrote the firmware, or a build did not");
        if (outcome.stopped && outcome.message.empty()) fuzz::Broken("a stop without a word");
        if (written) {
            // Every line of the new firmware ends with CR LF, whatever the template's lines ended with.
            const std::string text = fuzz::ReadFile(values.outputFolder / values.newFirmwareName);
            if (!text.empty() && !text.ends_with("\r\n")) fuzz::Broken("the last line has no CR LF");
            for (std::size_t lf = text.find('\n'); lf != std::string::npos; lf = text.find('\n', lf + 1))
                if (lf == 0 || text[lf - 1] != '\r') fuzz::Broken("a line ends without CR LF");
            // A damaged template never gets through: every record written is one inspect reads.
            try {
                ReadDataRecords(text, values.outputFolder / values.newFirmwareName);
            } catch (const AppError&) {
                fuzz::Broken("a firmware with a broken record was written");
            }
            // The text is walked one CR LF line at a time; with no CR LF left, end is npos, the
            // line runs to the text's end and start jumps to size. For a line "S1x\r\r\n", the CR
            // LF is found at the second CR, so the line is "S1x\r" before its stray CR is
            // stripped.
            for (std::size_t start = 0; start < text.size();) {
                const std::size_t end = text.find("\r\n", start);
                std::string_view line = std::string_view(text).substr(start, end - start);
                while (!line.empty() && line.back() == '\r')
                    line.remove_suffix(1);
                if (line.size() >= 2 && line[0] == 'S' && line[1] >= '0' && line[1] <= '9' &&
                    !RecordFault(line).empty())
                    fuzz::Broken("a record with a wrong count or checksum was written");
                start = end == std::string::npos ? text.size() : end + 2;
            }
        }
        std::filesystem::remove(values.outputFolder / values.newFirmwareName);
    }
    return 0;
}
