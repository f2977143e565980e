#include "settings/CommunicationForm.h"

#include "platform/AtomicFile.h"
#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "workspace/NetworkType.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>

namespace zantor {

namespace {

// An index the list does not have shows no selection.
int ListIndex(std::int32_t value) {
    return value >= 0 && value < int(kBaudRates.size()) ? value : -1;
}

// Any type above CAN 2.0B shows as CAN 2.0B; a negative one selects nothing.
int RadioIndex(std::int32_t value) {
    if (value < 0) return -1;
    return std::min(value, ToInt(NetworkType::Can20B));
}

} // namespace

CommunicationForm::CommunicationForm(Workspace& workspace, Prompter& prompter)
    : workspace_(workspace), prompter_(prompter) {}

void CommunicationForm::Load() {
    device1Visible = true;
    changes_.Read(workspace_.Files().pargen());
    using enum PargenSetting;
    const xml::ReadResult result = xml::ReadFile(workspace_.Files().pargen(), [this](xml::Node root) {
        const PargenValues file = ReadPargenValues(root);
        // Each value is set as soon as it is read, so a failure keeps the ones before it.
        values.boud0 = ListIndex(file.Strict(Boud0));
        values.boud1 = ListIndex(file.Strict(Boud1));
        values.type = RadioIndex(file.WithDefault(Type, 0));
        values.positive = file.WithDefault(Positive, 0) == 1;
        values.baudDipC0 = file.WithDefault(BaudDipC0, 0) == 1;
        values.baudDipC1 = file.WithDefault(BaudDipC1, 0) == 1;
    });
    if (std::string text = xml::ReadMessage(result, {}); !text.empty()) prompter_.Message(text);
}

bool CommunicationForm::Confirm() {
    workspace_.RequireProject();
    if (!changes_.MayOverwrite(prompter_, workspace_.Files().pargen())) return false;
    {
        // Held first, so a busy project leaves the network type in use as it was.
        const ProjectLock lock(workspace_.ProjectFolder());
        changes_.CheckBeforeWrite(workspace_.Files().pargen());
        workspace_.SetCommunication(values.type, values.positive);
        WriteFileAtomic(workspace_.Files().pargen(), SerializeCommunicationSettings(values));
    }
    changes_.Written();
    return true;
}

} // namespace zantor
