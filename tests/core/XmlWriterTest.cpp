/*
 * Checks the XML writer two ways: against exact output text, and by parsing that text back. A
 * helper builds a small tree by calling Writer's Start, Attribute, Text and End in the order of
 * the output, then collects the text with Take. Each test compares the result with a literal, and
 * where it can, parses it back with Document to show the values come back unchanged. The refusal
 * tests expect an AppError whose message names the attribute or element and the first character or
 * byte XML 1.0 cannot hold, or the name that is not an XML name.
 */
#include "xmlfile/XmlWriter.h"
#include "platform/AppError.h"
#include "xmlfile/XmlDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor::xml {
namespace {

// Writes <t><row Desc="value"/>...<empty/></t>, one row per value.
std::string WriteRows(const std::vector<std::string>& values, const char* attribute) {
    // A bad attribute name makes this helper throw an AppError before any text is taken; the
    // refusal test relies only on the helper throwing, not on which call throws.
    const Name t("t", Name::Kind::Element), row("row", Name::Kind::Element),
        empty("empty", Name::Kind::Element), name(attribute, Name::Kind::Attribute);
    Writer writer;
    writer.Start(t);
    for (const std::string& value : values) {
        writer.Start(row);
        writer.Attribute(name, value);
        writer.End();
    }
    // The childless element after the rows gives every case a fixed tail, so even the no-rows case
    // writes <t><empty/></t>, and it shows that an element with nothing in it is closed as
    // <empty/>.
    writer.Start(empty);
    writer.End();
    writer.End();
    return writer.Take();
}

// Every value is written as the files have always been (a changed byte would change every user's file at
// the next save) and reads back through the parser as it was given.
TEST(XmlWriter, WritesAttributesAsTheFilesAlwaysHeldThemAndReadsThemBack) {
    // Collects the 96 bytes from 0x20 up to 0x7F, so every printable ASCII character and 0x7F pass
    // through the attribute escaping in one value.
    std::string everyAsciiByte;
    for (int c = 0x20; c < 0x80; ++c)
        everyAsciiByte += static_cast<char>(c);
    struct Case {
        const char* what;
        std::vector<std::string> values;
        std::string rows; // what is written between <t> and <empty/>
    } const cases[] = {
        {"every printable ASCII byte",
         {everyAsciiByte},
         "<row Desc=\" !&quot;#$%&amp;'()*+,-./0123456789:;&lt;=>?@ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]^_`"
         "abcdefghijklmnopqrstuvwxyz{|}~\x7F\"/>"},
        {"markup and quotes",
         {"a&b", "<3>", "\"q\"", "'s'", "&amp;"},
         "<row Desc=\"a&amp;b\"/><row Desc=\"&lt;3>\"/><row Desc=\"&quot;q&quot;\"/><row Desc=\"'s'\"/>"
         "<row Desc=\"&amp;amp;\"/>"},
        {"tab, line feed and carriage return",
         {"a\tb\nc\rd", "\r\n"},
         "<row Desc=\"a&#09;b&#10;c&#13;d\"/><row Desc=\"&#13;&#10;\"/>"},
        {"empty values", {"", ""}, "<row Desc=\"\"/><row Desc=\"\"/>"},
        {"letters beyond ASCII, then markup",
         {"caf\xC3\xA9 & \xE2\x82\xAC<", "\xF0\x9F\x98\x80\t"},
         "<row Desc=\"caf\xC3\xA9 &amp; \xE2\x82\xAC&lt;\"/><row Desc=\"\xF0\x9F\x98\x80&#09;\"/>"},
        {"no rows", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // In the expected texts, only the double quote, & and < become entities inside an
        // attribute, while > and the single quote stay literal. Tab, line feed and carriage return
        // become &#09;, &#10; and &#13;, so a parser's attribute-value normalisation cannot turn
        // them into spaces.
        const std::string text = WriteRows(c.values, "Desc");
        // The whole text is compared, so any change in quoting or escaping fails here even when it
        // would still parse to the same values.
        EXPECT_EQ(text, "<t>" + c.rows + "<empty/></t>");
        const Document doc = Document::Parse(text);
        std::vector<std::string> read;
        // Only row elements are read, which skips <empty/>. A value given as &amp; was written as
        // &amp;amp; and must come back as the five characters &amp;.
        for (Node row = doc.Root().FirstChild(); row; row = row.NextSibling())
            if (row.name() == "row") read.emplace_back(row.FindAttribute("Desc").value());
        // Comparing vectors also checks the count, so the no-rows case must read nothing and the
        // two empty values must come back as two empty strings.
        EXPECT_EQ(read, c.values);
    }
}

// Each message names the attribute and its element, <row>, then one of two things: the first code
// point XML 1.0 excludes, written as U+ with four hex digits, or the first byte that does not
// begin a whole UTF-8 sequence. For a cut sequence, that is its lead byte.
TEST(XmlWriter, RefusesWhatXmlCannotCarryNamingWhereItIs) {
    struct Case {
        const char* what;
        std::vector<std::string> values;
        const char* attribute;
        const char* error;
    } const cases[] = {
        {"a control character",
         {"ok", "motor\x01"},
         "Desc",
         "the attribute \"Desc\" of element <row> holds the character U+0001, which XML 1.0 cannot carry."},
        {"a control character after a letter beyond ASCII",
         {"\xC3\xA9 \x1F"},
         "Desc",
         "the attribute \"Desc\" of element <row> holds the character U+001F, which XML 1.0 cannot carry."},
        {"a noncharacter",
         {"x\xEF\xBF\xBF"},
         "Desc",
         "the attribute \"Desc\" of element <row> holds the character U+FFFF, which XML 1.0 cannot carry."},
        {"bytes that are no UTF-8",
         {"caf\xE9"},
         "Desc",
         "the attribute \"Desc\" of element <row> holds the byte 0xE9 (not UTF-8), which XML 1.0 cannot "
         "carry."},
        {"a cut multi-byte character at the end",
         {"ab\xE2\x82"},
         "Desc",
         "the attribute \"Desc\" of element <row> holds the byte 0xE2 (not UTF-8), which XML 1.0 cannot "
         "carry."},
        {"an attribute name that is no XML name",
         {"1"},
         "a b",
         "the attribute name \"a b\" is not a valid XML name."},
        {"an attribute name beginning with a digit",
         {"1"},
         "1a",
         "the attribute name \"1a\" is not a valid XML name."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A valid first row such as "ok" does not stop the check of later rows; if WriteRows
            // returns at all, nothing was refused and the case fails.
            WriteRows(c.values, c.attribute);
            ADD_FAILURE() << "written";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), std::string("The XML file cannot be written: ") + c.error);
        }
    }
    // An attribute name holding a multi-byte UTF-8 letter is accepted and written as given, so the
    // name check is not limited to ASCII.
    EXPECT_EQ(WriteRows({"1"}, "n\xC3\xA9"), "<t><row n\xC3\xA9=\"1\"/><empty/></t>");
}

