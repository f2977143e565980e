/*
 * Tests XmlToolForm, which loads an XML file into a flat list of items and writes it back into the
 * open project's folder. Each item holds display text, a kind that selects its image, and a parent
 * index. EditNode replaces an item's text through a prompt, and Write splits item texts back into
 * names and values. Fixture builds a Workspace with a project folder under a temporary directory,
 * a prompter that records messages and a chooser that answers file dialogs, and gives all three to
 * the form. Reading and writing errors go to the prompter and leave the tree or the file as they
 * were.
 */
#include "tools/XmlToolForm.h"
#include "app/LinePrompt.h"
#include "workspace/Workspace.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor {
namespace {

using Kind = XmlNodeKind;

// Members are built in declaration order, so the form is constructed after the workspace, prompter
// and chooser it is given.
struct Fixture {
    test::TempDir dir;
    Workspace workspace;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    XmlToolForm form{workspace, prompter, chooser};

    Fixture() {
        // The workspace is restored on the temporary directory and PROJECTS/Demo is opened as the
        // project. The folder is then created, so ProjectFiles can list it and Write has a place
        // to write.
        workspace.RestoreWorkspace(dir.path());
        workspace.OpenFolder(project().string());
        std::filesystem::create_directories(project());
    }
    std::filesystem::path project() const { return dir / "PROJECTS" / "Demo"; }

    // Writes the text to a file outside the project and loads it as "Open " would.
    void Load(const std::string& text, const std::string& name = "pargen.xml") {
        // The source file sits outside the project folder. Whatever Write produces then appears in
        // the project folder as a new file rather than overwriting the file that was loaded.
        const std::filesystem::path file = dir / "elsewhere" / name;
        test::WriteText(file, text);
        form.Load(file);
    }

    std::size_t Find(const std::string& text) const {
        for (std::size_t i = 0; i < form.items().size(); ++i)
            if (form.items()[i].text == text) return i;
        // A text that is not found fails the test but still returns 0, the file node, so the
        // calling test carries on.
        ADD_FAILURE() << "no node " << text;
        return 0;
    }

    bool Edit(const std::string& from, const std::string& to) {
        EditXmlPrompt prompt;
        // The callback stands in for the dialog. It sets prompt.text and returns true as OK; the
        // tests below show EditNode stores prompt.text only after an OK.
        return form.EditNode(Find(from), prompt, [&] {
            prompt.text = to;
            return true;
        });
    }

    // The tree as lines "<indent>text #image", two spaces per level.
    std::vector<std::string> Lines() const {
        std::vector<std::string> lines;
        for (const XmlToolForm::Item& item : form.items()) {
            std::size_t depth = 0;
            // Depth counts parent hops until kNoParent. The file node has no parent, so it sits at
            // depth 0, the root element at 1 and its attributes at 2.
            for (std::size_t p = item.parent; p != XmlToolForm::kNoParent; p = form.items()[p].parent)
                ++depth;
            lines.push_back(std::string(2 * depth, ' ') + item.text + " #" +
                            std::to_string(XmlToolForm::ImageIndex(item.kind)));
        }
        return lines;
    }

    std::vector<std::string> ProjectFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(project()))
            names.push_back(entry.path().filename().string());
        return names;
    }
};

// The six values fill Boud0 through Baud_Dip_C1 in order, as the first display case shows.
const std::string kPargen = test::PargenText({"5", "6", "0", "1", "0", "1"});

