#pragma once

#include "firmware/FirmwarePatcher.h"
#include "workspace/ProjectLayout.h"

#include <array>
#include <functional>
#include <string>

namespace zantor {

class Chooser;
class Prompter;
class Shell;
class Workspace;

// What the Generate Firmware window shows, and its commands.
class GenerateFirmwareForm {
public:
    static constexpr const char* kTemplateName = layout::kTemplateName;
    static constexpr const char* kFlashWriterName = "FlashWrite.exe";
    static constexpr std::array<const char*, 8> kPorts = {"COM1", "COM2", "COM3", "COM4",
                                                          "COM5", "COM6", "COM7", "COM8"};

    struct BankBox {
        bool visible = true;
        bool checked = true;
        bool red = false;
    };

    GenerateFirmwareForm(Workspace& workspace, Prompter& prompter, Chooser& chooser, Shell& shell);

    // The serial port for the flash writer, an index of kPorts.
    int portIndex = 0;
    // The progress bar.
    int progressPosition = 0;
    int progressMaximum = 100;
    // "Execute update firmware", and the hidden "Execute Modify File Sx", off while it builds.
    bool executeEnabled = false;
    bool buildOnlyEnabled = true;
    // The check boxes "Bank 1" to "Bank 5".
    std::array<BankBox, 5> banks{};
    // The hidden options panel: the bank boxes and the bin-folder button, shown together.
    bool optionsPanelVisible = false;
    std::string optionsCaption = "Options>>";
    std::string templateName;
    // The template (resolved), the bank folder, the output folder and the new firmware's name, which
    // the name field shows.
    PatcherValues values;
    // Called whenever the progress moves, so the window can repaint during a build.
    std::function<void()> progressChanged;
    // The device the firmware is built for, as the user names it ("Device 0"); set by the update
    // command that opens the window, empty when none did.
    std::string target;

    // Prepares the window each time it is shown.
    void Show();
    // "Execute update firmware": builds the new firmware and starts the flash writer on it, but only
    // when every bank was placed in a firmware built by this run.
    void ExecuteUpdateFirmware();
    // Builds the new firmware, marks the banks that were not placed and shows why a build stopped.
    FirmwareOutcome BuildFirmwareFile();
    // Starts the flash writer on the new firmware; when the writer ends with an error, says so with its
    // exit status and the last lines it printed. Every message names the firmware file and its device.
    void LaunchFlashWriter();

    // The options panel, hidden in this product.
    void ToggleOptions();
    void ChooseBankFolder();
    void OpenFirmware();
    void SetNewFirmwareName(const std::string& name);
    // "Execute Modify File Sx": builds the new firmware without starting the flash writer.
    void BuildFirmwareOnly();

    const Workspace& workspace() const { return workspace_; }
    std::array<bool, 5> BanksTakingPart() const;
    // The argument text of the flash writer for a firmware file and port index.
    static std::string FlashWriterArgument(const std::filesystem::path& firmware, int portIndex);

private:
    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
    Shell& shell_;
};

// The user's text for banks that were not placed, naming each of them.
std::string NotPlacedMessage(const std::vector<int>& banks);

} // namespace zantor
