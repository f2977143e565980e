/*
 * Adapts the program's XML parser to XmlEvents. Each chunk of a zip part goes to the parser as it
 * is unpacked, and element starts reach the handler with their prefix removed.
 */
#include "workbook/XmlStream.h"

#include "workbook/SheetBuilder.h"
#include "xmlfile/XmlParser.h"

namespace zantor::workbook {

namespace {

// The parser's events handed on with local names; comments and instructions are not part of a sheet.
class Forward : public xml::Events {
public:
    explicit Forward(XmlEvents& events) : events_(events) {}
    // Only start, end and text are overridden and passed on.
    void StartElement(const char* name, const char** attributes) override {
        events_.Start(LocalName(name), attributes);
    }
    void EndElement() override { events_.End(); }
    void Text(std::string_view text) override { events_.Text(text); }

private:
    XmlEvents& events_;
};

} // namespace

void StreamXml(const ZipPackage& package, const std::string& part, XmlEvents& events) {
    Forward forward(events);
    xml::Parser parser(forward);
    try {
        package.ReadChunks(part, [&](std::string_view chunk) { parser.Feed(chunk); });
        parser.Finish();
    } catch (const xml::SyntaxError& e) {
        // Syntax errors from feeding and from Finish alike become a failure naming the part.
        Fail(package.File(), "the part " + part + " is not well-formed XML (" + e.what() + ")");
    }
}

const char* FindAttribute(const char** attributes, std::string_view name) {
    // A null list or a null name ends the search.
    for (; attributes && *attributes; attributes += 2)
        if (name == *attributes) return attributes[1];
    return nullptr;
}

} // namespace zantor::workbook
