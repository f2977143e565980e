#pragma once

#include "tools/XmlNodeTree.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace zantor {

class Workspace;
class Prompter;
class Chooser;
class EditXmlPrompt;

// The behaviour of the "XML Reader & Writer" window: a file shown as a tree of display texts,
// single texts edited, and the tree written back as XML into the open project's folder.
class XmlToolForm {
public:
    static constexpr const char* kCaption = "XML Reader & Writer";
    static constexpr const char* kOpenTitle = "Open XML File";
    static constexpr const char* kOpenFilter = "XML Files (*.xml)";
    static constexpr const char* kDefaultExtension = ".xml";
    static constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();

    // One tree node as the window shows it. Write reads the texts back, so an edit is written.
    struct Item {
        XmlNodeKind kind;
        std::string text;
        std::size_t parent; // kNoParent for the file node
        std::size_t row;    // position among its parent's children
        std::vector<std::size_t> children;
        std::size_t depth; // 0 for the file node, 1 for the root element
    };

    XmlToolForm(Workspace& workspace, Prompter& prompter, Chooser& chooser);

    // Each showing empties the tree.
    void Show();

    // "Open ": asks for a file and shows it. Returns true when the tree was replaced; a cancelled
    // dialog or a file that cannot be read or parsed (its message shown) leaves it as it was.
    bool Open();
    // Reads and shows the file; throws AppError (tree unchanged) when it cannot.
    void Load(const std::filesystem::path& file);

    // Edits the item's text in the Edit XML prompt: puts the text into it, runs showPrompt (true for
    // OK) and takes the edited text back. Returns true when the text was replaced.
    bool EditNode(std::size_t item, EditXmlPrompt& prompt, const std::function<bool()>& showPrompt);

    // "Write": the tree as XML into the project folder, under the name the file node shows.
    // An empty tree writes nothing and says nothing; any other failure is shown. True when written.
    bool Write();

    // The file Write would write, or throws AppError saying why there is none.
    std::filesystem::path WriteTarget() const;
    // The XML text Write would save; throws AppError naming the text that cannot be written.
    std::string RenderXml() const;

    const std::vector<Item>& items() const { return items_; }

    static std::string DisplayText(const XmlNode& node);
    static int ImageIndex(XmlNodeKind kind) { return 2 * static_cast<int>(kind); }
    static int SelectedImageIndex(XmlNodeKind kind) { return 2 * static_cast<int>(kind) + 1; }

private:
    Workspace& workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
    std::vector<Item> items_;
};

} // namespace zantor
