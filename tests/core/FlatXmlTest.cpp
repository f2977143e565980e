/*
 * Tests for the quick XML reader. Each text given to FlatDocument::Scan is either taken or handed
 * over, and each taken text is loaded again by pugixml and compared with test::FlatTreeDifference,
 * so the scan only accepts what pugixml reads to the same tree. FlatNode's child lookup is checked
 * on one small tree. ReadFileQuickly gives its callback either a FlatNode or a pugixml node, so
 * the callback is a generic lambda that records which one it got. The files the scan hands over
 * are read, or refused with pugixml's own message through ReadingError.
 */
#include "xmlfile/FlatXml.h"
#include "platform/AppError.h"
#include "xmlfile/XmlFile.h"

#include "FlatXmlCompare.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <type_traits>

namespace zantor::xml {
namespace {

// Every attribute is named "a" with its index as value, e.g. count 2 gives <t a="0" a="1"/>;
// duplicate names are taken, so only the count tests the scan's limit.
std::string Attributes(int count) {
    std::string text = "<t";
    for (int i = 0; i < count; ++i)
        text += " a=\"" + std::to_string(i) + "\"";
    return text + "/>";
}

// The quick scan takes a text only when pugixml reads it to the same tree; all else it hands over,
// whether the text is well-formed or not.
TEST(FlatXml, TakesOnlyWhatPugixmlReadsTheSameAndHandsOverTheRest) {
    struct Case {
        const char* what;
        std::string text;
        bool taken;
    };
    // The pairs at 65534 and 65535 pin each length limit from both sides, so a change to the
    // limits fails one case of a pair.
    const Case cases[] = {
        {"an empty root", "<t/>", true},
        {"a root with an end tag", "<t></t>", true},
        {"a table as the program writes it",
         "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"0x001\" Mod_CobID=\"2\" Desc=\"\"/></Can0_to_Can1>"
         "<Can1_to_Can0/></CanCanCobID>",
         true},
        {"indentation by hand", "\n<t>\r\n\t<row a=\"1\" />\n  <row\n a=\"2\"\tb=\"3\"  />\n</t>\n\n", true},
        {"the five named entities", "<t a=\"&amp;&lt;&gt;&quot;&apos;\" b=\"x&amp;y\"/>", true},
        {"letters beyond ASCII and markup in values", "<t d=\"caf\xC3\xA9 > 'q'\"/>", true},
        {"two attributes of one name", "<t a=\"1\" a=\"2\"/>", true},
        {"names with digits, dots, dashes, colons", "<a.b-c:d_1 x.y-z:w_2=\"v\"/>", true},

        {"a declaration", "<?xml version=\"1.0\"?><t/>", false},
        {"a comment", "<t><!-- c --></t>", false},
        {"text", "<t>x</t>", false},
        {"a CDATA section", "<t><![CDATA[x]]></t>", false},
        {"single quotes", "<t a='1'/>", false},
        {"a character reference", "<t a=\"&#10;\"/>", false},
        {"an entity of no name known", "<t a=\"&nbsp;\"/>", false},
        {"a bare ampersand", "<t a=\"a & b\"/>", false},
        {"a tab inside a value", "<t a=\"a\tb\"/>", false},
        {"a '<' inside a value", "<t a=\"<\"/>", false},
        {"spaces around '='", "<t a = \"1\"/>", false},
        {"attributes without space between", "<t a=\"1\"b=\"2\"/>", false},
        {"a name beyond ASCII", "<t\xC3\xA9/>", false},
        {"a byte order mark", "\xEF\xBB\xBF<t/>", false},
        {"mismatched tags", "<t><a></b></t>", false},
        {"an element never closed", "<t><a/>", false},
        {"two roots", "<t/><u/>", false},
        {"text after the root", "<t/>x", false},
        {"a space inside an end tag", "<t></t >", false},
        {"a zero byte", std::string("<t a=\"1\"/>\0", 11), false},
        {"nothing", "", false},
        {"only whitespace", " \n", false},
        {"an unclosed value", "<t a=\"1/>", false},
        // Lengths beyond what a record holds: a value is kept aside, a name is handed over.
        {"a value of 65535 bytes", "<t a=\"" + std::string(65535, 'v') + "\" b=\"1\"/>", true},
        {"a value of 65535 bytes with an entity",
         "<t a=\"" + std::string(65530, 'v') + "&amp;" + "\"><u b=\"&lt;\"/></t>", true},
        {"a value of 65534 bytes", "<t a=\"" + std::string(65534, 'v') + "\"/>", true},
        {"a name of 65535 bytes", "<" + std::string(65535, 'n') + "/>", false},
        {"an attribute name of 65534 bytes", "<t " + std::string(65534, 'n') + "=\"1\"/>", true},
        {"65534 attributes on one element", Attributes(65534), true},
        {"65535 attributes on one element", Attributes(65535), false},
    };
    for (const Case& c : cases) {
        FlatDocument flat;
        // The size is passed explicitly, so the "zero byte" case's eleventh byte reaches the scan
        // instead of ending the string at c_str.
        const bool taken = flat.Scan(c.text.c_str(), c.text.size());
        EXPECT_EQ(taken, c.taken) << c.what;
        // Handed-over texts are not loaded, since several are malformed and LoadFromText would
        // throw on them.
        if (!taken) continue;
        pugi::xml_document full;
        ASSERT_NO_THROW(LoadFromText(full, c.text)) << c.what;
        // An empty difference means the two trees match in names, attributes and children.
        EXPECT_EQ(test::FlatTreeDifference(full.document_element(), flat.document_element()), "") << c.what;
    }
}

// child returns the first element of that name in document order; a missing name or a leaf's
// first_child gives a node that tests false.
TEST(FlatXml, FindsAChildByName) {
    const std::string text = "<r><a x=\"1\"/><b x=\"2\"/><a x=\"3\"/></r>";
    FlatDocument flat;
    ASSERT_TRUE(flat.Scan(text.c_str(), text.size()));
    const FlatNode root = flat.document_element();
    EXPECT_EQ(root.child("b").first_attribute().value(), "2");
    EXPECT_EQ(root.child("a").first_attribute().value(), "1") << "the first of that name";
    EXPECT_FALSE(root.child("c"));
    EXPECT_FALSE(root.child("b").first_child());
}

// A file of the plain shape is read by the scan; any other is read or refused by pugixml as before,
// every error pugixml's, naming the file.
TEST(FlatXml, AFileTheScanHandsOverIsReadOrRefusedByPugixml) {
    test::TempDir dir;
    struct Case {
        const char* what;
        const char* text;
        const char* error; // nullptr: read, the root named "t"
        // Only the plain file sets this, so the other readable case must come through pugixml's
        // node type.
        bool scanned = false;
    };
    const Case cases[] = {
        {"a plain file", "<t a=\"1\"/>", nullptr, true},
        {"a declaration and a comment", "<?xml version=\"1.0\"?><!-- c --><t a=\"1\"/>", nullptr},
        {"mismatched tags", "<t><a></b></t>", "Start-end tags mismatch at byte 8"},
        {"no root", "   ", "No document element found at byte 3"},
    };
    for (const Case& c : cases) {
        test::WriteText(dir / "t.xml", c.text);
        std::string read;
        bool scanned = false;
        // The lambda is instantiated once per node type, and is_same on the deduced type records
        // which reader served the file.
        const auto body = [&](auto root) {
            read = std::string(root.name());
            scanned = std::is_same_v<decltype(root), FlatNode>;
        };
        const ReadResult result = ReadFileQuickly(dir / "t.xml", body);
        if (!c.error) {
            EXPECT_EQ(result.outcome, ReadOutcome::Read) << c.what << ": " << result.detail;
            EXPECT_EQ(read, "t") << c.what;
            EXPECT_EQ(scanned, c.scanned) << c.what;
        } else {
            EXPECT_EQ(result.outcome, ReadOutcome::Failed) << c.what;
            // The byte offset is pugixml's, e.g. "   " fails at byte 3, the end of the three
            // spaces.
            EXPECT_EQ(result.detail, ReadingError(dir / "t.xml", c.error)) << c.what;
        }
    }
    // A missing file gives NotFound rather than Failed, and the callback is never run.
    EXPECT_EQ(ReadFileQuickly(dir / "missing.xml", [](auto) {}).outcome, ReadOutcome::NotFound);
}

} // namespace
} // namespace zantor::xml
