// The XML tool's tree reader (expat, with the declared encoding read through the system's converter)
// on any bytes. A tree it shows holds only names and text XML can carry, and Write turns it into XML
// that reads back as the same elements and attributes.

#include "FuzzSupport.h"

#include "platform/AppError.h"
#include "tools/XmlNodeTree.h"
#include "tools/XmlToolForm.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlName.h"

#include <string_view>
#include <vector>

using namespace zantor;

namespace {

// Kind, depth, name and value of each element and attribute of an element, in tree order. Blanks are
// compared as one space and a value of blanks only as none: Write trims values, and the reader turns
// line ends and attribute blanks into what XML makes of them.
std::vector<std::string> Structure(const std::vector<XmlToolForm::Item>& items) {
    std::vector<std::string> out;
    for (const XmlToolForm::Item& item : items) {
        const bool element = item.kind == XmlNodeKind::Element;
        if (!element &&
            !(item.kind == XmlNodeKind::Attribute && items[item.parent].kind == XmlNodeKind::Element))
            continue;
        std::string text = element ? "e" : "a";
        text += std::to_string(item.depth);
        // A shown " = " with nothing after it is the same as no value.
        std::string_view shown = item.text;
        while (!shown.empty() &&
               (shown.back() == ' ' || shown.back() == '\t' || shown.back() == '\r' || shown.back() == '\n'))
            shown.remove_suffix(1);
        if (shown.size() >= 2 && shown.substr(shown.size() - 2) == " =") shown.remove_suffix(2);
        bool blank = true;
        for (char c : shown) {
            if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
                blank = true;
                continue;
            }
            if (blank) text += ' ';
            blank = false;
            text += c;
        }
        out.push_back(text);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& project = fuzz::ProjectFolder();
    const std::string_view bytes = fuzz::Bytes(data, size);
    try {
        const XmlNodeTree tree = ReadXmlNodeTree(bytes, "input.xml");
        for (std::size_t i = 1; i < tree.nodes.size(); ++i) {
            const XmlNode& node = tree.nodes[i];
            if (!xml::IsCharacterData(node.name) || !xml::IsCharacterData(node.value))
                fuzz::Broken("the reader gave text XML cannot carry");
            if ((node.kind == XmlNodeKind::Element || node.kind == XmlNodeKind::Attribute) &&
                !xml::IsName(node.name))
                fuzz::Broken("the reader gave a name XML does not allow");
        }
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
    } catch (const AppError& e) {
        fuzz::Broken(e.what()); // every tree read holds a root element and names XML allows
    }
    const std::filesystem::path again = project / "written.xml";
    fuzz::WriteFile(again, written);
    XmlToolForm reread(workspace, ports, ports);
    try {
        reread.Load(again);
    } catch (const AppError& e) {
        fuzz::Broken(e.what());
    }
    // Declarations and processing instructions are not written; everything else comes back.
    if (Structure(reread.items()) != Structure(form.items())) fuzz::Broken("Write changed the tree");
    return 0;
}
