/*
 * Tests the XML reader, which turns text or a file into a node tree. Document::Parse builds the
 * tree from text. Children flattens a node's direct children into "kind:name=value" lines, so each
 * case compares one vector. Load reads a file, decodes its byte order mark or declared encoding to
 * UTF-8, and wraps failures in an AppError that names the path. Parse throws SyntaxError with the
 * parser's reason, line and column. ReadFile runs a body on the root and reports a ReadOutcome,
 * which ReadMessage turns into the text shown to the user.
 */
#include "xmlfile/XmlFile.h"
#include "platform/AppError.h"
#include "xmlfile/XmlParser.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor::xml {
namespace {

// The children of the root as "kind:name=value" lines, attributes of an element after its name.
std::vector<std::string> Children(Node parent) {
    // Only direct children are visited through FirstChild and NextSibling, so a nested element
    // shows up as its own element line and none of its content is flattened in. The loop ends when
    // NextSibling yields a node that tests false after the last sibling.
    std::vector<std::string> lines;
    for (Node n = parent.FirstChild(); n; n = n.NextSibling()) {
        switch (n.kind()) {
        case NodeKind::Element: {
            std::string line = "element:" + std::string(n.name());
            // Attributes are appended in the order FirstAttribute and Next yield them, which lets
            // the first case check start-tag order ("b" before "a") rather than a sorted order.
            for (Attribute a = n.FirstAttribute(); a; a = a.Next())
                line += " " + std::string(a.name()) + "=" + std::string(a.value());
            lines.push_back(line);
            break;
        }
        case NodeKind::Text:
            lines.push_back("text:" + std::string(n.value()));
            break;
        case NodeKind::Comment:
            lines.push_back("comment:" + std::string(n.value()));
            break;
        case NodeKind::ProcessingInstruction:
            lines.push_back("pi:" + std::string(n.name()) + "=" + std::string(n.value()));
            break;
        // A Document node adds no line; listing it keeps the switch covering every NodeKind.
        case NodeKind::Document:
            break;
        }
    }
    return lines;
}

TEST(XmlFile, KeepsWhatAReaderMustSeeAndDropsIndentation) {
    // Each case lists the root's direct children only, so the case title and the expected lines
    // are all a failure needs to be read.
    struct Case {
        const char* what;
        const char* xml;
        std::vector<std::string> children; // of the root
    } const cases[] = {
        {"attributes in start-tag order, references resolved",
         "<t><row b=\"2\" a=\"x&amp;&lt;&#x41;&#66;\"/></t>",
         {"element:row b=2 a=x&<AB"}},
        {"indentation dropped, a comment and an instruction kept as nodes",
         "<?xml version=\"1.0\"?>\n<t>\n  <!-- note -->\n  <a>1</a>\n\t<?pi data?>\r\n</t>\n",
         {"comment: note ", "element:a", "pi:pi=data"}},
        {"text between rows kept", "<t><row/>x<row/></t>", {"element:row", "text:x", "element:row"}},
        {"CDATA is text, joined with the text around it", "<t>a<![CDATA[<b>]]>c</t>", {"text:a<b>c"}},
        {"line ends in text read as line feeds", "<t>a\r\nb\rc</t>", {"text:a\nb\nc"}},
        {"a blank CDATA section is blank text", "<t><![CDATA[ ]]><a/></t>", {"element:a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Parse with default options drops text that is only blanks between tags. In the
        // indentation case, the newlines, spaces and tab around the comment, element and
        // instruction yield no text lines. The blank CDATA case shows a blank CDATA section is
        // dropped the same way.
        EXPECT_EQ(Children(Document::Parse(c.xml).Root()), c.children);
    }
    // With keepBlankText, the same blanks come back as text nodes: the space before <a/> and the
    // newline after it. That gives three children where the default gives one.
    const Document kept = Document::Parse("<t> <a/>\n</t>", {.keepBlankText = true});
    EXPECT_EQ(Children(kept.Root()), (std::vector<std::string>{"text: ", "element:a", "text:\n"}));
}

TEST(XmlFile, TheRootIsTheElementAmongCommentsAndInstructionsOutsideIt) {
    // The comments and the instruction outside <t/> are siblings of it under Top(), while Root()
    // picks out the element. With no <?xml?> declaration, declaration().present is false; the <?p
    // x?> instruction does not count as one.
    const Document doc = Document::Parse("<!-- a --><?p x?>\n<t/><!-- b -->");
    EXPECT_EQ(doc.Root().name(), "t");
    EXPECT_EQ(Children(doc.Top()),
              (std::vector<std::string>{"comment: a ", "pi:p=x", "element:t", "comment: b "}));
    EXPECT_FALSE(doc.declaration().present);
}

TEST(XmlFile, AnElementsTextIsItsOwnAndItsDescendants) {
    const Document doc = Document::Parse("<t><a>1<b>2<c>3</c></b>4</a><e/></t>");
    // Text() joins the text of the element and all its descendants in document order: "1" from a,
    // "2" from b, "3" from c, then "4" from a again gives "1234".
    EXPECT_EQ(doc.Root().Child("a").Text(), "1234");
    EXPECT_EQ(doc.Root().Child("e").Text(), "");
    // Child with a name that is not there gives a node that tests false. Text on it gives "" and
    // its FirstChild is also false, so lookups can be chained without checks.
    EXPECT_EQ(doc.Root().Child("none").Text(), "");
    EXPECT_FALSE(doc.Root().Child("none").FirstChild());
    // NextSibling with a name moves to the following sibling of that name.
    EXPECT_EQ(doc.Root().Child("a").NextSibling("e").name(), "e");
}

// A file in another encoding than UTF-8 read as raw bytes showed "Temp�C" and could not be saved.
TEST(XmlFile, ADeclaredEncodingIsDecodedToUtf8) {
    // Builds UTF-16 bytes with a byte order mark first, then each char16_t as two bytes, high byte
    // first for big-endian and low byte first for little-endian. For the ASCII characters here the
    // other byte is zero.
    const auto utf16 = [](const std::u16string& text, bool bigEndian) {
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (char16_t c : text) {
            const char high = char(c >> 8), low = char(c & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* value; // of the attribute m, UTF-8
    } const cases[] = {
        {"windows-1252",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?><t><row m=\"Temp\xB0"
         "C \x80\"/></t>",
         "Temp\xC2\xB0"
         "C \xE2\x82\xAC"},
        {"ISO-8859-2", "<?xml version=\"1.0\" encoding=\"ISO-8859-2\"?><t><row m=\"\xB1\xE6\xB0\"/></t>",
         "\xC4\x85\xC4\x87\xC2\xB0"},
        {"ISO-8859-1", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t><row m=\"25\xB0\"/></t>",
         "25\xC2\xB0"},
        {"UTF-16, little-endian", utf16(u"<t><row m=\"25\u00B0 \u20AC\"/></t>", false),
         "25\xC2\xB0 \xE2\x82\xAC"},
        {"UTF-16, big-endian with a declaration",
         utf16(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?><t><row m=\"\u0105\"/></t>", true), "\xC4\x85"},
        {"UTF-8 with a byte order mark", "\xEF\xBB\xBF<t><row m=\"\xC2\xB0\"/></t>", "\xC2\xB0"},
    };
    // Every case overwrites the same t.xml in one temporary folder, so each Load reads only the
    // bytes of its own case.
    test::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::WriteText(dir / "t.xml", c.bytes);
        // Unlike Parse, Load starts from file bytes and chooses the encoding from the byte order
        // mark or the declaration before parsing. The expected values are therefore the UTF-8
        // forms.
        const Document doc = Load(dir / "t.xml");
        EXPECT_EQ(doc.Root().FirstChild().FindAttribute("m").value(), c.value);
    }
}

TEST(XmlFile, ALoadFailureNamesTheFileTheReasonTheLineAndTheColumn) {
    test::TempDir dir;
    test::WriteText(dir / "t.xml", "<t>\n  <a></t>");
    try {
        Load(dir / "t.xml");
        FAIL() << "no error";
    } catch (const AppError& e) {
        // The message quotes the file's path, then appends the parser's reason with its line and
        // column after ". ".
        EXPECT_EQ(std::string(e.what()), "Error in reading file \"" + (dir / "t.xml").string() +
                                             "\". mismatched tag at line 2, column 8");
    }
    try {
        Load(dir / "missing.xml");
        FAIL() << "no error";
    } catch (const AppError& e) {
        // rfind with position 0 returns 0 only when the message starts with the prefix, so
        // whatever follows the quoted path does not affect the check.
        EXPECT_EQ(
            std::string(e.what()).rfind("Cannot open file \"" + (dir / "missing.xml").string() + "\"", 0), 0u)
            << e.what();
    }
}

// Every conforming parser refuses these; each was read before, some with a value changed.
TEST(XmlFile, RefusesWhatIsNotWellFormedWithTheParsersReasonAndPlace) {
    struct Case {
        const char* what;
        std::string xml;
        // This is the full text of what(); parse errors end with a line and column, while the
        // encoding refusal has no position.
        const char* reason;
    } const cases[] = {
        {"a NUL reference", "<t a=\"keep&#0;lost\"/>",
         "reference to invalid character number at line 1, column 11"},
        {"a control reference", "<t>&#1;</t>", "reference to invalid character number at line 1, column 4"},
        {"a duplicate attribute", "<t a=\"1\" a=\"2\"/>", "duplicate attribute at line 1, column 10"},
        {"an undefined entity", "<t a=\"&undefined;\"/>", "undefined entity at line 1, column 1"},
        {"a bare ampersand", "<t a=\"fish & chips\"/>",
         "not well-formed (invalid token) at line 1, column 13"},
        {"an undefined entity in text", "<t>\n&undefined;</t>", "undefined entity at line 2, column 1"},
        {"< in a value", "<t a=\"1<2\"/>", "not well-formed (invalid token) at line 1, column 8"},
        {"bytes that are no UTF-8", "<t a=\"caf\xE9\"/>",
         "not well-formed (invalid token) at line 1, column 10"},
        {"junk after the root", "<t/>\njunk", "junk after document element at line 2, column 1"},
        // Refused where the parser has read its name, before any of it is used.
        {"a document type", "<!DOCTYPE t [<!ENTITY e \"x\">]><t>&e;</t>",
         "a document type declaration (DOCTYPE) is not accepted at line 1, column 13"},
        {"a document type naming an outside file", "<!DOCTYPE t SYSTEM \"/etc/passwd\"><t/>",
         "a document type declaration (DOCTYPE) is not accepted at line 1, column 33"},
        {"no element", "<!-- only -->", "no element found at line 1, column 14"},
        {"an encoding the program cannot read", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><t/>",
         "the character encoding \"Shift_JIS\" is not one this program can read"},
        // Expat lets U+00BA into names read from UTF-16 or Latin-1; XML does not.
        {"a name with U+00BA, from UTF-16", std::string("\xFF\xFE<\0a\x01\xBA\0/\0>\0", 12),
         "\"\xC5\xA1\xC2\xBA\" is not a name XML allows at line 1, column 2"}, // the mark counts
        {"an attribute name with U+00BA, from Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t a\xBA=\"1\"/>",
         "\"a\xC2\xBA\" is not a name XML allows at line 1, column 44"},
        {"an instruction target with U+00BA, from Latin-1",
         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><t><?p\xBA x?></t>",
         "\"p\xC2\xBA\" is not a name XML allows at line 1, column 47"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A Parse that returns normally adds a failure and moves on to the next case. An
            // exception other than SyntaxError escapes the loop and fails the whole test.
            Document::Parse(c.xml);
            ADD_FAILURE() << "accepted";
        } catch (const SyntaxError& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
}

TEST(XmlFile, TheReadPatternSaysWhatHappenedAndTheMessageFollowsFromIt) {
    test::TempDir dir;
    struct Case {
        const char* name;
        const char* file; // nullptr: no file
        bool bodyThrows;
        ReadOutcome outcome;
        std::string message; // with the default messages; "@" stands for the file's path
    } const cases[] = {
        {"read", "<t/>", false, ReadOutcome::Read, ""},
        {"missing", nullptr, false, ReadOutcome::NotFound, "File XML not found"},
        {"not well-formed", "<t>", false, ReadOutcome::Failed,
         "Error in reading file XML\nError in reading file \"@\". no element found at line 1, column 4"},
        {"refused by the reader", "<t/>", true, ReadOutcome::Failed,
         "Error in reading file XML\nError in reading file \"@\". Row 2 of t: bad"},
    };
    // Each case gets a file named after itself in the shared folder, so the "missing" case never
    // sees a file written by another case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = dir / (std::string(c.name) + ".xml");
        if (c.file) test::WriteText(path, c.file);
        bool bodyRan = false;
        // The body gets the root only after a successful parse. An AppError it throws becomes the
        // Failed outcome instead of escaping ReadFile, as the "refused by the reader" case shows.
        ReadResult result = ReadFile(path, [&](Node root) {
            bodyRan = true;
            EXPECT_EQ(root.name(), "t");
            if (c.bodyThrows) throw AppError("Row 2 of t: bad");
        });
        EXPECT_EQ(result.outcome, c.outcome);
        std::string expected = c.message;
        // The first "@" is replaced with the path, which is known only at run time.
        if (auto at = expected.find('@'); at != std::string::npos) expected.replace(at, 1, path.string());
        // With default messages, ReadMessage gives "" for Read and the notFound text for a missing
        // file. For a failure it gives a heading line, a newline, then the error's own text.
        EXPECT_EQ(ReadMessage(result, {}), expected);
        // The body runs for Read, and also in the case where it throws; a missing or malformed
        // file never reaches it.
        EXPECT_EQ(bodyRan, c.outcome == ReadOutcome::Read || c.bodyThrows);
    }
    ReadMessages silent;
    // With notFound emptied, a missing file yields an empty message, so a caller can pass over an
    // absent file without a word.
    silent.notFound.clear();
    EXPECT_EQ(ReadMessage(ReadFile(dir / "none.xml", [](Node) {}), silent), "");
}

} // namespace
} // namespace zantor::xml
