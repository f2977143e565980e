/*
 * Turns XML text into the flat node tree the XML tool shows. ReadXmlNodeTree parses with blank
 * text kept and turns a syntax error into an AppError carrying the source name. TreeBuilder then
 * walks the parsed document with an explicit stack, appending each node through Add, which records
 * the parent index and links the new index into that parent's children. Nodes are appended in
 * pre-order, so node 0, the file, comes first and a parent's index is always lower than its
 * children's.
 */
#include "tools/XmlNodeTree.h"

#include "platform/AppError.h"
#include "xmlfile/XmlDocument.h"
#include "xmlfile/XmlFile.h"
#include "xmlfile/XmlParser.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zantor {

namespace {

// Trims only space, tab, CR and LF: "  a b \n" gives "a b", and an all-blank text gives an empty
// string.
std::string Trimmed(std::string_view text) {
    const std::string_view blanks = " \t\r\n";
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string_view::npos) return {};
    return std::string(text.substr(first, text.find_last_not_of(blanks) - first + 1));
}

class TreeBuilder {
public:
    XmlNodeTree Build(const xml::Document& doc) {
        // Node 0 is the file node; its parent field stays 0, pointing at itself.
        tree_.nodes.push_back(XmlNode{});
        // The declaration is added before any document node, so it becomes the file node's first
        // child.
        if (const xml::Document::Declaration& d = doc.declaration(); d.present) {
            const std::size_t index = Add(XmlNodeKind::Declaration, "xml", "", 0);
            Add(XmlNodeKind::Attribute, "version", d.version, index);
            if (!d.encoding.empty()) Add(XmlNodeKind::Attribute, "encoding", d.encoding, index);
            // A negative standalone adds no attribute; 0 gives "no" and any other value "yes".
            if (d.standalone >= 0)
                Add(XmlNodeKind::Attribute, "standalone", d.standalone ? "yes" : "no", index);
        }
        // Pre-order with an explicit stack of (document node, tree node it goes under).
        std::vector<std::pair<xml::Node, std::size_t>> pending;
        const auto pushChildren = [&](xml::Node parent, std::size_t under) {
            const std::size_t first = pending.size();
            for (xml::Node child = parent.FirstChild(); child; child = child.NextSibling())
                pending.emplace_back(child, under);
            // Children were appended in document order, and reversing that slice puts the first
            // child at the back so it is popped first: for A, B, C the stack holds C, B, A.
            std::reverse(pending.begin() + std::ptrdiff_t(first), pending.end());
        };
        pushChildren(doc.Top(), 0);
        while (!pending.empty()) {
            const auto [node, under] = pending.back();
            pending.pop_back();
            if (node.kind() == xml::NodeKind::ProcessingInstruction) {
                Add(XmlNodeKind::ProcessingInstruction, std::string(node.name()), std::string(node.value()),
                    under);
            } else if (node.IsElement()) {
                // An element's value is its own text, not its children's.
                std::string text;
                // Only direct Text children count, so for <a>x<b>y</b>z</a> the value of a is
                // "xz", then trimmed.
                for (xml::Node child = node.FirstChild(); child; child = child.NextSibling())
                    if (child.kind() == xml::NodeKind::Text) text += child.value();
                const std::size_t index =
                    Add(XmlNodeKind::Element, std::string(node.name()), Trimmed(text), under);
                // Attributes are added before pushChildren, so they precede the child elements in
                // the element's children list.
                for (xml::Attribute a = node.FirstAttribute(); a; a = a.Next())
                    Add(XmlNodeKind::Attribute, std::string(a.name()), std::string(a.value()), index);
                // Children are pushed after the element is added, so each of them gets a higher
                // index than the element, which Load relies on to compute depths.
                pushChildren(node, index);
            }
            // Text belongs to its element's value; comments are not shown.
        }
        // The tree is moved out, so each builder serves a single Build.
        return std::move(tree_);
    }

private:
    std::size_t Add(XmlNodeKind kind, std::string name, std::string value, std::size_t parent) {
        const std::size_t index = tree_.nodes.size();
        // nodes[parent] is indexed after push_back, which may reallocate, so no reference taken
        // before the append is used.
        tree_.nodes.push_back(XmlNode{kind, std::move(name), std::move(value), parent, {}});
        tree_.nodes[parent].children.push_back(index);
        return index;
    }

    XmlNodeTree tree_;
};

} // namespace

XmlNodeTree ReadXmlNodeTree(std::string_view text, const std::string& sourceName) {
    xml::Document doc;
    try {
        // Blanks between child elements are part of an element's value, which joins all its own text.
        doc = xml::Document::Parse(text, {.keepBlankText = true});
    } catch (const xml::SyntaxError& e) {
        // The parser's reason is wrapped together with the source name so the message names the
        // file.
        throw AppError(xml::ReadingError(sourceName, e.what()));
    }
    return TreeBuilder().Build(doc);
}

} // namespace zantor
