// The S-record patcher on any template text, with banks 1 and 2 in place.

#include "FuzzSupport.h"

#include "firmware/FirmwarePatcher.h"
#include "firmware/SRecord.h"
#include "platform/AppError.h"

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const PatcherValues values = [] {
        const std::filesystem::path& folder = fuzz::ProjectFolder();
        std::filesystem::create_directories(folder / "bin");
        for (int bank = 1; bank <= kFirmwareBankCount; ++bank)
            fuzz::WriteFile(folder / "bin" / ("bank" + std::to_string(bank) + ".bin"),
                            std::string(kBankRangeSize, static_cast<char>(bank)));
        return PatcherValues{folder / "T.sx", folder / "bin", folder, "New_T.sx"};
    }();
    fuzz::WriteFile(values.templateFile, fuzz::Bytes(data, size));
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
        }
        std::filesystem::remove(values.outputFolder / values.newFirmwareName);
    }
    return 0;
}
