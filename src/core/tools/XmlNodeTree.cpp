#include "tools/XmlNodeTree.h"

#include "platform/AppError.h"
#include "xmlfile/XmlName.h"

#include <pugixml.hpp>

#include <algorithm>
#include <utility>

namespace zantor {

namespace {

constexpr unsigned kParseOptions =
    (pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_doctype) &
    ~pugi::parse_comments;

std::string Trimmed(std::string_view text) {
    const std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

// Line and column (from 1) of a byte offset, for the reader's messages.
std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text, std::ptrdiff_t offset) {
    const std::size_t end = std::min<std::size_t>(offset < 0 ? 0 : std::size_t(offset), text.size());
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < end; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

class TreeBuilder {
public:
    explicit TreeBuilder(const std::string& sourceName) : sourceName_(sourceName) {}

    XmlNodeTree Build(const pugi::xml_document& doc) {
        tree_.nodes.push_back(XmlNode{});
        // Pre-order walk with an explicit stack: (node, index of its parent in the tree).
        std::vector<std::pair<pugi::xml_node, std::size_t>> pending;
        PushChildren(doc, 0, pending);
        bool rootSeen = false;
        while (!pending.empty()) {
            auto [node, parent] = pending.back();
            pending.pop_back();
            switch (node.type()) {
            case pugi::node_element: {
                if (parent == 0) {
                    if (rootSeen) Refuse("it has more than one root element");
                    rootSeen = true;
                }
                const std::size_t index = Add(XmlNodeKind::Element, node.name(), OwnText(node), parent);
                for (pugi::xml_attribute a : node.attributes())
                    Add(XmlNodeKind::Attribute, a.name(), a.value(), index);
                PushChildren(node, index, pending);
                break;
            }
            case pugi::node_declaration: {
                const std::size_t index = Add(XmlNodeKind::Declaration, node.name(), "", parent);
                for (pugi::xml_attribute a : node.attributes())
                    Add(XmlNodeKind::Attribute, a.name(), a.value(), index);
                break;
            }
            case pugi::node_pi:
                Add(XmlNodeKind::ProcessingInstruction, node.name(), node.value(), parent);
                break;
            case pugi::node_doctype:
                throw AppError("The file \"" + sourceName_ +
                               "\" holds a document type declaration (DOCTYPE), which is not accepted");
            case pugi::node_pcdata:
            case pugi::node_cdata:
                if (parent == 0) Refuse("it has text outside the root element");
                break; // taken into the element's value
            default:
                break;
            }
        }
        if (!rootSeen) Refuse("it has no root element");
        return std::move(tree_);
    }

private:
    [[noreturn]] void Refuse(const std::string& why) {
        throw AppError("The file \"" + sourceName_ + "\" is not well-formed XML: " + why);
    }

    // Children go on the stack last first, so they come off in document order.
    static void PushChildren(pugi::xml_node node, std::size_t index,
                             std::vector<std::pair<pugi::xml_node, std::size_t>>& pending) {
        for (pugi::xml_node child = node.last_child(); child; child = child.previous_sibling())
            pending.emplace_back(child, index);
    }

    static std::string OwnText(pugi::xml_node element) {
        std::string text;
        for (pugi::xml_node child : element.children())
            if (child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata) text += child.value();
        return Trimmed(text);
    }

    std::size_t Add(XmlNodeKind kind, std::string name, std::string value, std::size_t parent) {
        // The parser passes bytes through; a file whose text is not valid in its encoding, or holds
        // characters XML forbids, is refused here rather than written back broken.
        if (!xml::IsCharacterData(name) || !xml::IsCharacterData(value))
            Refuse("it holds characters that are not valid XML text in its encoding");
        const std::size_t index = tree_.nodes.size();
        tree_.nodes.push_back(XmlNode{kind, std::move(name), std::move(value), parent, {}});
        tree_.nodes[parent].children.push_back(index);
        return index;
    }

    const std::string& sourceName_;
    XmlNodeTree tree_;
};

} // namespace

XmlNodeTree ReadXmlNodeTree(std::string_view text, const std::string& sourceName) {
    pugi::xml_document doc;
    const pugi::xml_parse_result result =
        doc.load_buffer(text.data(), text.size(), kParseOptions, pugi::encoding_auto);
    if (!result) {
        const auto [line, column] = LineAndColumn(text, result.offset);
        throw AppError("The file \"" + sourceName + "\" is not well-formed XML (line " +
                       std::to_string(line) + ", column " + std::to_string(column) +
                       "): " + result.description());
    }
    return TreeBuilder(sourceName).Build(doc);
}

} // namespace zantor
