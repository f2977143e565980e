// CanCanCobID.xml as every reader takes it: the table reader, the image build and the editor.

#include "FuzzSupport.h"

#include "cobid/CobIdFile.h"
#include "cobid/CobIdForm.h"
#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "settings/PargenFile.h"
#include "workspace/Workspace.h"

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& project = fuzz::ProjectFolder();
    Workspace workspace;
    workspace.OpenFolder(project.string());
    const std::filesystem::path file = workspace.Files().cobid();
    fuzz::WriteFile(file, fuzz::Bytes(data, size));

    for (Direction direction : {Direction::Can0_to_Can1, Direction::Can1_to_Can0}) {
        try {
            ReadDirectionTable(file, direction);
        } catch (const AppError&) {
        }
    }
    for (int type : {0, 1}) {
        CommunicationSettings settings;
        settings.type = type;
        settings.positive = true;
        fuzz::WriteFile(workspace.Files().pargen(), SerializeCommunicationSettings(settings));
        for (Device device : kDevices) {
            BankSet set;
            try {
                BuildDeviceImage(set, workspace.Files().pargen(), file, device);
            } catch (const AppError&) {
            }
        }
    }
    // The editor under a network, with or without the modified column, as the input's length picks.
    workspace.SetCommunication(static_cast<int>(size % 2), size % 4 >= 2);
    fuzz::SilentPorts ports;
    CobIdForm form(workspace, ports, ports);
    form.FormShow();
    form.ValidateTables();
    return 0;
}
