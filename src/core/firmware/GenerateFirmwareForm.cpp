/*
 * Backs the Generate Firmware window. Show and OpenFirmware fill the shared values (template, bank
 * folder, output folder, new name) from the workspace and turn on execution. BuildFirmwareFile
 * hands those values and the ticked, visible bank boxes to a FirmwarePatcher, passes its progress
 * on to the window, and paints each box from the outcome. ExecuteUpdateFirmware starts
 * FlashWrite.exe only after a build that did not stop and placed every bank, so Show or
 * OpenFirmware must run before any build.
 */
#include "firmware/GenerateFirmwareForm.h"

#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "workspace/Workspace.h"

#include <system_error>

namespace zantor {

namespace fs = std::filesystem;

namespace {

constexpr const char* kFirmwareNotFound = "File *.Sx Not Found,Abort Procedure";
constexpr const char* kFlashWriterNotFound = "FlashWrite.exe Not Found, Procedure Aborted";

} // namespace

// Joins the bank numbers with commas and a final "and", and picks singular or plural wording: {2,
// 4, 5} gives "Banks 2, 4 and 5 were not placed", and {3} gives "Bank 3 was not placed".
std::string NotPlacedMessage(const std::vector<int>& banks) {
    std::string list;
    for (std::size_t i = 0; i < banks.size(); ++i) {
        if (i > 0) list += i + 1 == banks.size() ? " and " : ", ";
        list += std::to_string(banks[i]);
    }
    bool one = banks.size() == 1;
    return std::string(one ? "Bank " : "Banks ") + list + (one ? " was" : " were") +
           " not placed: the firmware template has no record in " + (one ? "its" : "their") +
           " address range. FlashWrite.exe was not started.";
}

GenerateFirmwareForm::GenerateFirmwareForm(Workspace& workspace, Prompter& prompter, Chooser& chooser,
                                           Shell& shell)
    : workspace_(workspace), prompter_(prompter), chooser_(chooser), shell_(shell) {}

void GenerateFirmwareForm::Show() {
    optionsCaption = "Options >>";
    optionsPanelVisible = false;
    // For variants 2 and 3 the first two boxes are rebuilt as shown and checked. Later boxes keep
    // their checked state, but BanksTakingPart leaves them out through their first field.
    if (ProductVariant == 2 || ProductVariant == 3) {
        for (std::size_t i = 0; i < banks.size(); ++i)
            banks[i] = BankBox{i < 2, i < 2 ? true : banks[i].checked, false};
    }
    portIndex = 0;
    progressPosition = 0;
    executeEnabled = false;

    std::error_code ec;
    fs::path bin = workspace_.BinFolder();
    if (fs::is_directory(bin, ec)) values.bankFolder = bin;

    fs::path master = workspace_.MasterFolder();
    // A missing template returns with executeEnabled still false, while bankFolder may already
    // have been set from the Bin folder.
    if (!fs::is_regular_file(master / kTemplateName, ec)) {
        prompter_.Error(std::string("Error file ") + kTemplateName + " not found");
        return;
    }
    // The template is resolved against the MASTER folder; the process's current folder stays.
    templateName = kTemplateName;
    values.templateFile = master / templateName;
    values.outputFolder = fs::path(workspace_.ProjectFolder());
    values.newFirmwareName = layout::NewFirmwareName(templateName);
    executeEnabled = true;
}

std::array<bool, 5> GenerateFirmwareForm::BanksTakingPart() const {
    std::array<bool, 5> part{};
    for (std::size_t i = 0; i < banks.size(); ++i)
        part[i] = banks[i].visible && banks[i].checked;
    return part;
}

FirmwareOutcome GenerateFirmwareForm::BuildFirmwareFile() {
    for (BankBox& box : banks)
        box.red = false;
    // The callback writes the form's progress fields and notifies the window on every report, so
    // each stage moves the bar while the build runs.
    FirmwarePatcher patcher([this](int position, int maximum) {
        progressPosition = position;
        progressMaximum = maximum;
        if (progressChanged) progressChanged();
    });
    FirmwareOutcome outcome;
    {
        // The lock covers only the build and is released before any message is shown or the flash
        // writer is started.
        const ProjectLock lock(values.outputFolder);
        outcome = patcher.BuildFirmwareFile(values, BanksTakingPart());
    }
    // Boxes follow outcome.marked, so a bank that did not take part shows the result of the bank
    // before it.
    for (std::size_t i = 0; i < banks.size(); ++i)
        banks[i].red = outcome.marked[i];
    if (outcome.stopped) prompter_.Message(outcome.message);
    return outcome;
}

void GenerateFirmwareForm::ExecuteUpdateFirmware() {
    FirmwareOutcome outcome = BuildFirmwareFile();
    // A stopped chain leaves at most a firmware file of an earlier run, which must not reach the device.
    if (outcome.stopped) {
        prompter_.Message("The new firmware was not built, so FlashWrite.exe was not started.");
        return;
    }
    if (!outcome.notPlaced.empty()) {
        prompter_.Message(NotPlacedMessage(outcome.notPlaced));
        return;
    }
    LaunchFlashWriter();
}

// The path is quoted so spaces survive, then followed by the raw byte and the port index as
// digits: a path of new.Sx with index 2 gives "new.Sx" in quotes, then 0xB6, then "2".
std::string GenerateFirmwareForm::FlashWriterArgument(const fs::path& firmware, int portIndex) {
    // The flash writer reads the raw byte 0xB6 as the separator before the port index.
    std::string argument = "\"";
    argument += firmware.string();
    argument += '"';
    argument += '\xB6';
    argument += std::to_string(portIndex);
    return argument;
}

void GenerateFirmwareForm::LaunchFlashWriter() {
    std::error_code ec;
    // Made absolute so the argument does not depend on the folder the flash writer runs in. The
    // same text is also used in the user's messages.
    const fs::path firmware = fs::absolute(values.outputFolder / values.newFirmwareName, ec);
    // Which file, for which device: the user may have several projects and two devices on the bench.
    const std::string device = target.empty() ? std::string("the device") : target;
    const std::string file = "\"" + firmware.string() + "\"";
    if (values.newFirmwareName.empty() || !fs::is_regular_file(firmware, ec)) {
        prompter_.Message(std::string(kFirmwareNotFound) + "\nThe firmware for " + device + " would be " +
                          file + ".");
        return;
    }
    fs::path program = workspace_.DataFolder() / kFlashWriterName;
    if (!fs::is_regular_file(program, ec)) {
        prompter_.Message(std::string(kFlashWriterNotFound) + "\nThe new firmware for " + device +
                          " was written to " + file + "; FlashWrite.exe was looked for as \"" +
                          program.string() + "\".");
        return;
    }
    // An out-of-range portIndex only picks the first port's name for messages; FlashWriterArgument
    // still receives the raw index.
    const std::string port = kPorts[std::size_t(portIndex) < kPorts.size() ? portIndex : 0];
    std::string reason = shell_.StartProgram(
        program, FlashWriterArgument(firmware, portIndex), workspace_.MasterFolder(),
        [this, device, file, port](const ProgramEnd& end) {
            if (!end.Failed()) return;
            std::string how = end.signal ? "was stopped by signal " + std::to_string(end.signal)
                                         : "ended with exit status " + std::to_string(end.exitCode);
            prompter_.Error(
                "FlashWrite.exe " + how + " while writing " + file + " into " + device + " on " + port +
                "; " + device + " may not hold the new firmware.\n" +
                (end.lastLines.empty() ? "It printed nothing." : "Its last lines:\n" + end.lastLines));
        });
    // A non-empty reason means the program could not be started at all.
    if (!reason.empty())
        prompter_.Error(std::string("FlashWrite.exe could not be started: ") + reason +
                        ". The device was not updated.\nThe new firmware for " + device + " is " + file +
                        ".");
}

void GenerateFirmwareForm::ToggleOptions() {
    optionsPanelVisible = !optionsPanelVisible;
    optionsCaption = optionsPanelVisible ? "<< Options" : "Options >>";
}

void GenerateFirmwareForm::ChooseBankFolder() {
    fs::path project(workspace_.ProjectFolder());
    std::optional<fs::path> chosen =
        chooser_.BrowseFolder(project, values.bankFolder, "Select Directory Bin");
    if (chosen) values.bankFolder = *chosen;
}

void GenerateFirmwareForm::OpenFirmware() {
    std::error_code ec;
    fs::path start = workspace_.MasterFolder();
    if (!fs::is_directory(start, ec)) start = workspace_.ExecutableFolder();
    std::optional<fs::path> chosen = chooser_.OpenFile("File Sx (*.Sx)", start, "Open Firmware");
    if (!chosen) return;
    templateName = chosen->filename().string();
    values.templateFile = *chosen;
    // Opening a template resets the output folder to the project folder and derives the new name
    // from the chosen file's name, discarding an earlier SetNewFirmwareName.
    values.outputFolder = fs::path(workspace_.ProjectFolder());
    values.newFirmwareName = layout::NewFirmwareName(templateName);
    executeEnabled = true;
}

void GenerateFirmwareForm::SetNewFirmwareName(const std::string& name) {
    values.newFirmwareName = name;
}

void GenerateFirmwareForm::BuildFirmwareOnly() {
    buildOnlyEnabled = false;
    // The destructor turns the button back on, even when BuildFirmwareFile throws AppError.
    struct Enable {
        bool& flag;
        ~Enable() { flag = true; }
    } enable{buildOnlyEnabled};
    BuildFirmwareFile();
}

} // namespace zantor