// The image numbers are 0 for the file, 2 for an element, 4 for an attribute, 6 for an instruction
// and 8 for the declaration. Attributes become child items "name = value", and an empty value
// shows the name alone.
TEST(XmlToolForm, ShowsEachNodeWithItsTextAndImage) {
    struct Case {
        const char* what;
        std::string xml;
        std::vector<std::string> lines;
    } const cases[] = {
        {"pargen.xml",
         kPargen,
         {"File: pargen.xml #0", "  ParametriGenerali #2", "    Boud0 = 5 #2", "    Boud1 = 6 #2",
          "    Type = 0 #2", "    Positive = 1 #2", "    Baud_Dip_C0 = 0 #2", "    Baud_Dip_C1 = 1 #2"}},
        {"a table file: attributes under their row, an empty value without \" = \"",
         R"(<sdo><row conf="1" mnemonico=""/><row conf="2" mnemonico="Motor speed"/></sdo>)",
         {"File: pargen.xml #0", "  sdo #2", "    row #2", "      conf = 1 #4", "      mnemonico #4",
          "    row #2", "      conf = 2 #4", "      mnemonico = Motor speed #4"}},
        {"declaration, instructions and root under the file; comments left out",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?xml-stylesheet href=\"s.xsl\"?>\n<!-- made by hand "
         "-->\n"
         "<root b=\"2\" a=\"1\"><e/><?pi data?><!-- c --><f x=\"y\"/></root>\n",
         {"File: pargen.xml #0", "  XMLDeclaration #8", "    version = 1.0 #4", "    encoding = UTF-8 #4",
          "  xml-stylesheetProcessingInstruction = href=\"s.xsl\" #6", "  root #2", "    b = 2 #4",
          "    a = 1 #4", "    e #2", "    piProcessingInstruction = data #6", "    f #2", "      x = y #4"}},
        {"an element's value: its own text and CDATA, references resolved, joined and trimmed",
         "<n>\n\t a &amp; <![CDATA[<b>]]>&#65;<!-- c -->z \r\n</n>",
         {"File: pargen.xml #0", "  n = a & <b>Az #2"}},
        {"a child's text is not its parent's",
         "<m>x<k>y</k>z</m>",
         {"File: pargen.xml #0", "  m = xz #2", "    k = y #2"}},
        {"blanks between child elements stay in the value, which is all the element's own text",
         "<m>fish<a/> <b/>chips</m>",
         {"File: pargen.xml #0", "  m = fish chips #2", "    a #2", "    b #2"}},
        {"hand-indented reads like unindented",
         "<sdo>\n  <row a=\"1\">\n  </row>\n</sdo>\n",
         {"File: pargen.xml #0", "  sdo #2", "    row #2", "      a = 1 #4"}},
        {"an instruction without data",
         "<?go?><r/>",
         {"File: pargen.xml #0", "  goProcessingInstruction #6", "  r #2"}},
    };
    // An element's value is only its own text, trimmed at the ends, unlike Node::Text which
    // includes descendants. "<m>x<k>y</k>z</m>" gives "m = xz", with k holding "y".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Load(c.xml);
        EXPECT_EQ(f.Lines(), c.lines);
        // Loading well-formed XML reports nothing through the prompter.
        EXPECT_TRUE(f.prompter.all.empty());
    }
}

TEST(XmlToolForm, SelectedImagesFollowTheNormalOnes) {
    for (Kind kind :
         {Kind::File, Kind::Element, Kind::Attribute, Kind::ProcessingInstruction, Kind::Declaration})
        EXPECT_EQ(XmlToolForm::SelectedImageIndex(kind), XmlToolForm::ImageIndex(kind) + 1);
    EXPECT_EQ(XmlToolForm::ImageIndex(Kind::Declaration), 8);
}

