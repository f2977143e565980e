/*
 * Drives the tree of the XML Reader & Writer window. Load reads and parses a file and flattens the
 * node tree into Items, each holding a display text, a parent, a row among its siblings and a
 * depth. EditNode replaces an item's text, and Write turns the tree back into XML with RenderXml
 * and saves it atomically at WriteTarget in the project folder. An item's text is the only content
 * read back: RenderXml splits each element and attribute text at its first "=" into name and
 * value, while the kind fixed at load decides the item's role. Open and Write run their throwing
 * steps inside RunReported and return its result.
 */
#include "tools/XmlToolForm.h"

#include "app/LinePrompt.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/Ports.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"
#include "xmlfile/XmlName.h"
#include "xmlfile/XmlWriter.h"

#include <algorithm>
#include <deque>
#include <optional>
#include <utility>

namespace zantor {

namespace {

// This prefix begins every message that explains why Write saved nothing.
constexpr const char* kNotWritten = "The file was not written. ";

// Blanks and control characters off both ends, as the texts are trimmed when they are written.
std::string Trimmed(std::string_view text) {
    // Any byte up to a space counts as blank, so control characters are trimmed too; through the
    // unsigned cast, bytes of 0x80 and above are kept, so UTF-8 text survives.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return std::string(text);
}

// "name = value" split at the first "="; a text without one is all name.
std::pair<std::string, std::string> NameAndValue(const std::string& text) {
    // "id = 7" gives ("id", "7"), "a=b=c" gives ("a", "b=c"), and "flag" gives ("flag", "").
    const std::size_t eq = text.find('=');
    if (eq == std::string::npos) return {Trimmed(text), {}};
    return {Trimmed(std::string_view(text).substr(0, eq)), Trimmed(std::string_view(text).substr(eq + 1))};
}

// Called while rendering, so a bad name or value throws before any text reaches WriteFileAtomic
// and nothing partial is saved.
void CheckWritable(const std::string& name, const std::string& value) {
    if (!xml::IsName(name))
        throw AppError(std::string(kNotWritten) + "\"" + name + "\" is not a valid XML name.");
    if (!xml::IsCharacterData(value))
        throw AppError(std::string(kNotWritten) + "The value of \"" + name +
                       "\" holds a character that XML cannot carry.");
}

} // namespace

XmlToolForm::XmlToolForm(Workspace& workspace, Prompter& prompter, Chooser& chooser)
    : workspace_(workspace), prompter_(prompter), chooser_(chooser) {}

void XmlToolForm::Show() {
    items_.clear();
}

bool XmlToolForm::Open() {
    // The dialog starts in the open project's folder, or in the projects folder when no project is
    // valid.
    const std::filesystem::path start = workspace_.ProjectValid()
                                            ? std::filesystem::path(workspace_.ProjectFolder())
                                            : workspace_.ProjectsFolder();
    std::optional<std::filesystem::path> chosen = chooser_.OpenFile(kOpenFilter, start, kOpenTitle);
    if (!chosen) return false;
    std::filesystem::path file = *chosen;
    std::error_code ec;
    // A typed name with no extension that does not exist gets ".xml"; the error_code overload
    // makes a failing existence check count as "not there" instead of throwing.
    if (!file.has_extension() && !std::filesystem::exists(file, ec)) file += kDefaultExtension;
    // Load throws before it swaps items_, so a failed read leaves the shown tree as it was.
    return RunReported(prompter_, [&] { Load(file); });
}

void XmlToolForm::Load(const std::filesystem::path& file) {
    // The path string is the source name that parse errors quote.
    XmlNodeTree tree = ReadXmlNodeTree(ReadFileBytes(file, kMaxProjectFileBytes, "XML file"), file.string());
    // The file node shows "File: <filename>", and WriteTarget later reads the name back from after
    // that colon.
    tree.nodes[0].name = file.filename().string();

    std::vector<Item> items;
    items.reserve(tree.nodes.size());
    // Item i is tree node i, so the children indexes carry over unchanged.
    for (std::size_t i = 0; i < tree.nodes.size(); ++i) {
        XmlNode& node = tree.nodes[i];
        // A parent comes before its children, so its depth is known.
        const std::size_t parent = i == 0 ? kNoParent : node.parent;
        // The children are moved out of the tree, which is not used afterwards; the parent's depth
        // is already known because pre-order puts every parent first.
        items.push_back(Item{node.kind, DisplayText(node), parent, 0, std::move(node.children),
                             i == 0 ? 0 : items[parent].depth + 1});
    }
    // Rows need a second pass because a node's row is its position in its parent's children list,
    // which is complete only now.
    for (const Item& item : items)
        for (std::size_t row = 0; row < item.children.size(); ++row)
            items[item.children[row]].row = row;
    // Swapping only after everything is built keeps the old tree whenever an earlier step throws.
    items_.swap(items);
}

bool XmlToolForm::EditNode(std::size_t item, EditXmlPrompt& prompt, const std::function<bool()>& showPrompt) {
    if (item >= items_.size()) return false;
    // The prompt starts from the current display text, such as "id = 7".
    prompt.text = items_[item].text;
    if (!showPrompt()) return false;
    // The kind stays: an element edited into "a = b" is still written as an element.
    items_[item].text = prompt.text;
    return true;
}

bool XmlToolForm::Write() {
    // An empty tree returns false without a message, as the header promises.
    if (items_.empty()) return false;
    return RunReported(prompter_, [this] {
        // The target is checked before rendering, so a missing project or bad file name is
        // reported ahead of any content error.
        const std::filesystem::path target = WriteTarget();
        const std::string text = RenderXml();
        try {
            WriteFileAtomic(target, text);
        } catch (const std::exception& e) {
            // Any exception from the atomic write is rethrown as an AppError with the "not
            // written" prefix.
            throw AppError(std::string(kNotWritten) + e.what());
        }
    });
}

std::filesystem::path XmlToolForm::WriteTarget() const {
    if (!workspace_.ProjectValid()) throw AppError(std::string(kNotWritten) + "No project is open.");
    // Guarded because WriteTarget is public and may run on an empty tree, where the empty name is
    // then refused.
    const std::string& fileText = items_.empty() ? std::string() : items_.front().text;
    // "File: data.xml" splits at the first colon and trims to "data.xml"; an edited text without a
    // colon, such as "notes.xml", is used whole.
    const std::size_t colon = fileText.find(':');
    const std::string name =
        Trimmed(colon == std::string::npos ? std::string_view(fileText)
                                           : std::string_view(fileText).substr(colon + 1));
    // The file goes into the project folder itself, never beside or beneath it.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        throw AppError(std::string(kNotWritten) + "\"" + name +
                       "\" is not a file name in the project folder.");
    // Only a bare name reaches here, so the result is always directly inside the project folder.
    return std::filesystem::path(workspace_.ProjectFolder()) / name;
}

