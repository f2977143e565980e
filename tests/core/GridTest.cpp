/*
 * Tests for the grid modules. They cover CSV text written with a comma after every field, CSV
 * parsing with separator detection, and tab-separated clipboard text that reads back as copied.
 * Table is checked for its per-column checks, its editable cells and how a paste grows it.
 * TableEdit is checked for exact undo and redo, and ReadRows and RowWriter map XML row elements to
 * and from the columns of a Schema. Most tests share ThreeColumns; a Table adds the number column
 * 0 before it, so schema column i is table column i + 1.
 */
#include "grid/Csv.h"
#include "grid/TabText.h"
#include "grid/Table.h"
#include "grid/TableEdit.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "xmlfile/XmlFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <tuple>

namespace zantor::grid {
namespace {

// Column B is the only optional one. With the number column, a Table of this schema has four
// columns.
Schema ThreeColumns() {
    Schema schema;
    schema.numberTitle = "N";
    schema.columns = {{.title = "A", .attribute = "a"},
                      {.title = "B", .attribute = "b", .required = false},
                      {.title = "C", .attribute = "c"}};
    return schema;
}

// Even the last field gets a trailing comma, so {"1","2"} becomes "1,2,\r\n". An empty line list
// writes nothing, while one line with no fields still writes its CRLF.
TEST(GridCsv, EveryFieldIsFollowedByACommaAndEveryLineByCrLf) {
    struct Case {
        const char* name;
        CsvLines lines;
        const char* text;
    } const cases[] = {
        {"plain", {{"0", "Index", ""}, {"16", "0x2000", "x"}}, "0,Index,,\r\n16,0x2000,x,\r\n"},
        {"no fields", {{}}, "\r\n"},
        {"nothing", {}, ""},
        {"a comma stays inside its field", {{"a,b", "c"}}, "\"a,b\",c,\r\n"},
        {"quotes and line breaks", {{"say \"hi\"", "two\nlines"}}, "\"say \"\"hi\"\"\",\"two\nlines\",\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CsvText(c.lines), c.text);
    }
}

TEST(GridCsv, WritesTheFileWholeAndReportsAFolderThatIsMissing) {
    test::TempDir dir;
    WriteCsvFile(dir / "sdo.csv", {{"1", "2"}});
    EXPECT_EQ(test::ReadText(dir / "sdo.csv"), "1,2,\r\n");
    // The folder is not created, so writing into a missing one throws AppError.
    EXPECT_THROW(WriteCsvFile(dir / "missing" / "sdo.csv", {{"1"}}), AppError);
}

TEST(GridCsv, SpreadsheetTextReadsBackFieldForField) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<CsvRecord> records;
    } const cases[] = {
        {"plain, LF and CR LF", "a,b\r\nc\n", {{1, {"a", "b"}}, {2, {"c"}}}},
        {"byte-order mark, empty fields", "\xEF\xBB\xBF,x,\n", {{1, {"", "x", ""}}}},
        {"empty lines are no records", "\n\na\n\n", {{3, {"a"}}}},
        {"quotes, commas and a line break inside a field",
         "\"say \"\"hi\"\", you\",\"two\nlines\"\nnext",
         {{1, {"say \"hi\", you", "two\nlines"}}, {3, {"next"}}}},
        {"a quote inside an unquoted field stays", "5\"x,y", {{1, {"5\"x", "y"}}}},
        {"last line without an end", "Motor, links", {{1, {"Motor", " links"}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<CsvRecord> records = ParseCsv(c.text);
        ASSERT_EQ(records.size(), c.records.size());
        for (std::size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].line, c.records[i].line);
            EXPECT_EQ(records[i].fields, c.records[i].fields);
        }
    }
    // SpreadsheetCsvText output parses back to exactly these fields, without an empty field after
    // the last, including a comma, quotes, a line break and non-ASCII text.
    const CsvLines lines = {{"Original CobID", "Modify CobID", "Description"},
                            {"0x100", "", "Température, \"avant\""},
                            {"", "", "two\nlines"}};
    const std::vector<CsvRecord> back = ParseCsv(SpreadsheetCsvText(lines));
    ASSERT_EQ(back.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i)
        EXPECT_EQ(back[i].fields, lines[i]);
    try {
        ParseCsv("a\n\"open,\nb");
        FAIL() << "no error";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(), "Line 2: a quoted field is not closed");
    }
}

// A spreadsheet in a locale whose decimal mark is the comma separates fields with semicolons.
TEST(GridCsv, TheSeparatorIsTheFirstCommaOrSemicolonOutsideQuotes) {
    // Detection reads past the first line: "0x100\n0x101;..." yields ';' from the second line.
    // With no separator at all, e.g. "" or "0x100\n", it falls back to ','. Commas inside quotes,
    // including doubled quotes, are skipped.
    struct Case {
        const char* text;
        char separator;
        std::vector<std::string> firstFields;
    } const cases[] = {
        {"1;2;a, b\r\n", ';', {"1", "2", "a, b"}},
        {"1,2,a; b\n", ',', {"1", "2", "a; b"}},
        {"\"x,y\";2\n", ';', {"x,y", "2"}},
        {"\"say \"\"a,b\"\"\";c\n", ';', {"say \"a,b\"", "c"}},
        {"\xEF\xBB\xBF\"a,b\";c\n", ';', {"a,b", "c"}},
        {"0x100\n0x101;0x102;d,e\n", ';', {"0x100"}},
        {"0x100\n", ',', {"0x100"}},
        {"", ',', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CsvSeparator(c.text), c.separator);
        const std::vector<CsvRecord> records = ParseCsv(c.text, c.separator);
        EXPECT_EQ(records.empty() ? std::vector<std::string>{} : records.front().fields, c.firstFields);
    }
}

// A final line end adds no row, but an empty line between others is a row of one empty field. A
// trailing tab adds an empty field, and an unclosed quote runs to the end of the text.
TEST(GridTabText, ParsesSpreadsheetClipboardText) {
    using Rows = std::vector<std::vector<std::string>>;
    struct Case {
        const char* text;
        Rows rows;
    } const cases[] = {
        {"", {}},
        {"a\tb", {{"a", "b"}}},
        {"a\tb\r\nc\td\r\n", {{"a", "b"}, {"c", "d"}}},
        {"a\n\nb\n", {{"a"}, {""}, {"b"}}},
        {"\"x\ty\"\t\"say \"\"hi\"\"\"", {{"x\ty", "say \"hi\""}}},
        {"\"two\nlines\"\tz", {{"two\nlines", "z"}}},
        {"\"unclosed", {{"unclosed"}}},
        {"a\t", {{"a", ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseTabText(c.text), c.rows);
        // What is copied reads back as it was.
        std::string copied;
        for (const auto& row : c.rows) {
            for (std::size_t i = 0; i < row.size(); ++i) {
                if (i) copied += '\t';
                AppendTabField(copied, row[i]);
            }
            copied += '\n';
        }
        EXPECT_EQ(ParseTabText(copied), c.rows);
    }
}

TEST(GridTable, ChecksRunRowByRowAndStopAtTheFirstRefusal) {
    Schema schema = ThreeColumns();
    // The check refuses only the one exact text, and its message carries the row so the test can
    // see which row was checked.
    auto refuse = [](const char* bad) {
        return [bad](std::size_t row, const std::string& text) -> std::optional<std::string> {
            if (text != bad) return std::nullopt;
            return "row " + std::to_string(row) + " " + bad;
        };
    };
    schema.columns[0].check = refuse("x");
    schema.columns[2].check = refuse("y");
    Table table(schema);
    table.Reset(5);
    EXPECT_FALSE(table.FirstError());
    // Cells are written with Put, so the order of writing is not the order of checking. Column 2,
    // schema column B, has no check.
    table.Put(3, 1, "x");
    table.Put(2, 3, "y");
    table.Put(2, 2, "x"); // column without a check
    // Row 2 comes before row 3, so the error at (2,3) is reported before the one at (3,1): rows
    // are scanned first, then columns.
    auto error = table.FirstError();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->row, 2u);
    EXPECT_EQ(error->column, 3u);
    EXPECT_EQ(error->message, "row 2 y");
}

TEST(GridTable, CellsAndEditableColumns) {
    Table table(ThreeColumns());
    table.Reset(3);
    // The number column shows the 0-based row index as text, so row 2 reads "2".
    EXPECT_EQ(table.ColumnCount(), 4u);
    EXPECT_EQ(table.Cell(2, 0), "2");
    // Row 3 is past the three rows: Cell gives "" and SetCell refuses.
    EXPECT_EQ(table.Cell(3, 1), "");
    EXPECT_TRUE(table.SetCell(1, 2, "b"));
    EXPECT_FALSE(table.SetCell(1, 0, "n")) << "the number column is never editable";
    EXPECT_FALSE(table.SetCell(3, 1, "beyond"));
    table.SetEditable(2, false);
    EXPECT_FALSE(table.SetCell(1, 2, "c"));
    EXPECT_TRUE(table.Put(1, 2, "c")) << "commands and loading set read-only cells";
    EXPECT_EQ(table.Cell(1, 2), "c");
    table.Put(1, 1, "a cell set from its own text");
    // The new value is a view into the cell's own text with its first two characters ("a ")
    // dropped. Put must copy it before replacing the cell. Row(1)[0] is table column 1, so Row
    // leaves out the number column.
    table.Put(1, 1, std::string_view(table.Row(1)[0]).substr(2));
    EXPECT_EQ(table.Cell(1, 1), "cell set from its own text");
    EXPECT_FALSE(table.RowIsEmpty(1));
    // ClearAll empties cells but keeps the row count.
    table.ClearAll();
    EXPECT_TRUE(table.RowIsEmpty(1));
    EXPECT_EQ(table.RowCount(), 3u);
}

// Tab text of n lines, line i holding "r<i>" in its first field and "x" in its second.
std::string Lines(std::size_t n) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i)
        text += "r" + std::to_string(i) + "\tx\n";
    return text;
}

