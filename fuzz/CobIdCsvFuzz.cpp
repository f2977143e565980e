// The COB-ID CSV import on any text, under a network and with or without the modified column as the
// text's length picks; what an import took exports to a text that imports to the same table.

#include "FuzzSupport.h"

#include "cobid/CobIdForm.h"
#include "platform/AppError.h"
#include "workspace/Workspace.h"

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text = fuzz::Bytes(data, size);
    Workspace workspace;
    workspace.OpenFolder((fuzz::Scratch() / "no-project").string());
    workspace.SetCommunication(static_cast<int>(size % 2), size % 4 >= 2);
    fuzz::SilentPorts ports;
    CobIdForm form(workspace, ports, ports);
    form.FormShow();
    try {
        form.ImportCsv(1, text);
    } catch (const AppError&) {
        return 0;
    }
    if (form.ValidateTables()) fuzz::Broken("an import took a COB-ID the check refuses");
    const std::string exported = form.ExportCsv(1);
    form.ImportCsv(0, exported);
    if (form.ExportCsv(0) != exported) fuzz::Broken("an exported table imports differently");
    return 0;
}