TEST(XmlToolForm, RefusesWhatIsNotWellFormedAndKeepsTheTree) {
    struct Case {
        const char* what;
        std::string xml;
        std::string message; // the reader's reason, after "Error in reading file "<file>". "
    } const cases[] = {
        {"a document type declaration", "<!DOCTYPE r [<!ENTITY e \"x\">]><r>&e;</r>",
         "a document type declaration (DOCTYPE) is not accepted at line 1, column 13"},
        {"a document type declaration naming an outside file", "<!DOCTYPE r SYSTEM \"/etc/passwd\"><r/>",
         "a document type declaration (DOCTYPE) is not accepted at line 1, column 33"},
        {"mismatched tags", "<a>\n<b></a>", "mismatched tag at line 2, column 6"},
        {"an empty file", "", "no element found at line 1, column 1"},
        {"two root elements", "<a/><b/>", "junk after document element at line 1, column 5"},
        {"Latin-1 bytes in a file that declares none", "<a>caf\xE9</a>",
         "not well-formed (invalid token) at line 1, column 7"},
        {"a control character", "<a>&#1;</a>", "reference to invalid character number at line 1, column 4"},
        // Each of these opened, and Write changed the file without a word.
        {"text before the root", "junk<a>x</a>", "not well-formed (invalid token) at line 1, column 5"},
        {"text after the root", "<a>x</a>\ntrailing", "junk after document element at line 2, column 1"},
        {"a NUL character reference, which cut the value", "<a>keep&#0;lost</a>",
         "reference to invalid character number at line 1, column 8"},
        {"an undefined entity", "<a>&undefined;</a>", "undefined entity at line 1, column 4"},
        {"a bare ampersand", "<a>fish & chips</a>", "not well-formed (invalid token) at line 1, column 10"},
        {"a duplicate attribute", "<a x=\"1\" x=\"2\"/>", "duplicate attribute at line 1, column 10"},
        {"< inside an attribute value", "<a x=\"1<2\"/>",
         "not well-formed (invalid token) at line 1, column 8"},
        {"an XML declaration after the root", "<a/>\n<?xml version=\"1.0\"?>",
         "junk after document element at line 2, column 1"},
        {"CDATA outside the root", "<![CDATA[x]]><a/>", "syntax error at line 1, column 1"},
        {"an encoding this program cannot read", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><a/>",
         "the character encoding \"Shift_JIS\" is not one this program can read"},
        {"an encoding of more than one byte per character", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a/>",
         "the character encoding \"UTF-7\" is not one this program can read"},
        {"an encoding nobody knows", "<?xml version=\"1.0\" encoding=\"x-no-such-set\"?><a/>",
         "the character encoding \"x-no-such-set\" is not one this program can read"},
        {"a byte windows-1252 does not hold",
         "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<a>\x81</a>",
         "not well-formed (invalid token) at line 2, column 4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // A good file is loaded first so each refusal can be checked to leave that tree unchanged.
        f.Load(kPargen);
        const auto before = f.Lines();
        const std::filesystem::path bad = f.dir / "bad.xml";
        test::WriteText(bad, c.xml);
        // fileAnswer plays the user's choice in the Open dialog.
        f.chooser.fileAnswer = bad;
        EXPECT_FALSE(f.form.Open());
        ASSERT_EQ(f.prompter.errors.size(), 1u);
        // Exactly one error is shown: "Error in reading file", the quoted path, then the reader's
        // reason.
        EXPECT_EQ(f.prompter.errors[0], "Error in reading file \"" + bad.string() + "\". " + c.message);
        EXPECT_EQ(f.Lines(), before);
    }
}

TEST(XmlToolForm, ADeclaredLatin1FileReadsAsItsEncoding) {
    Fixture f;
    f.Load("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>");
    // The one non-ASCII byte, read as ISO-8859-1, is shown as a two-byte UTF-8 sequence.
    EXPECT_EQ(f.Lines().back(), "  a = caf\xC3\xA9 #2");
}

// A file declaring windows-1252 with "25°C" was refused as "not valid XML text in its encoding", and
// one whose bytes happened to be UTF-8 ("Ã©") opened as "é" and was written so.
TEST(XmlToolForm, AFileIsReadInTheEncodingItDeclaresAndWrittenAsUtf8) {
    Fixture f;
    // ZANTOR_FIXTURES names the folder of checked-in test files.
    const std::filesystem::path file =
        std::filesystem::path(ZANTOR_FIXTURES) / "tools/windows1252_declared.xml";
    f.form.Load(file);
    // The items show UTF-8 text, while the declaration's encoding item still reads windows-1252,
    // as the file said.
    EXPECT_EQ(f.Lines(),
              (std::vector<std::string>{"File: windows1252_declared.xml #0", "  XMLDeclaration #8",
                                        "    version = 1.0 #4", "    encoding = windows-1252 #4",
                                        "  sensor #2", "    unit = \u00B0C #4", "    gr\u00F6\u00DFe = 1 #4",
                                        "    limit = 25\u00B0C #2", "    name = \u00C3\u00A9 #2"}));
    EXPECT_TRUE(f.form.Write());
    EXPECT_TRUE(f.prompter.all.empty());
    // The written file has no declaration and holds only the root element, in UTF-8. Each value
    // decoded on load comes back as the same characters.
    EXPECT_EQ(test::ReadText(f.project() / "windows1252_declared.xml"),
              "<sensor unit=\"\u00B0C\" gr\u00F6\u00DFe=\"1\"><limit>25\u00B0C</limit>"
              "<name>\u00C3\u00A9</name></sensor>");

    struct Case {
        const char* encoding;
        std::string bytes; // the element's text in that encoding
        std::string value; // as UTF-8
    } const cases[] = {
        {"windows-1252",
         "25\xB0"
         "C \x80 \x93q\x94",
         "25\u00B0C \u20AC \u201Cq\u201D"},
        {"WINDOWS-1250", "Za\xBF\xF3\xB3\xE6", "Za\u017C\u00F3\u0142\u0107"},
        {"windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2", "\u041F\u0440\u0438\u0432\u0435\u0442"},
        {"ISO-8859-2", "\xB1\xE6", "\u0105\u0107"},
        {"ISO-8859-15", "\xA4", "\u20AC"},
        {"KOI8-R", "\xF0\xD2\xC9", "\u041F\u0440\u0438"},
        {"US-ASCII", "plain", "plain"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.encoding);
        // The same form loads each case in turn. Each Load replaces the whole tree, so back() is
        // the single element of the file just loaded.
        f.Load("<?xml version=\"1.0\" encoding=\"" + std::string(c.encoding) + "\"?><a>" + c.bytes + "</a>");
        EXPECT_EQ(f.Lines().back(), "  a = " + c.value + " #2");
    }
}

TEST(XmlToolForm, OpenAsksForAnXmlFileAndCancelKeepsTheTree) {
    Fixture f;
    f.Load(kPargen);
    const auto before = f.Lines();
    // Here the chooser has no answer set. Open returns false, and neither the tree nor the
    // prompter is touched.
    EXPECT_FALSE(f.form.Open());
    ASSERT_EQ(f.chooser.opens.size(), 1u);
    EXPECT_EQ(f.chooser.opens[0].title, "Open XML File");
    EXPECT_EQ(f.chooser.opens[0].filter, "XML Files (*.xml)");
    // The dialog starts in the open project's folder.
    EXPECT_EQ(f.chooser.opens[0].startFolder, f.project());
    EXPECT_EQ(f.Lines(), before);
    EXPECT_TRUE(f.prompter.all.empty());

    // A name typed without extension gets ".xml".
    test::WriteText(f.dir / "other/table.xml", "<t/>");
    f.chooser.fileAnswer = f.dir / "other/table";
    // The answer has no extension, yet the file that is read is table.xml, as the file node's text
    // shows.
    EXPECT_TRUE(f.form.Open());
    EXPECT_EQ(f.Lines(), (std::vector<std::string>{"File: table.xml #0", "  t #2"}));

    // A missing file is the reader's error; the tree stays.
    f.chooser.fileAnswer = f.dir / "missing.xml";
    EXPECT_FALSE(f.form.Open());
    ASSERT_EQ(f.prompter.errors.size(), 1u);
    // Only the presence of the file name is checked; the rest of the reader's message is not fixed
    // here.
    EXPECT_NE(f.prompter.errors[0].find("missing.xml"), std::string::npos);
    EXPECT_EQ(f.Lines().front(), "File: table.xml #0");
}

TEST(XmlToolForm, ShowEmptiesTheTreeAndAnEmptyTreeWritesNothing) {
    Fixture f;
    // With nothing loaded, Write returns false without a message and without creating a file.
    EXPECT_FALSE(f.form.Write());
    f.Load(kPargen);
    // Show empties the item list, after which Write behaves as if nothing had been loaded.
    f.form.Show();
    EXPECT_TRUE(f.form.items().empty());
    EXPECT_FALSE(f.form.Write());
    EXPECT_TRUE(f.prompter.all.empty());
    EXPECT_TRUE(f.ProjectFiles().empty());
}

TEST(XmlToolForm, EditNodeReplacesOnlyTheTextAfterOk) {
    Fixture f;
    f.Load(kPargen);
    const std::size_t node = f.Find("Boud0 = 5");
    EditXmlPrompt prompt;
    std::string offered;
    // Cancel is a false return. The item keeps its text even though the callback changed
    // prompt.text, and offered shows the prompt starts with the item's current text.
    EXPECT_FALSE(f.form.EditNode(node, prompt, [&] {
        offered = prompt.text;
        prompt.text = "Boud0 = 9";
        return false; // Cancel
    }));
    EXPECT_EQ(offered, "Boud0 = 5");
    EXPECT_EQ(f.form.items()[node].text, "Boud0 = 5");

    // After OK any text is stored as typed, and the kind stays Element. Names are checked only
    // when Write splits the text.
    EXPECT_TRUE(f.form.EditNode(node, prompt, [&] {
        prompt.text = "anything at all";
        return true;
    }));
    EXPECT_EQ(f.form.items()[node].text, "anything at all");
    EXPECT_EQ(f.form.items()[node].kind, Kind::Element);
    // An index equal to the item count is out of range, so EditNode returns false even though this
    // callback would answer OK.
    EXPECT_FALSE(f.form.EditNode(f.form.items().size(), prompt, [] { return true; }));
}

TEST(XmlToolForm, WriteSavesTheTreeIntoTheProjectFolder) {
    struct Edit {
        std::string from, to;
    };
    struct Case {
        const char* what;
        std::string xml;
        std::vector<Edit> edits;
        // ProjectFiles must list exactly this one file, so renaming the file node writes only the
        // copy and not pargen.xml too.
        std::string file;     // written into the project folder
        std::string expected; // its content
    } const cases[] = {
        {"pargen.xml comes back identical", kPargen, {}, "pargen.xml", kPargen},
        {"an attribute edited; an empty value kept",
         R"(<sdo><row conf="1" mnemonico=""/></sdo>)",
         {{"conf = 1", "conf = 7"}},
         "pargen.xml",
         R"(<sdo><row conf="7" mnemonico=""/></sdo>)"},
        {"a value holding \"=\" is split at the first one",
         "<r><Note>a=b</Note></r>",
         {},
         "pargen.xml",
         "<r><Note>a=b</Note></r>"},
        {"an edited element split at its first \"=\", blanks trimmed",
         "<r><Note>x</Note></r>",
         {{"Note = x", "  Note   =  c = d  "}},
         "pargen.xml",
         "<r><Note>c = d</Note></r>"},
        {"the file node renamed writes a copy",
         kPargen,
         {{"File: pargen.xml", "File: copy.xml"}},
         "copy.xml",
         kPargen},
        {"a file node without \":\" is the name itself",
         "<a/>",
         {{"File: pargen.xml", " plain.xml "}},
         "plain.xml",
         "<a/>"},
        {"declaration and instructions before the root: the root element is written",
         "<?xml version=\"1.0\"?><?pi x?><root><a>1</a><?inner y?></root>",
         {},
         "pargen.xml",
         "<root><a>1</a></root>"},
        {"a root element with a value is split like the others",
         "<root>text<a/></root>",
         {},
         "pargen.xml",
         "<root>text<a/></root>"},
        {"an attribute renamed onto another keeps one, with the last value",
         R"(<r a="1" b="2"/>)",
         {{"b = 2", "a = 3"}},
         "pargen.xml",
         R"(<r a="3"/>)"},
        {"text is escaped", "<r>a &lt; b &amp; c</r>", {}, "pargen.xml", "<r>a &lt; b &amp; c</r>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.Load(c.xml);
        for (const Edit& e : c.edits)
            ASSERT_TRUE(f.Edit(e.from, e.to));
        EXPECT_TRUE(f.form.Write());
        // front() is evaluated only when the check fails, that is when the list is not empty.
        EXPECT_TRUE(f.prompter.all.empty()) << f.prompter.all.front();
        EXPECT_EQ(f.ProjectFiles(), std::vector<std::string>{c.file});
        EXPECT_EQ(test::ReadText(f.project() / c.file), c.expected);
    }
}

TEST(XmlToolForm, AWriteThatCannotWriteSaysWhyAndLeavesTheFile) {
    struct Case {
        const char* what;
        std::string from, to; // one edit, or none when from is empty
        bool noProject;
        bool folderGone;
        std::string message;
    } const cases[] = {
        {"an element name with a blank", "Boud0 = 5", "Boud 0 = 5", false, false,
         "The file was not written. \"Boud 0\" is not a valid XML name."},
        {"an attribute without a name", "Type = 0", "= 5", false, false,
         "The file was not written. \"\" is not a valid XML name."},
        {"a name starting with a digit", "ParametriGenerali", "1st", false, false,
         "The file was not written. \"1st\" is not a valid XML name."},
        {"a control character in a value", "Positive = 1",
         "Positive = 1\x01"
         "2",
         false, false,
         "The file was not written. The value of \"Positive\" holds a character that XML cannot carry."},
        {"a file name leading out of the project folder", "File: pargen.xml", "File: ../pargen.xml", false,
         false, "The file was not written. \"../pargen.xml\" is not a file name in the project folder."},
        {"no file name", "File: pargen.xml", "File:  ", false, false,
         "The file was not written. \"\" is not a file name in the project folder."},
        {"no project open", "", "", true, false, "The file was not written. No project is open."},
        {"the project folder is gone", "", "", false, true,
         "The file was not written. Cannot create file \""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        // An existing pargen.xml with other content shows that a refused Write leaves the file
        // byte for byte.
        const std::string old = "<old/>";
        test::WriteText(f.project() / "pargen.xml", old);
        f.Load(kPargen);
        if (!c.from.empty()) {
            ASSERT_TRUE(f.Edit(c.from, c.to));
        }
        // OpenFolder with an empty path leaves no project open.
        if (c.noProject) f.workspace.OpenFolder("");
        // With the project folder removed, creating the file fails.
        if (c.folderGone) std::filesystem::remove_all(f.project());

        EXPECT_FALSE(f.form.Write());
        ASSERT_EQ(f.prompter.errors.size(), 1u);
        // Only the start of the message is compared; the "Cannot create file" message goes on with
        // a path and further text.
        EXPECT_EQ(f.prompter.errors[0].substr(0, c.message.size()), c.message);
        // With the folder gone there is no file left to compare.
        if (!c.folderGone) {
            EXPECT_EQ(f.ProjectFiles(), std::vector<std::string>{"pargen.xml"});
            EXPECT_EQ(test::ReadText(f.project() / "pargen.xml"), old);
        }
    }
}

TEST(XmlToolForm, AHundredThousandLevelsDeepReadAndWriteWithoutRecursion) {
    const std::size_t depth = 100000;
    std::string xml;
    for (std::size_t i = 0; i < depth; ++i)
        xml += "<a>";
    for (std::size_t i = 0; i < depth; ++i)
        xml += "</a>";
    Fixture f;
    f.Load(xml);
    // Items hold the file node plus one per element, so 100001 items. The deepest element has
    // index 100000, and its parent is at index 99999.
    ASSERT_EQ(f.form.items().size(), depth + 1);
    EXPECT_EQ(f.form.items().back().parent, depth - 1);
    EXPECT_TRUE(f.form.Write());
    std::string expected;
    for (std::size_t i = 0; i + 1 < depth; ++i)
        expected += "<a>";
    // The innermost element has no content and is written as "<a/>", so the expected text wraps it
    // in 99999 open and close pairs.
    expected += "<a/>";
    for (std::size_t i = 0; i + 1 < depth; ++i)
        expected += "</a>";
    EXPECT_EQ(test::ReadText(f.project() / "pargen.xml"), expected);
}

} // namespace
} // namespace zantor
