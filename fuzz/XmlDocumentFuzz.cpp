// The one XML reader on any bytes. Whatever it accepts holds only names and text XML can carry, so our
// writer writes it back without refusing anything, and the reader reads what was written as the same
// elements, attributes (in order) and text.

#include "FuzzSupport.h"

#include "platform/AppError.h"
#include "xmlfile/XmlDocument.h"
#include "xmlfile/XmlParser.h"
#include "xmlfile/XmlWriter.h"

#include <deque>
#include <string>
#include <utility>
#include <vector>

using namespace zantor;

namespace {

// Each element as its depth, name, attributes and own text (its text children joined: comments and
// instructions, which the writer does not write, may have split it), in document order.
std::vector<std::string> Structure(const xml::Document& doc) {
    std::vector<std::string> out;
    std::vector<std::pair<xml::Node, std::size_t>> pending{{doc.Root(), 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        std::string line = std::to_string(depth) + " <" + std::string(node.name());
        for (xml::Attribute a = node.FirstAttribute(); a; a = a.Next())
            line += " " + std::string(a.name()) + "=\"" + std::string(a.value()) + "\"";
        line += ">";
        std::vector<xml::Node> children;
        for (xml::Node child = node.FirstChild(); child; child = child.NextSibling()) {
            if (child.kind() == xml::NodeKind::Text) line += child.value();
            if (child.IsElement()) children.push_back(child);
        }
        out.push_back(line);
        for (auto child = children.rbegin(); child != children.rend(); ++child)
            pending.emplace_back(*child, depth + 1);
    }
    return out;
}

// Written with the program's writer: elements, attributes and text, without recursion.
std::string Write(const xml::Document& doc) {
    std::deque<xml::Name> names;
    xml::Writer writer;
    std::vector<xml::Node> open;
    const auto start = [&](xml::Node element) {
        writer.Start(names.emplace_back(element.name(), xml::Name::Kind::Element));
        for (xml::Attribute a = element.FirstAttribute(); a; a = a.Next())
            writer.Attribute(names.emplace_back(a.name(), xml::Name::Kind::Attribute), a.value());
        open.push_back(element.FirstChild());
    };
    start(doc.Root());
    while (!open.empty()) {
        const xml::Node node = open.back();
        if (!node) {
            writer.End();
            open.pop_back();
            continue;
        }
        open.back() = node.NextSibling();
        if (node.kind() == xml::NodeKind::Text) writer.Text(node.value());
        if (node.IsElement()) start(node);
    }
    return writer.Take();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xml::Document doc;
    try {
        doc = xml::Document::Parse(fuzz::Bytes(data, size));
    } catch (const xml::SyntaxError&) {
        return 0;
    }
    std::string written;
    try {
        written = Write(doc);
    } catch (const AppError& e) {
        fuzz::Broken(e.what());
    }
    xml::Document again;
    try {
        again = xml::Document::Parse(written);
    } catch (const xml::SyntaxError& e) {
        fuzz::Broken((std::string("the written text does not read back: ") + e.what()).c_str());
    }
    if (Structure(again) != Structure(doc)) fuzz::Broken("the written text reads back otherwise");
    return 0;
}