// Worked example: 12 lines pasted at row 0 into 10 rows leaves 0 + 12 - 10 = 2 beyond the end. A
// fixed table keeps 10 rows and covers rows 0..9, while a growing one ends with 12 rows and covers
// 0..11. Each line has two fields, so columns 1..2 are covered. A paste at column 0 starts at
// column 1. A start past the last row or column takes nothing, even in a growing table.
TEST(GridTable, APasteBelowTheLastRowGrowsATableThatGrowsOnPasteAndIsCountedInAFixedOne) {
    struct Case {
        const char* name;
        bool grows;
        std::size_t row;
        std::size_t column;
        std::size_t lines;
        std::size_t beyond;    // what PasteRowsBeyondEnd says before the paste
        std::size_t rowsAfter; // the table's rows after it
        std::optional<CellRange> covered;
    } const cases[] = {
        {"12 lines into 10 fixed rows", false, 0, 1, 12, 2, 10, CellRange{0, 1, 9, 2}},
        {"12 lines into 10 rows that grow", true, 0, 1, 12, 2, 12, CellRange{0, 1, 11, 2}},
        {"from the last row", true, 9, 1, 3, 2, 12, CellRange{9, 1, 11, 2}},
        {"onto the number column", false, 8, 0, 5, 3, 10, CellRange{8, 1, 9, 2}},
        {"that fits", true, 2, 1, 8, 0, 10, CellRange{2, 1, 9, 2}},
        {"beyond the last column takes nothing", true, 5, 4, 12, 0, 10, std::nullopt},
        {"below the last row takes nothing", true, 10, 1, 3, 0, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(ThreeColumns());
        table.SetGrowsOnPaste(c.grows);
        // The setting is the table's, not its rows': a reset keeps it.
        table.Reset(10);
        const std::string text = Lines(c.lines);
        EXPECT_EQ(table.PasteRowsBeyondEnd(c.row, c.column, text), c.beyond);
        const std::optional<CellRange> covered = table.PasteAt(c.row, c.column, text);
        EXPECT_EQ(table.RowCount(), c.rowsAfter);
        ASSERT_EQ(covered.has_value(), c.covered.has_value());
        if (!covered) continue;
        EXPECT_EQ(std::tie(covered->top, covered->left, covered->bottom, covered->right),
                  std::tie(c.covered->top, c.covered->left, c.covered->bottom, c.covered->right));
        // Every line that found a row is in it, in order; the last one too where the table grew.
        for (std::size_t r = covered->top; r <= covered->bottom; ++r)
            EXPECT_EQ(table.Cell(r, 1), "r" + std::to_string(r - c.row));
        // The case with no covered range has already continued, so every growing case here must
        // have placed its last line at row + lines - 1.
        if (c.grows) {
            EXPECT_EQ(table.Cell(c.row + c.lines - 1, 1), "r" + std::to_string(c.lines - 1));
        }
    }
}

// Each edit taken back gives the exact table before it, and made again the exact table after it,
// rows a paste added included; an edit that changed nothing is no edit.
TEST(GridTableEdit, UndoAndRedoGiveBackTheExactTable) {
    struct Case {
        const char* name;
        CellRange range;
        std::function<void(Table&)> edit;
        bool changes;
    };
    const Case cases[] = {
        {"one cell", {1, 2, 1, 2}, [](Table& t) { t.SetCell(1, 2, "x"); }, true},
        {"paste adding rows",
         {1, 1, 2, 3},
         [](Table& t) {
             // The paste's four lines reach row 4, past the rows 1..2 in the edit's range. Undo
             // must still restore the exact earlier table, rows included.
             t.Grow(5);
             t.PasteAt(1, 1, "p\tq\tr\ns\tt\tu\nv\tw\tz\ny\t\t\n");
         },
         true},
        {"clear",
         {0, 0, 2, 3},
         [](Table& t) {
             t.ClearRange({0, 0, 2, 3});
         },
         true},
        {"the same text again", {0, 1, 0, 1}, [](Table& t) { t.SetCell(0, 1, "a0"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table table(ThreeColumns());
        table.Reset(3);
        // Cell (r, col) is the column's letter followed by r, e.g. (2,3) holds "c2".
        for (std::size_t r = 0; r < 3; ++r)
            for (std::size_t col = 1; col <= 3; ++col)
                table.Put(r, col, std::string(1, char('a' + col - 1)) + std::to_string(r));
        const Table::Contents before = table.GetContents();
        TableEdit edit(table, c.range);
        c.edit(table);
        // Finish is called after the edit, against the contents the TableEdit saw when it was
        // constructed.
        EXPECT_EQ(edit.Finish(table), c.changes);
        const Table::Contents after = table.GetContents();
        edit.Undo(table);
        EXPECT_EQ(table.GetContents(), before);
        edit.Redo(table);
        EXPECT_EQ(table.GetContents(), after);
    }
}

TEST(GridTable, TheLeftOutMessageCountsTheRowsAndNamesTheLastOne) {
    // The last row is named 0-based, one less than the row count (2048 gives 2047). A single row
    // gets the singular wording.
    EXPECT_EQ(PasteLeftOutMessage(1, 2048),
              "1 pasted row was left out: the grid has no rows below row 2047.");
    EXPECT_EQ(PasteLeftOutMessage(12, 10), "12 pasted rows were left out: the grid has no rows below row 9.");
}

// A copy of a RowRecord's fields with ==, so the rows a read produced can be compared whole.
struct Taken {
    std::size_t position;
    std::vector<std::string> values;
    std::size_t read;
    bool operator==(const Taken&) const = default;
};

// Attributes are matched by whole name in any order, and the element's name is ignored. A missing
// optional attribute reads as "". When a row stops the read, the callback has still been given it
// with the values read before the stop. "read" counts those values, and later rows are not
// visited.
TEST(GridXmlRows, ReadsRowsThroughTheSchemaAndSaysWhereItStopped) {
    struct Case {
        const char* name;
        const char* xml;
        std::vector<Taken> taken;
        std::optional<std::size_t> stopAt;
        const char* reason;
    } const cases[] = {
        {"rows by position, any element name, optional attribute missing",
         "<t><row a='1' b='2' c='3'/><x c='6' a='4'/></t>",
         {{0, {"1", "2", "3"}, 3}, {1, {"4", "", "6"}, 3}},
         std::nullopt,
         ""},
        {"only a whole name matches a column, not one a column's name begins or ends",
         "<t><row ab='x' a='1' ca='y' c='3' bc='z'/></t>",
         {{0, {"1", "", "3"}, 3}},
         std::nullopt,
         ""},
        {"a required attribute missing keeps what was read before it",
         "<t><row a='1' c='3'/><row a='7' b='8'/><row a='9' c='9'/></t>",
         {{0, {"1", "", "3"}, 3}, {1, {"7", "8", ""}, 2}},
         1,
         "the attribute \"c\" is missing"},
        {"a comment is not a row",
         "<t><row a='1' c='3'/><!-- no --></t>",
         {{0, {"1", "", "3"}, 3}, {1, {"", "", ""}, 0}},
         1,
         "it is not an element"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const xml::Document doc = xml::Document::Parse(c.xml);
        std::vector<Taken> taken;
        auto stop = ReadRows(doc.Root(), ThreeColumns(), [&](const RowRecord& row) {
            taken.push_back(
                {row.position, std::vector<std::string>(row.values.begin(), row.values.end()), row.read});
            return true;
        });
        EXPECT_EQ(taken, c.taken);
        ASSERT_EQ(stop.has_value(), c.stopAt.has_value());
        if (stop) {
            EXPECT_EQ(stop->position, *c.stopAt);
            EXPECT_EQ(stop->reason, c.reason);
            // DescribeStop numbers rows from 1, so position 1 becomes "Row 2".
            EXPECT_EQ(DescribeStop(*stop, "t"),
                      "Row " + std::to_string(*c.stopAt + 1) + " of t: " + c.reason);
        }
    }
}

TEST(GridXmlRows, TheCallerEndsTheReadOrRefusesARow) {
    const xml::Document doc =
        xml::Document::Parse("<t><row a='1' c='3'/><row a='bad' c='3'/><row a='3'/></t>");
    std::size_t seen = 0;
    // Returning false after the second row ends the read with no stop, although that row holds the
    // bad value.
    auto stop = ReadRows(doc.Root(), ThreeColumns(), [&](const RowRecord&) { return ++seen < 2; });
    EXPECT_FALSE(stop) << "ending the read is no failure, not even at a broken row";
    EXPECT_EQ(seen, 2u);

    // An AppError thrown by the callback becomes a stop at that row, with the message as its
    // reason.
    stop = ReadRows(doc.Root(), ThreeColumns(), [&](const RowRecord& row) {
        if (row.values[0] == "bad") throw AppError("'bad' is not a valid integer value");
        return true;
    });
    ASSERT_TRUE(stop);
    EXPECT_EQ(stop->position, 1u);
    EXPECT_EQ(stop->reason, "'bad' is not a valid integer value");
}

TEST(GridXmlRows, WritesRowsWithTheAttributesInColumnOrder) {
    Schema schema = ThreeColumns();
    // This column has no attribute: its value is not written, though it counts in the values.
    schema.columns.push_back({.title = "shown only"});
    const xml::Name t("t", xml::Name::Kind::Element);
    xml::Writer writer;
    writer.Start(t);
    const std::vector<std::string> values = {"1", "", "<3>", "not stored"};
    // '<' in a value is escaped while '>' is left as it is.
    RowWriter(schema).Write(writer, values);
    // A row with fewer values than attributed columns writes the missing ones as empty attributes.
    RowWriter(schema).Write(writer, std::vector<std::string>{"short"});
    writer.End();
    EXPECT_EQ(writer.Take(), "<t><row a=\"1\" b=\"\" c=\"&lt;3>\"/><row a=\"short\" b=\"\" c=\"\"/></t>");
}

} // namespace
} // namespace zantor::grid
