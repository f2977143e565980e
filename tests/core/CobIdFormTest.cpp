#include "cobid/CobIdForm.h"
#include "grid/Csv.h"
#include "platform/AppError.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace zantor {
namespace {

using Column = CobIdForm::Column;

// Members are built in declaration order, so the workspace, prompter and chooser exist before the
// form that is given references to them.
struct Fixture {
    test::TempDir dir;
    Workspace workspace;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    CobIdForm form{workspace, prompter, chooser};

    // Communication is set before the folder is opened, so the form sees the network type and
    // positive flag from its first showing; by default that is type 0 with Modified editable.
    explicit Fixture(int networkType = 0, bool positive = true) {
        workspace.SetCommunication(networkType, positive);
        workspace.OpenFolder(dir.path().string());
    }
    // The editor's own file inside the opened folder, used to write fixtures and to read back what
    // Ok saved.
    std::filesystem::path file() const { return workspace.Files().cobid(); }
    // Reads one direction straight from disk, so a test sees what was saved and not what the grid
    // holds.
    DirectionTable Read(Direction d) const { return ReadDirectionTable(file(), d); }
};

// A table of count rows whose three texts are all empty, the same as the grid shows for rows the
// file does not hold.
DirectionTable Rows(std::size_t count) {
    return DirectionTable(count);
}

// Type 0 gives 2048 rows and shows the compile action; type 1 gives 2000 rows and hides it. The
// positive flag alone decides whether Modified is editable, Original is always editable and Number
// never is.
TEST(CobIdForm, ShowPreparesGridsAfterTheCommunicationValues) {
    struct Case {
        int networkType;
        bool positive;
        std::size_t rows;
        bool compileVisible;
        bool modifyEditable;
    } const cases[] = {
        {0, true, 2048, true, true},
        {0, false, 2048, true, false},
        {1, true, 2000, false, true},
        {1, false, 2000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.networkType << " positive " << c.positive);
        Fixture f(c.networkType, c.positive);
        f.form.FormShow();
        EXPECT_EQ(f.form.RowCount(0), c.rows);
        EXPECT_EQ(f.form.RowCount(1), c.rows);
        // The Number column holds the zero-based row index, so the last row reads 2047 under type
        // 0 and 1999 under type 1.
        EXPECT_EQ(f.form.Cell(1, c.rows - 1, Column::Number), std::to_string(c.rows - 1));
        EXPECT_EQ(f.form.compileVisible(), c.compileVisible);
        EXPECT_EQ(f.form.IsEditable(Column::Modified), c.modifyEditable);
        EXPECT_TRUE(f.form.IsEditable(Column::Original));
        EXPECT_FALSE(f.form.IsEditable(Column::Number));
        EXPECT_TRUE(f.prompter.all.empty()) << "a missing file is no error";
    }
}

// After the type changes to 2, showing the form again keeps the 2048 rows and the typed text.
// ValidateTables then reports nothing, even for a cell that is no number.
TEST(CobIdForm, AnUnknownNetworkTypeKeepsTheGridsAndChecksNothing) {
    Fixture f(0);
    f.form.FormShow();
    f.form.SetCell(0, 5, Column::Original, "not a number");
    f.workspace.SetCommunication(2, f.workspace.Positive());
    f.form.FormShow();
    EXPECT_EQ(f.form.RowCount(0), 2048u);
    EXPECT_EQ(f.form.Cell(0, 5, Column::Original), "not a number");
    EXPECT_FALSE(f.form.compileVisible());
    EXPECT_FALSE(f.form.ValidateTables());
}

// MayOpen must refuse each unknown type with one error naming the type and pointing to Set
// Communication, and must leave the file's bytes exactly as they were; types 0 and 1 open without
// a prompt.
TEST(CobIdForm, RefusesToOpenUnderANetworkTypeItCannotShow) {
    for (int type : {-1, 2, 7}) {
        SCOPED_TRACE(type);
        Fixture f(type);
        WriteCobIdFile(f.file(), {{"1", "2", "kept"}}, {});
        const std::string before = test::ReadText(f.file());
        EXPECT_FALSE(f.form.MayOpen());
        ASSERT_EQ(f.prompter.errors.size(), 1u);
        EXPECT_NE(f.prompter.errors[0].find("network type is " + std::to_string(type)), std::string::npos);
        EXPECT_NE(f.prompter.errors[0].find("Set Communication"), std::string::npos);
        EXPECT_EQ(test::ReadText(f.file()), before);
    }
    for (int type : {0, 1}) {
        Fixture f(type);
        EXPECT_TRUE(f.form.MayOpen());
        EXPECT_TRUE(f.prompter.all.empty());
    }
}

// Both file tables hold 2048 rows, and the grid keeps only as many as it shows. Under type 1 the
// warning is for Can0_to_Can1 alone, because its cut rows hold a value at row 2048, counted from
// one. Can1_to_Can0's cut rows are all empty.
TEST(CobIdForm, LoadsFullFilesAndCutsThemToTheGrid) {
    DirectionTable c0 = Rows(2048), c1 = Rows(2048);
    c0[0] = {"0x10", "0x20", "first"};
    c0[1999] = {"1999", "", "last under 2.0B"};
    c0[2047] = {"2047", "1", "last under 2.0A"};
    c1[3] = {"", "5", "orphan modified"};

    for (int type : {0, 1}) {
        SCOPED_TRACE(type);
        // Modified is read-only here, so the loaded modified values must reach the grid and the
        // saved file unchanged.
        Fixture f(type, false);
        WriteCobIdFile(f.file(), c0, c1);
        f.form.FormShow();
        const std::size_t rows = type == 0 ? 2048 : 2000;
        EXPECT_EQ(f.form.Grid(0), DirectionTable(c0.begin(), c0.begin() + rows));
        EXPECT_EQ(f.form.Grid(1), DirectionTable(c1.begin(), c1.begin() + rows));
        // Under CAN 2.0B the last row of Can0_to_Can1 is not shown, and the save below leaves it out.
        if (type == 0) {
            EXPECT_TRUE(f.prompter.all.empty());
        } else {
            EXPECT_EQ(f.prompter.all, std::vector<std::string>{
                                          "Can0_to_Can1 of CanCanCobID.xml holds more rows than the 2000 the "
                                          "table shows; \"OK\" will leave out row 2048."});
        }

        // Saved again as many rows as shown, read-only modified values unchanged.
        ASSERT_TRUE(f.form.Ok().accepted);
        // The save writes the grid as shown, so under type 1 the file ends with 2000 rows and the
        // cut row is lost.
        EXPECT_EQ(f.Read(Direction::Can0_to_Can1), f.form.Grid(0));
        EXPECT_EQ(f.Read(Direction::Can1_to_Can0).size(), rows);
    }
}

// A second FormShow reads the file again, so the unconfirmed description is discarded. A file of
// one row fills the rest of the grid with empty rows, and an empty second table gives 2048 empty
// rows.
TEST(CobIdForm, AShortFileLeavesTheOtherRowsEmpty) {
    Fixture f(0);
    WriteCobIdFile(f.file(), Rows(2048), Rows(2048));
    f.form.FormShow();
    f.form.SetCell(0, 100, Column::Description, "typed, not confirmed");
    WriteCobIdFile(f.file(), {{"1", "2", "3"}}, {});
    // Each showing starts from the file again.
    f.form.FormShow();
    EXPECT_EQ(f.form.Cell(0, 0, Column::Modified), "2");
    EXPECT_EQ(f.form.Cell(0, 100, Column::Description), "");
    EXPECT_EQ(f.form.Grid(1), Rows(2048));
}

// Each case breaks the file at a different point, and the read must keep whatever it took in
// before stopping. The prompt is a message, not an error, with the file's path and the detail line
// after a fixed first line.
TEST(CobIdForm, AFileThatFailsToReadIsReportedAndKeepsWhatWasRead) {
    const char* row = "<row Orig_CobID=\"1\" Mod_CobID=\"2\" Desc=\"d\"/>";
    struct Case {
        const char* name;
        std::string xml;
        // In the first case the original of row 2 is already set when the missing Mod_CobID stops
        // the read, so that row keeps "7" with no description.
        CobIdPair lastRead; // row 1 of Can0_to_Can1 after the failure
        bool secondTableRead;
        const char* where; // the detail line after the message, behind the file's name
    } const cases[] = {
        {"row without Mod_CobID keeps its original",
         std::string("<CanCanCobID><Can0_to_Can1>") + row +
             "<row Orig_CobID=\"7\" Desc=\"x\"/></Can0_to_Can1><Can1_to_Can0>" + row +
             "</Can1_to_Can0></CanCanCobID>",
         {"7", "", ""},
         false,
         "Row 2 of Can0_to_Can1: the attribute \"Mod_CobID\" is missing"},
        {"row without Orig_CobID",
         std::string("<CanCanCobID><Can0_to_Can1>") + row +
             "<row Mod_CobID=\"7\" Desc=\"x\"/></Can0_to_Can1>" + "<Can1_to_Can0>" + row +
             "</Can1_to_Can0></CanCanCobID>",
         {"", "", ""},
         false,
         "Row 2 of Can0_to_Can1: the attribute \"Orig_CobID\" is missing"},
        {"second direction missing",
         std::string("<CanCanCobID><Can0_to_Can1>") + row + row + "</Can0_to_Can1></CanCanCobID>",
         {"1", "2", "d"},
         false,
         "The element Can1_to_Can0 is missing"},
        {"not well-formed",
         std::string("<CanCanCobID><Can0_to_Can1>") + row,
         {"", "", ""},
         false,
         "no element found at line 1, column 72"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(0);
        test::WriteText(f.file(), c.xml);
        f.form.FormShow();
        EXPECT_EQ(f.prompter.messages,
                  std::vector<std::string>{"Error in reading file XML\nError in reading file \"" +
                                           f.file().string() + "\". " + c.where});
        // Index 1 is the row where each broken file stops, or the last row read for the missing
        // direction; the not-well-formed file leaves it empty.
        EXPECT_EQ(f.form.Grid(0)[1], c.lastRead);
        // Rows after the failure stay empty, and in none of the cases does the second table get
        // any row.
        EXPECT_EQ(f.form.Cell(0, 2, Column::Original), "");
        EXPECT_EQ(f.form.Cell(1, 0, Column::Original), c.secondTableRead ? "1" : "");
    }
}

// One cell edit: table index, zero-based row, column and the text typed into it.
struct Edit {
    std::size_t table, row;
    Column column;
    const char* text;
};

// The message counts rows as the zero-based index plus two: index 0 gives row 2, index 4 gives row
// 6 and index 2047 gives row 2049. The error's table and row stay zero-based, and default to the
// first row of the first table. A lone blank is refused, although an empty cell passes.
TEST(CobIdForm, CheckRefusesTheFirstBadCobIdOfTheFirstTable) {
    const char* rangeA = ". The CobID must between 0x000 and 0x7FF";
    const char* rangeB = ". The CobID must between 0x0000 0000 and 0x1FFF FFFF";
    struct Case {
        int networkType;
        std::vector<Edit> edits;
        std::optional<std::string> message;
        std::size_t table = 0, row = 0;
    } const cases[] = {
        {0, {{0, 0, Column::Original, "0x800"}}, std::string("Table Can0 to Can1. Error in row 2") + rangeA},
        {0, {{0, 0, Column::Original, "0x7FF"}, {0, 0, Column::Modified, "2047"}}, std::nullopt},
        {0, {{0, 9, Column::Original, "$7ff"}, {1, 9, Column::Original, "x0"}}, std::nullopt},
        {0,
         {{0, 4, Column::Original, "7FF"}},
         std::string("Table Can0 to Can1. Error in row 6") + rangeA,
         0,
         4},
        {0,
         {{0, 4, Column::Original, "-1"}},
         std::string("Table Can0 to Can1. Error in row 6") + rangeA,
         0,
         4},
        {0,
         {{0, 4, Column::Original, "12 "}},
         std::string("Table Can0 to Can1. Error in row 6") + rangeA,
         0,
         4},
        {0,
         {{0, 4, Column::Original, " "}},
         std::string("Table Can0 to Can1. Error in row 6") + rangeA,
         0,
         4},
        {0,
         {{1, 2047, Column::Modified, "abc"}},
         std::string("Table Can1 to Can0. Error in row 2049") + rangeA,
         1,
         2047},
        // Only the first error is reported, the first table before the second.
        {0,
         {{1, 0, Column::Original, "0x800"},
          {0, 30, Column::Modified, "0x800"},
          {0, 31, Column::Original, "-5"}},
         std::string("Table Can0 to Can1. Error in row 32") + rangeA,
         0,
         30},
        {1, {{0, 0, Column::Original, "0x1FFFFFFF"}, {1, 1999, Column::Modified, "536870911"}}, std::nullopt},
        {1,
         {{1, 3, Column::Original, "0x20000000"}},
         std::string("Table Can1 to Can0. Error in row 5") + rangeB,
         1,
         3},
        {1,
         {{0, 0, Column::Original, "0xFFFFFFFF"}},
         std::string("Table Can0 to Can1. Error in row 2") + rangeB},
        // Descriptions are never looked at.
        {1, {{0, 0, Column::Description, "0xFFFFFFFFFF"}}, std::nullopt},
    };
    // Every case starts from an empty folder, so the check on the file's absence proves that a
    // refused Ok writes nothing.
    for (const Case& c : cases) {
        Fixture f(c.networkType);
        f.form.FormShow();
        for (const Edit& e : c.edits)
            ASSERT_TRUE(f.form.SetCell(e.table, e.row, e.column, e.text));
        SCOPED_TRACE(c.edits.front().text);

        // ValidateTables and Ok must agree: Ok reports the same message as its only error and is
        // not accepted.
        auto error = f.form.ValidateTables();
        ASSERT_EQ(error.has_value(), c.message.has_value());
        auto result = f.form.Ok();
        if (!c.message) {
            EXPECT_TRUE(result.accepted);
            EXPECT_TRUE(f.prompter.all.empty());
            continue;
        }
        EXPECT_EQ(error->message, *c.message);
        EXPECT_EQ(error->table, c.table);
        EXPECT_EQ(error->row, c.row);
        EXPECT_FALSE(result.accepted);
        EXPECT_EQ(f.prompter.errors, std::vector<std::string>{*c.message});
        EXPECT_FALSE(std::filesystem::exists(f.file())) << "a refused check writes nothing";
    }
}

// An empty original does not make its row skip the check, so the out-of-range modified value of
// row 1 is reported in the Modified column.
TEST(CobIdForm, AnEmptyOriginalDoesNotExcuseABadModifiedValue) {
    Fixture f(0);
    WriteCobIdFile(f.file(), {{"", "", ""}, {"", "0x800", "stale"}}, {});
    f.form.FormShow();
    auto error = f.form.ValidateTables();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->row, 1u);
    EXPECT_EQ(error->column, Column::Modified);
}

// Pointing the workspace at a folder that does not exist makes the save fail. Ok is then neither
// accepted nor refused, and its only error starts with the file-creation message.
TEST(CobIdForm, AFailingSaveIsReportedAndKeepsTheWindowOpen) {
    Fixture f(0);
    f.workspace.OpenFolder((f.dir / "gone").string());
    f.form.FormShow();
    auto result = f.form.Ok();
    EXPECT_FALSE(result.accepted);
    EXPECT_FALSE(result.refused);
    ASSERT_EQ(f.prompter.errors.size(), 1u);
    EXPECT_EQ(f.prompter.errors[0].rfind("Cannot create file \"", 0), 0u) << f.prompter.errors[0];
}

// Compile and cancel ask their own question first. Only after a yes do they change the tab in
// front, filling or clearing Original and Modified of every row and keeping each description. The
// other table and a declined action leave the file as it was.
TEST(CobIdForm, CompileAndCancelAllActOnTheTabInFrontAfterAYes) {
    struct Case {
        bool compile;
        std::size_t tab;
        bool yes;
    } const cases[] = {
        {true, 0, true}, {true, 1, true}, {true, 0, false}, {false, 1, true}, {false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << (c.compile ? "compile" : "cancel") << " tab " << c.tab << " " << c.yes);
        Fixture f(0, false);
        DirectionTable before = Rows(2048);
        before[7] = {"0x10", "0x11", "kept"};
        WriteCobIdFile(f.file(), before, before);
        f.form.FormShow();
        f.form.currentTab = c.tab;
        f.prompter.answers = {c.yes};
        // Compile writes Modified even though the flag is off here, so this case shows the action
        // is not held back by the column being read-only.
        c.compile ? f.form.CompileAll() : f.form.CancelAll();
        EXPECT_EQ(f.prompter.confirmations, std::vector<std::string>{c.compile ? CobIdForm::kCompileQuestion
                                                                               : CobIdForm::kCancelQuestion});
        ASSERT_TRUE(f.form.Ok().accepted);

        DirectionTable expected = before;
        // Compile gives row n the decimal text of n in both columns, for example "7" for row 7,
        // while cancel empties both.
        if (c.yes) {
            for (std::size_t n = 0; n < expected.size(); ++n) {
                std::string text = c.compile ? std::to_string(n) : "";
                expected[n].original = expected[n].modified = text;
            }
        }
        EXPECT_EQ(f.Read(c.tab == 0 ? Direction::Can0_to_Can1 : Direction::Can1_to_Can0), expected);
        EXPECT_EQ(f.Read(c.tab == 0 ? Direction::Can1_to_Can0 : Direction::Can0_to_Can1), before);
    }
}

// Under type 1 CompileAll asks nothing and changes nothing, just as the hidden compile action
// suggests.
TEST(CobIdForm, CompileAllIsNotOfferedUnderCan20B) {
    Fixture f(1);
    f.form.FormShow();
    f.form.CompileAll();
    EXPECT_TRUE(f.prompter.confirmations.empty());
    EXPECT_EQ(f.form.Cell(0, 5, Column::Original), "");
}

// A range is {top, left, bottom, right} and includes the Number column. A cell with a tab or quote
// is quoted with its quotes doubled, and the line end is chosen by the caller. A range past the
// grid is cut to its last two rows and columns 2 and 3, giving one tab per row.
TEST(CobIdForm, CopiesARangeAsTabSeparatedText) {
    Fixture f(0);
    f.form.FormShow();
    f.form.SetCell(0, 1, Column::Original, "0x1");
    f.form.SetCell(0, 1, Column::Description, "tab\there \"q\"");
    f.form.SetCell(0, 2, Column::Modified, "5");
    EXPECT_EQ(f.form.table(0).CopyRange({1, 0, 2, 3}, grid::LineEnd::CrLf),
              "1\t0x1\t\t\"tab\there \"\"q\"\"\"\r\n2\t\t5\t\r\n");
    EXPECT_EQ(f.form.table(0).CopyRange({2046, 2, 5000, 9}, grid::LineEnd::Lf), "\t\n\t\n");
}

// Each case pastes into the first table and compares the whole grid against the listed cells, with
// all others empty. A non-null result is the range the paste covered. Pasting nothing, or only
// into read-only cells, gives no range.
TEST(CobIdForm, PastesTabSeparatedTextClippedAndAroundReadOnlyCells) {
    struct Case {
        const char* name;
        bool positive;
        std::size_t row;
        Column column;
        const char* text;
        std::vector<Edit> expected; // every non-empty cell afterwards
        // Pasting onto the Number column starts at Original, so that column index is 1. A
        // read-only Modified cell takes no text, but the next text still goes to Description.
        std::optional<grid::CellRange> covered;
    } const cases[] = {
        {"block with CR LF",
         true,
         3,
         Column::Original,
         "1\t2\td\r\n3\t4\te\r\n",
         {{0, 3, Column::Original, "1"},
          {0, 3, Column::Modified, "2"},
          {0, 3, Column::Description, "d"},
          {0, 4, Column::Original, "3"},
          {0, 4, Column::Modified, "4"},
          {0, 4, Column::Description, "e"}},
         grid::CellRange{3, 1, 4, 3}},
        {"clipped at the right and the bottom",
         true,
         2047,
         Column::Modified,
         "a\tb\tc\nd\te",
         {{0, 2047, Column::Modified, "a"}, {0, 2047, Column::Description, "b"}},
         grid::CellRange{2047, 2, 2047, 3}},
        {"onto the number column",
         true,
         0,
         Column::Number,
         "7\t8",
         {{0, 0, Column::Original, "7"}, {0, 0, Column::Modified, "8"}},
         grid::CellRange{0, 1, 0, 2}},
        {"read-only modified skipped, not shifted",
         false,
         0,
         Column::Original,
         "7\t8\tdesc\n9",
         {{0, 0, Column::Original, "7"}, {0, 0, Column::Description, "desc"}, {0, 1, Column::Original, "9"}},
         grid::CellRange{0, 1, 1, 3}},
        {"quoted cell with a line break",
         true,
         0,
         Column::Description,
         "\"two\nlines\"\nnext",
         {{0, 0, Column::Description, "two\nlines"}, {0, 1, Column::Description, "next"}},
         grid::CellRange{0, 3, 1, 3}},
        {"only into read-only cells", false, 0, Column::Modified, "8", {}, std::nullopt},
        {"empty text", true, 0, Column::Original, "", {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(0, c.positive);
        f.form.FormShow();
        // The column is passed as its index, which matches the Column order Number, Original,
        // Modified, Description seen in the copied text.
        auto covered = f.form.table(0).PasteAt(c.row, std::size_t(c.column), c.text);
        ASSERT_EQ(covered.has_value(), c.covered.has_value());
        if (covered) {
            EXPECT_EQ(covered->top, c.covered->top);
            EXPECT_EQ(covered->left, c.covered->left);
            EXPECT_EQ(covered->bottom, c.covered->bottom);
            EXPECT_EQ(covered->right, c.covered->right);
        }
        DirectionTable expected = Rows(2048);
        for (const Edit& e : c.expected) {
            CobIdPair& p = expected[e.row];
            (e.column == Column::Original   ? p.original
             : e.column == Column::Modified ? p.modified
                                            : p.description) = e.text;
        }
        EXPECT_EQ(f.form.Grid(0), expected);
        EXPECT_EQ(f.form.Grid(1), Rows(2048));
    }
}

// With Modified read-only, clearing rows 0 to 1 across all columns empties Original and
// Description but keeps Modified, and row 2 outside the range is untouched. SetCell returns false
// for read-only and Number cells.
TEST(CobIdForm, ClearingARangeSparesReadOnlyCells) {
    Fixture f(0, false);
    WriteCobIdFile(f.file(), {{"1", "2", "3"}, {"4", "5", "6"}, {"7", "8", "9"}}, {});
    f.form.FormShow();
    f.form.table(0).ClearRange({0, 0, 1, 3});
    EXPECT_EQ(f.form.Grid(0)[0], (CobIdPair{"", "2", ""}));
    EXPECT_EQ(f.form.Grid(0)[1], (CobIdPair{"", "5", ""}));
    EXPECT_EQ(f.form.Grid(0)[2], (CobIdPair{"7", "8", "9"}));
    EXPECT_FALSE(f.form.SetCell(0, 0, Column::Modified, "x"));
    EXPECT_FALSE(f.form.SetCell(0, 0, Column::Number, "x"));
}

// The export begins with a 41-character header line and CR LF, and a comma, quotes or a line break
// in a description come back intact. The all-empty second row does not come back, so the imported
// rows close up from row 0. A row with only a description is kept.
TEST(CobIdForm, CsvFilesOfATableReadBackAsTheyWereWritten) {
    Fixture f(0);
    WriteCobIdFile(f.file(),
                   {{"0x100", "0x101", "Température, \"avant\""}, {}, {"7", "", "a\nb"}, {"", "", "note"}},
                   {});
    f.form.FormShow();
    const std::string csv = f.form.ExportCsv(0);
    EXPECT_EQ(csv.substr(0, 41), "Original CobID,Modify CobID,Description\r\n");
    f.form.ImportCsv(1, csv);
    EXPECT_EQ(f.form.Grid(1)[0], (CobIdPair{"0x100", "0x101", "Température, \"avant\""}));
    EXPECT_EQ(f.form.Grid(1)[1], (CobIdPair{"7", "", "a\nb"}));
    EXPECT_EQ(f.form.Grid(1)[2], (CobIdPair{"", "", "note"}));
    EXPECT_EQ(f.form.Grid(1)[3], CobIdPair{});

    // Through the chosen files, as the context menu does it.
    f.chooser.saveAnswer = f.dir / "out.csv";
    f.form.currentTab = 0;
    EXPECT_TRUE(f.form.ExportCsvFile());
    EXPECT_EQ(test::ReadText(f.dir / "out.csv"), csv);
    f.chooser.fileAnswer = f.dir / "out.csv";
    f.form.currentTab = 1;
    EXPECT_TRUE(f.form.ImportCsvFile());
    EXPECT_TRUE(f.prompter.all.empty());
}

// Any bad line makes the import throw with a message that counts lines from one, header included,
// and the table keeps its earlier rows. The range text here differs from the cell check's wording.
// Under type 1, 2001 lines are more than the 2000 rows and are refused too.
TEST(CobIdForm, ACsvFileWithABadValueIsRefusedWholeNamingTheLine) {
    struct Case {
        int networkType;
        bool positive;
        std::string csv;
        std::string message;
    } const cases[] = {
        {0, true, "1,2,a\n0x800,,b\n", "Line 2: '0x800' is outside 0x000 to 0x7FF. Nothing was imported."},
        {1, true, "Original CobID,Modify CobID,Description\n1,0x20000000\n",
         "Line 2: '0x20000000' is outside 0x00000000 to 0x1FFFFFFF. Nothing was imported."},
        {0, true, "1,2,3,4\n",
         "Line 1: 4 fields, where a row has original, modified and description. Nothing was imported."},
        {0, true, "7ff\n", "Line 1: '7ff' is outside 0x000 to 0x7FF. Nothing was imported."},
        // A first line with a value that is no COB-ID is a row, refused, not a header passed over.
        {0, true, "0xZZZ,,orig\n1,2\n", "Line 1: '0xZZZ' is outside 0x000 to 0x7FF. Nothing was imported."},
        {0, true, "0x900;original\n", "Line 1: '0x900' is outside 0x000 to 0x7FF. Nothing was imported."},
        {1, false, "original;modified;description\n1;2;a\n3;0x20000000;b\n",
         "Line 3: '0x20000000' is outside 0x00000000 to 0x1FFFFFFF. Nothing was imported."},
        {0, true, "original;modified\n1;2;3;4\n",
         "Line 2: 4 fields, where a row has original, modified and description. Nothing was imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        Fixture f(c.networkType, c.positive);
        WriteCobIdFile(f.file(), {{"5", "", "kept"}}, {});
        f.form.FormShow();
        try {
            f.form.ImportCsv(0, c.csv);
            ADD_FAILURE() << "imported";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
        EXPECT_EQ(f.form.Grid(0)[0], (CobIdPair{"5", "", "kept"}));
    }
    Fixture f(1);
    f.form.FormShow();
    std::string tooMany;
    for (int i = 0; i < 2001; ++i)
        tooMany += std::to_string(i) + "\n";
    EXPECT_THROW(f.form.ImportCsv(0, tooMany), AppError);
}

// The README's header, the lines of "inspect --csv" and the semicolons of a spreadsheet all read.
TEST(CobIdForm, ACsvHeaderIsKnownByWhatItSaysAndTheSeparatorByTheFile) {
    // Each case imports one text into a table that held a row of its own. The import returns no
    // warnings because Modified is editable. The rows must land from row 0, and the row after them
    // must be empty.
    struct Case {
        std::string csv;
        std::vector<CobIdPair> rows;
    } const cases[] = {
        {"original,modified,description\n0x100,0x101,motor\n", {{"0x100", "0x101", "motor"}}},
        {"original,replacement\r\n0x181,0x1A1\r\n0x182,0x182\r\n",
         {{"0x181", "0x1A1", ""}, {"0x182", "0x182", ""}}},
        {"Original CobID,Modify CobID,Description\n,,note\n", {{"", "", "note"}}},
        {"Orig_CobID;Mod_CobID;Desc\n0x100;;a, b\n", {{"0x100", "", "a, b"}}},
        {"\xEF\xBB\xBF\"COB-ID\";\"New COB-ID\";\"Comment\"\r\n256;257;\"x;y\"\r\n", {{"256", "257", "x;y"}}},
        {"0x100;0x101;a,b\n7;;\n", {{"0x100", "0x101", "a,b"}, {"7", "", ""}}},
        {"0x100\n0x101,0x102,\"c,d\"\n", {{"0x100", "", ""}, {"0x101", "0x102", "c,d"}}},
    };
    // Headers are recognised by words such as original, replacement or Orig_CobID, in either
    // separator. A first line of COB-IDs is data, and a short line is padded with empty fields, as
    // "0x100" alone gives {"0x100", "", ""}.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        Fixture f(0);
        WriteCobIdFile(f.file(), {{"5", "", "replaced"}}, {});
        f.form.FormShow();
        EXPECT_EQ(f.form.ImportCsv(0, c.csv), std::vector<std::string>{});
        for (std::size_t r = 0; r < c.rows.size(); ++r)
            EXPECT_EQ(f.form.Grid(0)[r], c.rows[r]) << "row " << r;
        EXPECT_EQ(f.form.Grid(0)[c.rows.size()], CobIdPair{});
    }
}

// Without the positive-implementation flag the editor keeps and saves the modified COB-IDs of its file,
// so an import takes them too, and says so.
TEST(CobIdForm, ReadOnlyModifiedCobIdsAreImportedAsTheFileHoldsThemWithAWarning) {
    struct Case {
        std::string csv;
        std::vector<std::string> warnings;
    } const cases[] = {
        {"1,2\n",
         {"Line 1 sets Modify CobID while Positive Implementation is off: imported as the file holds it, "
          "shown "
          "read-only in the editor and used by the device image."}},
        {"original;modified\n1;\n2;0x7FF\n3;\n4;4\n",
         {"Lines 3 and 5 set Modify CobID while Positive Implementation is off: imported as the file holds "
          "it, shown read-only in the editor and used by the device image."}},
        {"1,,a\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        Fixture f(0, false);
        f.form.FormShow();
        EXPECT_EQ(f.form.ImportCsv(1, c.csv), c.warnings);
        // The same CSV parser and separator check give the expected values, so each shown row's
        // modified text must equal the record's second field, or be empty when there is none.
        const std::vector<grid::CsvRecord> records = grid::ParseCsv(c.csv, grid::CsvSeparator(c.csv));
        const DirectionTable shown = f.form.Grid(1);
        std::size_t r = 0;
        for (const grid::CsvRecord& record : records) {
            if (record.fields[0] == "original") continue;
            EXPECT_EQ(shown[r].modified, record.fields.size() > 1 ? record.fields[1] : "");
            ++r;
        }
        // The imported modified values must not make the check fail, even though the user could
        // not type them.
        EXPECT_FALSE(f.form.ValidateTables());
    }

    // Through the chosen file, the warning is the window's message, after the rows are in.
    Fixture f(1, false);
    f.form.FormShow();
    test::WriteText(f.dir / "in.csv", "1;2;x\n");
    f.chooser.fileAnswer = f.dir / "in.csv";
    f.form.currentTab = 0;
    EXPECT_TRUE(f.form.ImportCsvFile());
    EXPECT_EQ(f.form.Grid(0)[0], (CobIdPair{"1", "2", "x"}));
    EXPECT_TRUE(f.prompter.errors.empty());
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    EXPECT_EQ(f.prompter.messages[0].rfind("Line 1 sets Modify CobID", 0), 0u) << f.prompter.messages[0];
}

// What the editor exports it imports back unchanged, into either table, under either network and
// whether or not the modified COB-IDs may be edited.
TEST(CobIdForm, ExportThenImportGivesTheSameFile) {
    // Covers both network types, both flag values and both tables. Each round goes file, export,
    // reload, import and save, and must end with the same file bytes and the same export.
    for (int type : {0, 1}) {
        for (bool positive : {false, true}) {
            for (std::size_t t : {0u, 1u}) {
                SCOPED_TRACE(testing::Message()
                             << "type " << type << " positive " << positive << " table " << t);
                Fixture f(type, positive);
                const std::size_t rows = type == 0 ? 2048 : 2000;
                DirectionTable tables[2] = {Rows(rows), Rows(rows)};
                DirectionTable& table = tables[t];
                table[0] = {"0x100", "0x200", "Température, \"avant\"; après"};
                table[1] = {"", "0x7", "modified without original"};
                table[2] = {"7", "", "two\nlines"};
                table[3] = {"", "", "note only"};
                table[4] = {"$10", "16", ""};
                // Every row filled, the last one included.
                for (std::size_t r = 5; r < rows; ++r)
                    table[r] = {std::to_string(r), r % 3 ? "" : std::to_string(rows - r),
                                "d" + std::to_string(r)};
                // The other table holds one row of its own, so the identical file also shows the
                // import did not touch it.
                tables[1 - t][0] = {"1", "2", "the other table"};
                WriteCobIdFile(f.file(), tables[0], tables[1]);
                const std::string before = test::ReadText(f.file());
                f.form.FormShow();
                const std::string csv = f.form.ExportCsv(t);

                // Showing the form again reloads the file, so the import works on a grid that was
                // just read from disk.
                f.form.FormShow();
                const std::vector<std::string> warnings = f.form.ImportCsv(t, csv);
                // The filled table has modified values, so an import warns exactly when the flag
                // is off.
                EXPECT_EQ(warnings.empty(), positive);
                ASSERT_TRUE(f.form.Ok().accepted);
                EXPECT_EQ(test::ReadText(f.file()), before);
                EXPECT_EQ(f.form.ExportCsv(t), csv);
            }
        }
    }
}

// The fill's four texts are the first and last COB-ID, the first replacement and the description,
// and each row gets the next value in its input's base. "$200" continues as "0x200", "0x201" and
// so on. A refusal is returned as text and leaves every row unchanged. Its row numbers are
// zero-based, and it fires even on a row that holds only a description.
TEST(CobIdForm, FillRangeWritesConsecutiveRowsOrRefusesWithoutChangingAnything) {
    struct Case {
        const char* name;
        bool positive;
        std::size_t row;
        CobIdForm::FillSpec fill;
        std::optional<std::string> refusal;
        std::vector<CobIdPair> expected; // from the row on
    } const cases[] = {
        {"hexadecimal with replacements",
         true,
         10,
         {"0x100", "0x102", "$200", "motor"},
         std::nullopt,
         {{"0x100", "0x200", "motor"}, {"0x101", "0x201", "motor"}, {"0x102", "0x202", "motor"}}},
        {"decimal, unchanged, up to the last row",
         false,
         2046,
         {"2046", "2047", "", ""},
         std::nullopt,
         {{"2046", "", ""}, {"2047", "", ""}}},
        {"past the last row",
         true,
         2047,
         {"1", "2", "", ""},
         "The 2 CobIDs do not fit from row 2047: the last row is 2047.",
         {{}}},
        {"over a filled row",
         true,
         3,
         {"1", "3", "", ""},
         "Row 5 holds a CobID already; nothing was filled.",
         {{}, {}, {"", "", "filled"}}},
        {"downwards", true, 0, {"9", "8", "", ""}, "The range must run upwards: '8' is below '9'.", {{}}},
        {"beyond the network",
         true,
         0,
         {"0x7FF", "0x800", "", ""},
         "'0x800' is no CobID: it must be 0x000 to 0x7FF.",
         {{}}},
        {"replacements beyond the network",
         true,
         0,
         {"1", "2", "0x7FF", ""},
         "The replacements from '0x7FF' must stay within 0x000 to 0x7FF.",
         {{}}},
        {"replacements without positive implementation",
         false,
         0,
         {"1", "2", "5", ""},
         "Modify CobID can be set only with Positive Implementation.",
         {{}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(0, c.positive);
        f.form.FormShow();
        // Column 3 is Description, so row 5 holds text but no COB-ID before each fill, which the
        // "over a filled row" case runs into.
        f.form.table(0).Put(5, 3, "filled");
        EXPECT_EQ(f.form.FillRange(0, c.row, c.fill), c.refusal);
        // The expected rows start at the fill's row, so {{}} only checks that row stayed empty
        // after a refusal.
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(f.form.Grid(0)[c.row + i], c.expected[i]) << i;
    }
}

} // namespace
} // namespace zantor
