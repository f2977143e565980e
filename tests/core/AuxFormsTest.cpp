/*
 * Tests two auxiliary windows: a string picker that reads the children of an XML file into a fixed
 * 1000-row grid, and a help viewer that loads help2.dat from the restored workspace folder as rich
 * text turned into HTML, or as plain text. Each test builds a form over a RecordingPrompter,
 * writes files into a temporary directory, calls Show and then checks cells, format, content and
 * the recorded messages. Files must be written before Show, because each call reads them again.
 */
#include "tools/HelpForm.h"
#include "tools/RtfReader.h"
#include "tools/SelectStringForm.h"
#include "workspace/Workspace.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zantor {
namespace {

using Column = SelectStringForm::Column;

// Builds a strings file of count children; for example Children(2) gives
// "<strings><s>s0</s><s>s1</s></strings>". Children(1005) goes past the grid's 1000 rows.
std::string Children(std::size_t count) {
    std::string xml = "<strings>";
    for (std::size_t i = 0; i < count; ++i)
        xml += "<s>s" + std::to_string(i) + "</s>";
    return xml + "</strings>";
}

TEST(SelectStringForm, ShowNumbersTheRowsAndReadsTheStringsByPosition) {
    struct Case {
        const char* what;
        std::optional<std::string> file; // nothing: no file at the path
        // When false, stringsFile is never assigned, and the expected message is the same one a
        // missing file gives.
        bool pathSet;
        std::vector<std::string> messages;
        std::vector<std::pair<std::size_t, std::string>> strings; // row, expected string
    } const cases[] = {
        {"no path set", std::nullopt, false, {"File strings XML not found"}, {{0, ""}, {999, ""}}},
        {"a path without a file", std::nullopt, true, {"File strings XML not found"}, {{0, ""}}},
        {"strings by position, element names not looked at",
         "<root><a>zero</a><zz>one</zz><a> two </a></root>",
         true,
         {},
         {{0, "zero"}, {1, "one"}, {2, " two "}, {3, ""}}},
        {"a child's whole text", "<root><a>x<b>y</b></a></root>", true, {}, {{0, "xy"}}},
        {"more than 1000 strings: the first 1000", Children(1005), true, {}, {{0, "s0"}, {999, "s999"}}},
        {"a file that is not XML", "<root><a>x</a>", true, {"Error in reading file XML"}, {{0, ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        test::RecordingPrompter prompter;
        SelectStringForm form(prompter);
        if (c.pathSet) form.stringsFile = dir / "strings.xml";
        if (c.file) test::WriteText(dir / "strings.xml", *c.file);

        form.Show();
        EXPECT_EQ(test::FirstLines(prompter.messages), c.messages);
        // The grid keeps 1000 numbered rows even when reading fails, so these checks hold in every
        // case, including the error cases.
        EXPECT_EQ(form.RowCount(), 1000u);
        EXPECT_EQ(form.Cell(0, Column::Index), "0");
        EXPECT_EQ(form.Cell(999, Column::Index), "999");
        for (const auto& [row, text] : c.strings)
            EXPECT_EQ(form.Cell(row, Column::String), text) << "row " << row;
    }
}

// Rewriting the file with one string must leave row 2 empty, so Show has to clear earlier strings
// instead of writing over them. After the file is removed, the only recorded message is the
// not-found one, which shows the earlier showings told the user nothing.
TEST(SelectStringForm, EachShowingReadsTheFileAnew) {
    test::TempDir dir;
    test::RecordingPrompter prompter;
    SelectStringForm form(prompter);
    form.stringsFile = dir / "strings.xml";
    test::WriteText(form.stringsFile, Children(3));
    form.Show();
    EXPECT_EQ(form.Cell(2, Column::String), "s2");

    test::WriteText(form.stringsFile, Children(1));
    form.Show();
    EXPECT_EQ(form.Cell(0, Column::String), "s0");
    EXPECT_EQ(form.Cell(2, Column::String), "");

    std::filesystem::remove(form.stringsFile);
    form.Show();
    EXPECT_EQ(form.Cell(0, Column::String), "");
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"File strings XML not found"});
}

// The selection starts at 0 with a bare label, and SelectRow updates both. A later Show keeps the
// selection, and row 1000, which is past the last row, leaves 999 selected.
TEST(SelectStringForm, TheSelectionIsKeptAcrossShowings) {
    test::RecordingPrompter prompter;
    SelectStringForm form(prompter);
    EXPECT_EQ(form.selectedIndex(), 0u);
    EXPECT_EQ(form.label(), "Sel str:");

    form.Show();
    form.SelectRow(4); // the fifth row of the grid; the window may then close with Cancel
    EXPECT_EQ(form.selectedIndex(), 4u);
    EXPECT_EQ(form.label(), "Sel str: 4");

    form.Show();
    EXPECT_EQ(form.selectedIndex(), 4u);
    EXPECT_EQ(form.label(), "Sel str: 4");

    form.SelectRow(999);
    EXPECT_EQ(form.label(), "Sel str: 999");
    form.SelectRow(1000); // there is no such row
    EXPECT_EQ(form.selectedIndex(), 999u);
}

// RestoreWorkspace makes the temporary directory the folder where HelpFile is expected as
// help2.dat. The form is declared after workspace and prompter because it is built from both, and
// members are built in declaration order.
struct HelpFixture {
    test::TempDir exe;
    Workspace workspace;
    test::RecordingPrompter prompter;
    HelpForm form{workspace, prompter};

    HelpFixture() { workspace.RestoreWorkspace(exe.path()); }
};

TEST(HelpForm, ShowsTheHelpFileAsRichOrPlainText) {
    using Format = HelpForm::Format;
    // Each case names the bytes written, or none for no file, along with the expected format, the
    // expected content and the expected messages. CR LF and lone CR line ends become LF, the
    // byte-order mark is dropped, and Windows-1252 bytes come out as UTF-8.
    struct Case {
        const char* what;
        std::optional<std::string> bytes; // nothing: no file
        Format format;
        std::string content;
        std::vector<std::string> messages;
    } const cases[] = {
        {"rich text",
         R"({\rtf1\ansi {\b Step 1}\par caf\'e9})",
         Format::RichText,
         RtfToHtml(ReadRtf(R"({\rtf1\ansi {\b Step 1}\par caf\'e9})")),
         {}},
        {"plain text, line by line",
         "line one\r\nline two\rthree\n",
         Format::PlainText,
         "line one\nline two\nthree\n",
         {}},
        {"plain UTF-8 with a byte-order mark",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         Format::PlainText,
         "caf\xC3\xA9",
         {}},
        {"plain text in Windows-1252", "caf\xE9 \x80", Format::PlainText, "caf\xC3\xA9 \xE2\x82\xAC", {}},
        {"an empty file", "", Format::PlainText, "", {}},
        {"no help file", std::nullopt, Format::Empty, "", {"Impossible to read file Help"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HelpFixture f;
        EXPECT_EQ(f.form.HelpFile(), f.exe / "help2.dat");
        if (c.bytes) test::WriteText(f.exe / "help2.dat", *c.bytes);
        f.form.Show();
        EXPECT_EQ(f.form.format(), c.format);
        EXPECT_EQ(f.form.content(), c.content);
        EXPECT_EQ(f.prompter.messages, c.messages);
    }
}

// Help files as WordPad writes them on a Polish system, and on a Western one with Russian and Polish
// runs in fonts of those character sets; they showed as "Za¿ó³æ" and "Ïðèâåò".
TEST(HelpForm, ShowsHelpFilesWrittenInOtherCodePages) {
    const std::string polish = "Za\u017C\u00F3\u0142\u0107 g\u0119\u015Bl\u0105 ja\u017A\u0144";
    struct Case {
        const char* fixture;
        std::string text;
    } const cases[] = {
        {"help_cp1250_wordpad.rtf", polish},
        {"help_fcharset_runs_wordpad.rtf", "Caf\u00E9 \u041F\u0440\u0438\u0432\u0435\u0442, " + polish},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        HelpFixture f;
        std::filesystem::copy_file(std::filesystem::path(ZANTOR_FIXTURES) / "tools" / c.fixture,
                                   f.exe / "help2.dat");
        f.form.Show();
        EXPECT_EQ(f.form.format(), HelpForm::Format::RichText);
        // The whole wrapper is fixed: one paragraph holding one 11pt run, so any extra run or
        // paragraph from a change of charset would fail the check.
        EXPECT_EQ(f.form.content(), "<html><body><p style=\"margin:0; white-space:pre-wrap\"><span "
                                    "style=\"font-size:11pt\">" +
                                        c.text + "</span></p></body></html>");
        // all is checked rather than messages, so no prompt of any kind is allowed.
        EXPECT_TRUE(f.prompter.all.empty());
    }
}

TEST(HelpForm, AHelpFileThatCannotBeReadEmptiesTheView) {
    HelpFixture f;
    test::WriteText(f.exe / "help2.dat", "text");
    f.form.Show();
    EXPECT_EQ(f.form.content(), "text");

    std::filesystem::remove(f.exe / "help2.dat");
    // A directory under the file's name cannot be read as a file. The text shown earlier must then
    // be cleared and the format set to Empty.
    std::filesystem::create_directory(f.exe / "help2.dat");
    f.form.Show();
    EXPECT_EQ(f.form.format(), HelpForm::Format::Empty);
    EXPECT_EQ(f.form.content(), "");
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Impossible to read file Help"});
}

// Joins the text of every run across all paragraphs. It then checks for at least one bold run and
// for each listed topic, and a backslash in the text would mean an RTF control word was taken as
// text.
TEST(HelpForm, TheShippedHelpFileIsRichTextCoveringTheProgram) {
    const std::string bytes = test::ReadText(std::filesystem::path(ZANTOR_SAMPLES) / "help2.dat");
    ASSERT_TRUE(IsRtf(bytes));
    std::string text;
    bool bold = false;
    for (const RtfParagraph& p : ReadRtf(bytes).paragraphs)
        for (const RtfRun& run : p.runs) {
            text += run.text;
            bold = bold || run.bold;
        }
    EXPECT_TRUE(bold);
    for (const char* topic :
         {"Step 1", "Step 2", "Step 3", "Step 4", "zantor-cli build", "zantor-cli firmware",
          "zantor-cli update", "PROJECTS/", "MASTER/", "Zantor_V2ODARIR.ini", "~/.local/share/zantor",
          "The CANopen tables do not reach the device"})
        EXPECT_NE(text.find(topic), std::string::npos) << topic;
    EXPECT_EQ(text.find('\\'), std::string::npos) << "a control word shown as text";
}

} // namespace
} // namespace zantor
