#include "image/DeviceUpdate.h"

#include "image/BankSource.h"
#include "platform/SaveSet.h"

namespace zantor {

namespace fs = std::filesystem;

namespace {

// The five bank files and bankg.c of an image, added to a save set; source holds bankg.c's text.
void AddDeviceFiles(SaveSet& save, const BankSet& set, const std::filesystem::path& binFolder,
                    const std::string& source) {
    // A project made without its bin folder, or one copied without empty folders, still builds, as a
    // new project would. Only where nothing is: a file or a link there is refused by the save, by name.
    std::error_code ec;
    if (fs::symlink_status(binFolder, ec).type() == fs::file_type::not_found &&
        fs::is_directory(binFolder.parent_path(), ec))
        fs::create_directory(binFolder, ec);
    for (const BankFile& file : BankFiles(set, binFolder))
        save.Add(file.path, file.bytes, SaveKind::Generated);
    save.Add(binFolder / "bankg.c", source, SaveKind::Generated);
}

} // namespace

void BuildDeviceFiles(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, const std::filesystem::path& binFolder,
                      Device device) {
    BuildDeviceImage(set, pargenFile, cobIdFile, device);
    const std::string source = RenderBankSource(set.banks[0]);
    SaveSet save(ProjectFolderOf(binFolder));
    save.AddInput(pargenFile);
    save.AddInput(cobIdFile);
    AddDeviceFiles(save, set, binFolder, source);
    save.Commit();
}

FirmwareOutcome BuildDeviceAndFirmware(BankSet& set, const std::filesystem::path& pargenFile,
                                       const std::filesystem::path& cobIdFile, const PatcherValues& firmware,
                                       const std::array<bool, 5>& takesPart, Device device) {
    BuildDeviceImage(set, pargenFile, cobIdFile, device);
    const std::string source = RenderBankSource(set.banks[0]);
    BankBytes banks;
    for (std::size_t n = 0; n < banks.size(); ++n)
        banks[n] = std::string_view(reinterpret_cast<const char*>(set.banks[n].data()), set.banks[n].size());

    PatchedFirmware patched;
    FirmwarePatcher().Patch(firmware, takesPart, &banks, patched);
    if (patched.outcome.stopped) return patched.outcome;

    SaveSet save(firmware.outputFolder);
    for (const std::filesystem::path& input : {pargenFile, cobIdFile, firmware.templateFile})
        save.AddInput(input);
    AddDeviceFiles(save, set, firmware.bankFolder, source);
    save.Add(patched.output, patched.runs, SaveKind::Generated);
    save.Commit();
    return patched.outcome;
}

} // namespace zantor
