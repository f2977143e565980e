// The XML tool's tree reader on any bytes; a tree it shows must write XML it reads again.

#include "FuzzSupport.h"

#include "platform/AppError.h"
#include "tools/XmlNodeTree.h"
#include "tools/XmlToolForm.h"
#include "workspace/Workspace.h"

using namespace zantor;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& project = fuzz::ProjectFolder();
    const std::string_view bytes = fuzz::Bytes(data, size);
    try {
        ReadXmlNodeTree(bytes, "input.xml");
    } catch (const AppError&) {
    }

    Workspace workspace;
    workspace.OpenFolder(project.string());
    fuzz::SilentPorts ports;
    XmlToolForm form(workspace, ports, ports);
    const std::filesystem::path file = project / "input.xml";
    fuzz::WriteFile(file, bytes);
    try {
        form.Load(file);
    } catch (const AppError&) {
        return 0;
    }
    std::string written;
    try {
        written = form.RenderXml();
    } catch (const AppError&) {
        return 0; // a tree that holds no element, or a name XML cannot carry
    }
    try {
        ReadXmlNodeTree(written, "written.xml");
    } catch (const AppError& e) {
        fuzz::Broken(e.what());
    }
    return 0;
}
