// pargen.xml as every reader takes it: the settings window, the start-up, and the image build.

#include "FuzzSupport.h"

#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "settings/CommunicationForm.h"
#include "settings/PargenFile.h"
#include "settings/StartupSettings.h"
#include "workspace/Workspace.h"

using namespace zantor;

// Writes each input as pargen.xml and gives it to the settings reader with each setting's Strict,
// to the start-up and to the image build for every device, where an AppError only ends that one
// reader. Then the settings window loads the values, confirms them and loads again, and it must
// get the same values back.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The COB-ID table is written once per process and holds one pair, so every build has a table
    // beside the settings.
    static const std::filesystem::path project = [] {
        const std::filesystem::path& folder = fuzz::ProjectFolder();
        fuzz::WriteFile(folder / "CanCanCobID.xml",
                        "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"1\" Mod_CobID=\"2\" Desc=\"\"/>"
                        "</Can0_to_Can1><Can1_to_Can0/></CanCanCobID>");
        return folder;
    }();
    Workspace workspace;
    workspace.OpenFolder(project.string());
    fuzz::WriteFile(workspace.Files().pargen(), fuzz::Bytes(data, size));

    try {
        const PargenValues values = ReadPargenFile(workspace.Files().pargen());
        // Each setting is asked on its own, so one refused setting does not keep the others from
        // being read.
        for (std::size_t i = 0; i < kPargenSettingCount; ++i) {
            try {
                values.Strict(PargenSetting(i));
            } catch (const AppError&) {
            }
        }
    } catch (const AppError&) {
    }
    ReadStartupSettings(workspace);
    for (Device device : kDevices) {
        BankSet set;
        try {
            BuildDeviceImage(set, workspace.Files().pargen(), workspace.Files().cobid(), device);
        } catch (const AppError&) {
        }
    }

    // What the window shows is what it writes, and reads back the same.
    fuzz::SilentPorts ports;
    CommunicationForm form(workspace, ports);
    form.Load();
    // The values are copied before Confirm writes them, so that the second Load can be compared
    // with what the first one showed.
    const CommunicationSettings shown = form.values;
    form.Confirm();
    form.Load();
    if (!(form.values == shown)) fuzz::Broken("the settings written do not read back");
    return 0;
}
