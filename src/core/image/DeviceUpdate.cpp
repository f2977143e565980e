#include "image/DeviceUpdate.h"

#include "image/BankSource.h"
#include "platform/AtomicFile.h"

namespace zantor {

void BuildDeviceFiles(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, const std::filesystem::path& binFolder,
                      Device device) {
    BuildDeviceImage(set, pargenFile, cobIdFile, device);
    // Written as one set: the disk is waited for once, and a failure leaves every file as it was.
    std::vector<FileBytes> files = BankFiles(set, binFolder);
    std::string source = RenderBankSource(set.banks[0]);
    files.push_back({binFolder / "bankg.c", source});
    WriteFilesAtomic(files);
}

} // namespace zantor