std::string XmlToolForm::RenderXml() const {
    // The root element is the file node's element child, wherever declarations or processing
    // instructions stand before it.
    std::size_t root = kNoParent;
    // The first element child of the file node is taken as the root; declarations and processing
    // instructions before it are passed over.
    if (!items_.empty())
        for (std::size_t child : items_.front().children)
            if (items_[child].kind == XmlNodeKind::Element) {
                root = child;
                break;
            }
    if (root == kNoParent) throw AppError(std::string(kNotWritten) + "The tree holds no element.");

    // A deque keeps earlier elements in place on emplace_back, unlike a vector, so Names already
    // handed to the writer stay valid.
    std::deque<xml::Name> names; // each lives while the writer may refer to it
    xml::Writer writer;
    // Writes one element's start tag, then its attributes, then its own text: "item = hello" with
    // an attribute child "id = 7" starts <item id="7"> followed by the text hello.
    const auto start = [&](std::size_t i) {
        const auto [name, value] = NameAndValue(items_[i].text);
        CheckWritable(name, value);
        writer.Start(names.emplace_back(name, xml::Name::Kind::Element));
        // A name given twice keeps one attribute, at its first place, with the last value, as setting
        // it again does.
        std::vector<std::pair<std::string, std::string>> attributes;
        for (std::size_t child : items_[i].children) {
            if (items_[child].kind != XmlNodeKind::Attribute) continue;
            std::pair<std::string, std::string> attribute = NameAndValue(items_[child].text);
            CheckWritable(attribute.first, attribute.second);
            // For attribute texts "a = 1", "b = 2", "a = 3", the written order is a="3" then
            // b="2".
            auto same = std::find_if(attributes.begin(), attributes.end(),
                                     [&](const auto& a) { return a.first == attribute.first; });
            if (same != attributes.end())
                same->second = std::move(attribute.second);
            else
                attributes.push_back(std::move(attribute));
        }
        for (const auto& [attribute, text] : attributes)
            writer.Attribute(names.emplace_back(attribute, xml::Name::Kind::Attribute), text);
        // The element's own text is written before any child element, so text that stood between
        // or after children in the source file moves to the front.
        writer.Text(value);
    };
    // Pre-order with an explicit stack of (element, its next child): no nesting depth can exhaust the
    // stack. Processing instructions and declarations are not written.
    std::vector<std::pair<std::size_t, std::size_t>> open;
    start(root);
    open.emplace_back(root, 0);
    while (!open.empty()) {
        // Both values are copied because emplace_back below may reallocate open.
        const auto [i, next] = open.back();
        const std::vector<std::size_t>& children = items_[i].children;
        // Once every child has been visited, the element is closed and its parent resumes.
        if (next == children.size()) {
            writer.End();
            open.pop_back();
            continue;
        }
        // The cursor advances before descending, so when the child's subtree closes, the parent
        // continues with the next sibling.
        ++open.back().second;
        const std::size_t child = children[next];
        // Attributes were already written by start, and processing instructions and declarations
        // are skipped.
        if (items_[child].kind != XmlNodeKind::Element) continue;
        start(child);
        open.emplace_back(child, 0);
    }
    return writer.Take();
}

// Builds the text an item starts with: element and attribute "name = value", or the name alone
// when the value is empty; a processing instruction "targetProcessingInstruction = data"; a
// declaration always "XMLDeclaration", with its pseudo-attributes shown as attribute children.
std::string XmlToolForm::DisplayText(const XmlNode& node) {
    const auto withValue = [&](std::string text) {
        if (!node.value.empty()) text += " = " + node.value;
        return text;
    };
    switch (node.kind) {
    case XmlNodeKind::File:
        return "File: " + node.name;
    case XmlNodeKind::Element:
    case XmlNodeKind::Attribute:
        return withValue(node.name);
    case XmlNodeKind::ProcessingInstruction:
        return withValue(node.name + "ProcessingInstruction");
    case XmlNodeKind::Declaration:
        return "XMLDeclaration";
    }
    // Reached only for a value outside the listed kinds, which gets an empty text.
    return {};
}

} // namespace zantor