// Element text, as pargen.xml and the XML tool's files hold it.
TEST(XmlWriter, WritesElementTextEscapedAndAnEmptyTextAsAnEmptyElement) {
    // Element text is escaped differently from attributes. The expected text turns &, < and > into
    // entities, including the > of ]]>, keeps both quotes, tab and line feed literal, and writes
    // only the carriage return as &#13;.
    const Name root("ParametriGenerali", Name::Kind::Element), a("Boud0", Name::Kind::Element),
        empty("Empty", Name::Kind::Element), note("Note", Name::Kind::Element), x("x", Name::Kind::Attribute);
    Writer writer;
    writer.Start(root);
    writer.Start(a);
    writer.Text("5");
    writer.End();
    // An element whose only text is empty is closed as <Empty/>, the same as one given no text.
    writer.Start(empty);
    writer.Text("");
    writer.End();
    writer.Start(note);
    writer.Attribute(x, "1");
    writer.Text("a&b <c> \"d\" 'e' ]]> \t\n\r\xC3\xA9");
    // A child started after Text follows that text inside Note, so mixed content is written in
    // call order.
    writer.Start(a);
    writer.End();
    writer.End();
    writer.End();
    const std::string text = writer.Take();
    EXPECT_EQ(text,
              "<ParametriGenerali><Boud0>5</Boud0><Empty/><Note x=\"1\">a&amp;b &lt;c&gt; \"d\" 'e' ]]&gt; "
              "\t\n&#13;\xC3\xA9<Boud0/></Note></ParametriGenerali>");
    // Written as it was, a carriage return read back as a line feed.
    EXPECT_EQ(Document::Parse(text).Root().Child("Note").Text(), "a&b <c> \"d\" 'e' ]]> \t\n\r\xC3\xA9");
}

// Text itself must throw, with the message naming the element and the first character or byte XML
// 1.0 cannot carry. The zero byte needs the length-taking string constructor, because a C string
// would end at it.
TEST(XmlWriter, RefusesElementTextXmlCannotCarryBeforeWritingIt) {
    const Name root("t", Name::Kind::Element), a("mnemonico", Name::Kind::Element);
    for (const auto& [text, error] : std::vector<std::pair<std::string, std::string>>{
             {"motor\x01", "the text of element <mnemonico> holds the character U+0001"},
             {std::string("a\0b", 3), "the text of element <mnemonico> holds the character U+0000"},
             {"caf\xE9", "the text of element <mnemonico> holds the byte 0xE9 (not UTF-8)"},
         }) {
        Writer writer;
        writer.Start(root);
        writer.Start(a);
        try {
            writer.Text(text);
            ADD_FAILURE() << "written: " << text;
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The XML file cannot be written: " + error + ", which XML 1.0 cannot carry.");
        }
    }
}

// End closes elements in the reverse order of their Starts. An element that got a child ends with
// a full end tag, and one that got nothing is closed as an empty-element tag.
TEST(XmlWriter, NestsElementsAndEndsEachAsBefore) {
    const Name root("CanCanCobID", Name::Kind::Element), a("Can0_to_Can1", Name::Kind::Element),
        b("Can1_to_Can0", Name::Kind::Element), row("row", Name::Kind::Element),
        x("x", Name::Kind::Attribute);
    Writer writer;
    writer.Start(root);
    writer.Start(a);
    writer.Start(row);
    writer.Attribute(x, "1");
    writer.End();
    writer.End();
    writer.Start(b);
    writer.End();
    writer.End();
    EXPECT_EQ(writer.Take(),
              "<CanCanCobID><Can0_to_Can1><row x=\"1\"/></Can0_to_Can1><Can1_to_Can0/></CanCanCobID>");
}

// An element name is checked when the Name is made, so a bad one is refused before any Writer sees
// it.
TEST(XmlWriter, AnElementNameThatIsNoNameIsRefused) {
    try {
        Name("a b", Name::Kind::Element);
        FAIL() << "accepted";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "The XML file cannot be written: the element name \"a b\" is not a valid XML name.");
    }
}

} // namespace
} // namespace zantor::xml
