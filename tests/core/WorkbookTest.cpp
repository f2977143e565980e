/*
 * Tests the workbook reader against fixture files and against small .xlsx, .ods and .csv files the
 * tests build on the fly with WriteZip or WriteText. A file goes through OpenWorkbook and
 * ReadSheet, or through ReadWorksheet, and Show flattens the result to text so each case can hold
 * its whole expected sheet on one line. Failures must be AppError messages that begin "Cannot read
 * the workbook <path>: " and carry a reason. The last test truncates and overwrites bytes of each
 * fixture and accepts either a sheet or an AppError.
 */
#include "workbook/Workbook.h"
#include "TestSupport.h"
#include "WorkbookSupport.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <random>

namespace fs = std::filesystem;
using namespace zantor::workbook;
using zantor::AppError;
using zantor::test::ReadText;
using zantor::test::TempDir;
using zantor::test::WriteText;

namespace {

// The same fixture folder as the cell text tests, under the directory the build passes in as
// ZANTOR_FIXTURES.
const fs::path kFixtures = fs::path(ZANTOR_FIXTURES) / "workbook";
// Short name for an empty cell in the expected records.
constexpr std::nullopt_t Null = std::nullopt;

using Parts = zantor::test::ZipParts;
using zantor::test::WriteZip;

// The least .xlsx the reader takes: one sheet "S" behind the given relationship target.
Parts Xlsx(const std::string& sheetData, const std::string& target = "worksheets/sheet1.xml",
           const std::string& sharedStrings = "") {
    // Wraps the rows in worksheet and sheetData elements and hands them, with the sheet name "S",
    // the relationship target and any shared-string items, to XlsxParts, which builds the rest of
    // the package.
    return zantor::test::XlsxParts("S", "<worksheet><sheetData>" + sheetData + "</sheetData></worksheet>",
                                   target, sharedStrings);
}

// An .ods with one table "S" holding the given rows.
Parts Ods(const std::string& rows) {
    // Only a mimetype entry and a content.xml that declares the office, table and text namespaces
    // the reader looks for; the rows go straight into a table named "S".
    return {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
            {"content.xml",
             "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
             "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
             "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
             "<table:table table:name=\"S\">" +
                 rows + "</table:table></office:spreadsheet></office:body></office:document-content>"}};
}

// "W wide: names", then "row: cells" per record; an empty cell shows as "~".
std::string Show(const Worksheet& sheet) {
    // Joins cells with "|" and shows an absent cell as "~", so an empty text and a missing cell
    // stay apart: {"a", nullopt, ""} gives "a|~|".
    auto join = [](const auto& cells) {
        std::string text;
        for (std::size_t i = 0; i < cells.size(); ++i)
            text += (i ? "|" : "") + std::string(cells[i] ? *cells[i] : "~");
        return text;
    };
    // Column names are plain strings, so they are copied into optionals to reuse join; a name
    // never shows as "~".
    std::vector<std::optional<std::string>> names(sheet.columnNames.begin(), sheet.columnNames.end());
    std::string text = std::to_string(sheet.ColumnCount()) + " wide: " + join(names) + "\n";
    for (const Record& record : sheet.records) {
        text += std::to_string(record.sheetRow) + ": " + join(record.cells) + "\n";
        // Each record must report the sheet's full width even when its cells vector stops early.
        EXPECT_EQ(record.columnCount, sheet.ColumnCount()) << "row " << record.sheetRow;
    }
    return text;
}

// The error of reading sheet "S", or "" when it reads.
std::string ErrorOf(const fs::path& file) {
    // Only AppError is caught, so any other exception escapes and fails the calling test.
    try {
        OpenWorkbook(file)->ReadSheet("S");
    } catch (const AppError& e) {
        return e.what();
    }
    return "";
}

Record Row(std::size_t sheetRow, std::vector<std::optional<std::string>> cells) {
    return Record{sheetRow, 8, std::move(cells)};
}

// The "SDO" sheet of the fixtures, as written by make_workbooks.py.
Worksheet ExpectedSdo(const char* isTrue, const char* isFalse) {
    // Rows 2 to 6 of the fixture sheet. Row 4 is an empty record kept because rows follow it; Null
    // marks a cell left empty; "  2" keeps its leading spaces; and "1.5", "0.1" and "4294967296"
    // stay as written text rather than being turned into integers.
    return Worksheet{"SDO",
                     {"conf", "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB", "mnemonico"},
                     {
                         Row(2, {"0", "0x2000", "0", "5", "8192", "1", "4", "motor speed"}),
                         Row(3, {"17", "$2001", Null, "5", "8193", "-3", "  2", isTrue}),
                         Row(4, {}),
                         Row(5, {"16", "0x2002", "1.5", "0.1", "4294967296", Null, isFalse, "two\nlines"}),
                         Row(6, {Null, Null, Null, Null, Null, Null, Null, "a  b"}),
                     }};
}

// A fixture file and the texts its true and false cells must read as.
struct FixtureCase {
    const char* file;
    const char* isTrue;
    const char* isFalse;
};

// A boolean reads alike in every format (the .xls reader once gave "1" and "0").
const FixtureCase kFixtureCases[] = {
    {"sdo.xls", "True", "False"},
    {"sdo_openpyxl.xlsx", "True", "False"},
    {"sdo_office.xlsx", "True", "False"},
    {"sdo.ods", "True", "False"},
};

// Sheet names must come back in the order they have in the workbook, "Sdo2" before "SDO".
TEST(Workbook, EveryFormatReadsTheSameSheet) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.file);
        const std::unique_ptr<WorkbookReader> reader = OpenWorkbook(kFixtures / c.file);
        EXPECT_EQ(reader->SheetNames(), (std::vector<std::string>{"Sdo2", "SDO"}));
        const Worksheet sheet = reader->ReadSheet("SDO");
        EXPECT_EQ(sheet, ExpectedSdo(c.isTrue, c.isFalse)) << Show(sheet);
    }
}

// The match ignores case but nothing else: a suffix, a trailing space or a shorter name is no
// match. With both "SDO" and "sdo" present the first in sheet order wins, and an empty list gives
// none.
TEST(Workbook, FindsTheTablesSheetRegardlessOfCaseOnly) {
    struct Case {
        std::vector<std::string> sheets;
        const char* table;
        std::optional<std::string> found;
    };
    const Case cases[] = {
        {{"Sdo2", "SDO"}, "sdo", "SDO"},
        {{"Sdo"}, "sdo", "Sdo"},
        {{"sdo"}, "sdo", "sdo"},
        {{"SDO", "sdo"}, "sdo", "SDO"},
        {{"Sheet1", "RPDODEF"}, "rpdodef", "RPDODEF"},
        {{"sdo2", "sdo_old", "xsdo", "sd", "sdo ", "sdo$"}, "sdo", Null},
        {{}, "sdo", Null},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindSheetName(c.sheets, c.table), c.found) << c.table << " among " << c.sheets.size();
}

// "sdo2" finds the sheet "Sdo2", which holds one column named "other" and one record "1" in sheet
// row 2; a table with no sheet of its name gives nullopt rather than an error.
TEST(Workbook, ReadWorksheetTakesTheSheetOfTheTableOrNone) {
    for (const FixtureCase& c : kFixtureCases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(ReadWorksheet(kFixtures / c.file, "sdo"), ExpectedSdo(c.isTrue, c.isFalse));
        const std::optional<Worksheet> other = ReadWorksheet(kFixtures / c.file, "sdo2");
        ASSERT_TRUE(other);
        EXPECT_EQ(Show(*other), "1 wide: other\n2: 1\n");
        EXPECT_EQ(ReadWorksheet(kFixtures / c.file, "rpdodef"), std::nullopt);
    }
    EXPECT_EQ(ReadWorksheet(kFixtures / "no_sdo_sheet.xls", "sdo"), std::nullopt);
}

// A table's export read back without a spreadsheet program: one sheet of the table's name, a row per
// line as a spreadsheet opens it, so that a message names the row the user sees.
TEST(Workbook, ACsvFileIsOneSheetOfTheTablesName) {
    // The empty field after a line's last comma is not counted, the sheet is as wide as its widest
    // line, header names are padded with "" to that width, an empty field inside a line is an
    // empty cell, and spaces around a field are kept. In the second case a quoted CR LF stays
    // inside the field and starts no row, so the empty line becomes sheet row 3.
    struct Case {
        const char* name;
        std::string text;
        std::string shown; // Show() of the sheet, or the error's text after the file's name
    } const cases[] = {
        {"the export: every field followed by a comma, CR LF", "0,Index,mnemonico,\r\n17,0x2000,\"a,b\",\r\n",
         "3 wide: 0|Index|mnemonico\n2: 17|0x2000|a,b\n"},
        {"a quoted line break starts no row; an empty line is an empty row",
         "0,\"two\r\nlines\",\r\n1,x,\r\n\r\n2,,y,\r\n", "3 wide: 0|two\r\nlines|\n2: 1|x\n3: \n4: 2|~|y\n"},
        {"quotes, a byte-order mark and LF line ends", "\xEF\xBB\xBF\"say \"\"on\"\"\",,\n , 5\n",
         "2 wide: say \"on\"|\n2:  | 5\n"},
        {"an empty file", "", "0 wide: \n"},
        {"a quoted field not closed", "a\r\n\"b,\r\nc\r\n", ": Line 2: a quoted field is not closed"},
    };
    // All cases write the same path, each replacing the one before.
    TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The upper-case extension still makes the file comma-separated text.
        const fs::path file = dir / "emcydef.CSV";
        WriteText(file, c.text);
        try {
            const std::optional<Worksheet> sheet = ReadWorksheet(file, "emcydef");
            ASSERT_TRUE(sheet);
            EXPECT_EQ(sheet->name, "emcydef");
            EXPECT_EQ(Show(*sheet), c.shown);
        } catch (const AppError& e) {
            EXPECT_EQ(e.what(), "Cannot read the workbook " + file.string() + c.shown);
        }
    }
    // Only the name makes a file comma-separated text.
    EXPECT_THROW(ReadWorksheet(kFixtures / "not_a_workbook.xls", "sdo"), AppError);
}

TEST(Workbook, RecordCellsByColumnFromOne) {
    // Sheet row 7, four columns wide, with three cells given; columns count from 1.
    const Record record{7, 4, {"a", Null, ""}};
    struct Case {
        std::size_t column;
        bool has;
        std::optional<std::string> cell;
        const char* text;
    };
    // Column 0 and columns past the width are not Has; Cell gives nullopt for them and for any
    // empty cell, and Text gives "" wherever Cell has no value.
    const Case cases[] = {
        {0, false, Null, ""}, {1, true, "a", "a"}, {2, true, Null, ""},
        {3, true, "", ""},    {4, true, Null, ""}, // within the sheet, beyond the row's last value
        {5, false, Null, ""},                      // beyond the sheet
    };
    for (const Case& c : cases) {
        EXPECT_EQ(record.Has(c.column), c.has) << c.column;
        EXPECT_EQ(record.Cell(c.column), c.cell) << c.column;
        EXPECT_EQ(record.Text(c.column), c.text) << c.column;
    }
}

TEST(Workbook, XlsxCellsAndRows) {
    struct Case {
        const char* what;
        std::string sheetData;
        std::string sharedStrings;
        const char* shown;
    };
    // In the references case, C1 makes row 1 three wide with two empty names; B4 then puts the
    // next unreferenced cell at C4, and rows 2 and 3 come back as empty records. Numbers lose a
    // trailing ".0", "-0" reads as "0", "1E3" as "1000" and "1e-7" as "1e-07". Rich text runs are
    // joined and the phonetic hint is left out. The styled empty cell alone in row 2 makes no
    // record.
    const Case cases[] = {
        {"rows and cells without references follow each other",
         "<row><c><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>", "", "2 wide: 1|2\n2: 3\n"},
        {"references leave gaps as empty cells and rows",
         "<row r=\"1\"><c r=\"C1\"><v>1</v></c></row><row r=\"4\"><c "
         "r=\"B4\"><v>2</v></c><c><v>3</v></c></row>",
         "", "3 wide: ||1\n2: \n3: \n4: ~|2|3\n"},
        {"numbers as decimal digits or shortest form",
         "<row/><row><c><v>8192.0</v></c><c><v>-0</v></c><c><v>1E3</v></c><c><v>-2.5</v></c>"
         "<c><v>0.30000000000000004</v></c><c><v>1e-7</v></c><c><v>123456789012</v></c><c "
         "t=\"n\"><v>-17</v></c></row>",
         "", "8 wide: |||||||\n2: 8192|0|1000|-2.5|0.30000000000000004|1e-07|123456789012|-17\n"},
        {"shared strings, rich text runs and phonetic hints",
         "<row><c t=\"s\"><v>1</v></c><c t=\"s\"><v>0</v></c><c t=\"s\"><v>2</v></c></row>",
         "<si><t>0x2000</t></si><si><r><t>mot</t></r><r><rPr><b/></rPr><t>or</t></r><rPh><t>x</t></rPh></si>"
         "<si><t xml:space=\"preserve\"> </t></si>",
         "3 wide: motor|0x2000| \n"},
        {"inline strings, formula results, booleans, errors, dates",
         "<row><c t=\"inlineStr\"><is><t>a_x000D_b</t></is></c><c t=\"str\"><f>A1</f><v>x</v></c>"
         "<c t=\"b\"><v>1</v></c><c t=\"b\"><v>0</v></c><c t=\"e\"><v>#N/A</v></c><c "
         "t=\"d\"><v>2024-01-05</v></c>"
         "<c t=\"inlineStr\"><is><r><t>r</t></r><r><t>un</t></r></is></c></row>",
         "", "7 wide: a\rb|x|True|False|#N/A|2024-01-05|run\n"},
        {"a formula without its result and a styled cell are empty",
         "<row r=\"1\"><c r=\"A1\"><f>1+1</f></c><c r=\"B1\" s=\"3\"/><c r=\"C1\"><v>1</v></c></row>"
         "<row r=\"2\"><c r=\"A2\" s=\"1\"/></row>",
         "", "3 wide: ||1\n"},
        {"an empty sheet", "", "", "0 wide: \n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        // Each case overwrites t.xlsx before it is opened, so no case sees another's rows.
        WriteZip(dir / "t.xlsx", Xlsx(c.sheetData, "worksheets/sheet1.xml", c.sharedStrings));
        EXPECT_EQ(Show(OpenWorkbook(dir / "t.xlsx")->ReadSheet("S")), c.shown) << c.what;
    }
}

// Targets resolve against the xl folder: an absolute path, "./" steps and a "../" that comes back
// into xl all reach the sheet, and case does not matter. Climbing above the package root or naming
// an absent part makes ReadSheet fail.
TEST(Workbook, XlsxRelationshipTargets) {
    struct Case {
        const char* target;
        bool reads;
    };
    const Case cases[] = {
        {"worksheets/sheet1.xml", true},           {"/xl/worksheets/sheet1.xml", true},
        {"./worksheets/./sheet1.xml", true},       {"../xl/worksheets/sheet1.xml", true},
        {"WORKSHEETS/Sheet1.xml", true}, // part names ignore case
        {"../../xl/worksheets/sheet1.xml", false}, {"worksheets/sheet9.xml", false},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteZip(dir / "t.xlsx", Xlsx("<row><c><v>5</v></c></row>", c.target));
        // ErrorOf runs a second time only to put the message beside the target on failure.
        EXPECT_EQ(ErrorOf(dir / "t.xlsx").empty(), c.reads) << c.target << ": " << ErrorOf(dir / "t.xlsx");
    }
}

TEST(Workbook, XlsxRefusesWhatItCannotPlace) {
    struct Case {
        std::string sheetData;
        const char* error;
        std::string sharedStrings = "";
    };
    // Rows must rise and cells must move rightwards within their own row; the cell references stop
    // at column XFD (16384) and rows at 1048576. A shared-string index must lie within the items
    // given, a boolean must be 0 or 1, and an unreferenced cell after XFD1 would be column 16385.
    const Case cases[] = {
        {"<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>1</v></c></row>",
         "sheet 'S' has row 2 out of order"},
        {"<row r=\"2\"><c r=\"A3\"><v>1</v></c></row>", "sheet 'S' has cell A3 in row 2"},
        {"<row r=\"1\"><c r=\"B1\"><v>1</v></c><c r=\"A1\"><v>1</v></c></row>",
         "sheet 'S' has cell A1 out of order"},
        {"<row><c r=\"XFE1\"><v>1</v></c></row>", "sheet 'S' has a cell named 'XFE1'"},
        {"<row><c r=\"1A\"><v>1</v></c></row>", "sheet 'S' has a cell named '1A'"},
        {"<row r=\"1048577\"><c><v>1</v></c></row>", "sheet 'S' has a row numbered '1048577'"},
        {"<row r=\"0\"/>", "sheet 'S' has a row numbered '0'"},
        {"<row><c><v>12abc</v></c></row>", "sheet 'S' has cell A1 holding '12abc' as a number"},
        {"<row><c><v>nan</v></c></row>", "sheet 'S' has cell A1 holding 'nan' as a number"},
        {"<row><c t=\"s\"><v>0</v></c></row>",
         "sheet 'S' has cell A1 naming shared string '0', which does not exist"},
        {"<row><c t=\"s\"><v>1</v></c></row>", "sheet 'S' has cell A1 naming shared string '1'",
         "<si><t>a</t></si>"},
        {"<row><c t=\"s\"><v>-1</v></c></row>", "sheet 'S' has cell A1 naming shared string '-1'",
         "<si><t>a</t></si>"},
        {"<row><c t=\"b\"><v>2</v></c></row>", "sheet 'S' has cell A1 holding '2' as a boolean"},
        {"<row><c t=\"q\"><v>2</v></c></row>", "sheet 'S' has cell A1 of unknown type 'q'"},
        {"<row><c r=\"XFD1\"><v>1</v></c><c><v>2</v></c></row>", "sheet 'S' has more than 16384 columns"},
        {"<row><c><v>1</v></row>", "is not well-formed XML"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteZip(dir / "t.xlsx", Xlsx(c.sheetData, "worksheets/sheet1.xml", c.sharedStrings));
        const std::string error = ErrorOf(dir / "t.xlsx");
        // rfind at position 0 only succeeds when the message begins with the prefix.
        EXPECT_EQ(error.rfind("Cannot read the workbook " + (dir / "t.xlsx").string() + ": ", 0), 0u)
            << error;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.sheetData << " gave: " << error;
    }
}

TEST(Workbook, OdsCellsAndRows) {
    const std::string v1 = "<table:table-cell office:value-type=\"float\" "
                           "office:value=\"1\"><text:p>1</text:p></table:table-cell>";
    const std::string empty16k = "<table:table-cell table:number-columns-repeated=\"16384\"/>";
    struct Case {
        const char* what;
        std::string rows;
        const char* shown;
    };
    // In the first case the value and 16383 repeated empty cells fill all 16384 columns, and
    // 1048575 repeated empty rows fill the rest of the sheet, yet only one column and the header
    // come back. In the second case the two repeated rows each copy two empty cells and two "x"
    // cells, so the sheet is four wide with records 4 and 5 alike.
    const Case cases[] = {
        {"trailing empty rows and cells are no records, however many",
         "<table:table-row>" + v1 +
             "<table:table-cell table:number-columns-repeated=\"16383\"/></table:table-row>"
             "<table:table-row table:number-rows-repeated=\"1048575\">" +
             empty16k + "</table:table-row>",
         "1 wide: 1\n"},
        {"empty rows between records are records; repeated rows and cells are copies",
         "<table:table-row>" + v1 +
             "</table:table-row>"
             "<table:table-row table:number-rows-repeated=\"2\">" +
             empty16k +
             "</table:table-row>"
             "<table:table-row table:number-rows-repeated=\"2\"><table:table-cell "
             "table:number-columns-repeated=\"2\"/>"
             "<table:table-cell table:number-columns-repeated=\"2\" "
             "office:value-type=\"string\"><text:p>x</text:p>"
             "</table:table-cell></table:table-row>",
         "4 wide: 1|||\n2: \n3: \n4: ~|~|x|x\n5: ~|~|x|x\n"},
        {"rows inside header rows and nested row groups; covered cells count",
         "<table:table-column/><table:table-header-rows><table:table-row>" + v1 +
             "</table:table-row>"
             "</table:table-header-rows><table:table-row-group><table:table-row-group><table:table-row>"
             "<table:covered-table-cell/>" +
             v1 +
             "</table:table-row></table:table-row-group></table:table-row-group>"
             "<table:table-rows><table:table-row><table:covered-table-cell office:value-type=\"float\" "
             "office:value=\"2\"/>"
             "</table:table-row></table:table-rows>",
         "2 wide: 1|\n2: ~|1\n3: 2\n"},
        {"value types",
         "<table:table-row/><table:table-row>"
         "<table:table-cell office:value-type=\"float\" "
         "office:value=\"8192.0\"><text:p>8.192E3</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"percentage\" "
         "office:value=\"0.15\"><text:p>15%</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"currency\" office:value=\"-12.5\"><text:p>-12,50 "
         "€</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"boolean\" "
         "office:boolean-value=\"true\"><text:p>TRUE</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"boolean\" office:boolean-value=\"false\"/>"
         "<table:table-cell office:value-type=\"string\" "
         "office:string-value=\"0x2000\"><text:p>shown</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"date\" "
         "office:date-value=\"2024-01-05\"><text:p>05/01/24</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"string\"/>"
         "<table:table-cell><text:p>untyped</text:p></table:table-cell>"
         "</table:table-row>",
         "9 wide: ||||||||\n2: 8192|0.15|-12.5|True|False|0x2000|2024-01-05||untyped\n"},
        // LibreOffice saves a boolean of an .xlsx so: a number with the formula TRUE() and the text TRUE.
        // It reads as the .xls and .xlsx of the same sheet read, not as 1.
        {"booleans kept as numbers with their formula",
         "<table:table-row><table:table-cell table:formula=\"of:=TRUE()\" office:value-type=\"float\" "
         "office:value=\"1\"><text:p>TRUE</text:p></table:table-cell>"
         "<table:table-cell table:formula=\"of:=FALSE()\" office:value-type=\"float\" "
         "office:value=\"0\"><text:p>FALSE</text:p></table:table-cell>"
         "<table:table-cell table:formula=\"of:=1+0\" office:value-type=\"float\" "
         "office:value=\"1\"><text:p>1</text:p></table:table-cell></table:table-row>",
         "3 wide: True|False|1\n"},
        {"text of paragraphs, spaces, spans, tabs; notes left out",
         "<table:table-row><table:table-cell office:value-type=\"string\">"
         "<text:p>two</text:p><text:p>lines</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"string\"><text:p><text:s "
         "text:c=\"2\"/>2</text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"string\"><text:p>a "
         "<text:s/>b<text:s/></text:p></table:table-cell>"
         "<table:table-cell office:value-type=\"string\"><text:p>  a \n  b  <text:span>c</text:span> "
         "<text:span><text:a>d</text:a></text:span><text:tab/>e<text:line-break/>f</text:p></"
         "table:table-cell>"
         "<table:table-cell "
         "office:value-type=\"string\"><office:annotation><text:p>note</text:p></office:annotation>"
         "<text:p>g<text:note><text:note-body><text:p>foot</text:p></text:note-body></text:note></text:p>"
         "</table:table-cell></table:table-row>",
         "5 wide: two\nlines|  2|a  b |a b c d\te\nf|g\n"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteZip(dir / "t.ods", Ods(c.rows));
        EXPECT_EQ(Show(OpenWorkbook(dir / "t.ods")->ReadSheet("S")), c.shown) << c.what;
    }
}

// A one-value cell, so each case must exceed a bound in order to fail.
TEST(Workbook, OdsRepeatsAreBounded) {
    const std::string v1 = "<table:table-cell office:value-type=\"float\" office:value=\"1\"/>";
    struct Case {
        std::string rows;
        const char* error;
    };
    // Worked bounds: 1048576 empty rows push the next row to 1048577; 100 rows of 16384 cells make
    // 1638400 cells, past 1000000; 16384 cells of 10000 spaces come to 163840000 bytes, past 64
    // MiB (67108864). A repeat count must be a positive integer that fits, and a number must use a
    // decimal point.
    const Case cases[] = {
        {"<table:table-row table:number-rows-repeated=\"2000000\">" + v1 + "</table:table-row>",
         "sheet 'S' has more than 1048576 rows"},
        {"<table:table-row table:number-rows-repeated=\"1048576\"/><table:table-row>" + v1 +
             "</table:table-row>",
         "sheet 'S' has more than 1048576 rows"},
        {"<table:table-row table:number-rows-repeated=\"99999999999999999999\"/>",
         "sheet 'S' has table:number-rows-repeated=\"99999999999999999999\" in row 1"},
        {"<table:table-row table:number-rows-repeated=\"0\"/>",
         "sheet 'S' has table:number-rows-repeated=\"0\" in row 1"},
        {"<table:table-row/><table:table-row><table:table-cell "
         "table:number-columns-repeated=\"-1\"/></table:table-row>",
         "sheet 'S' has table:number-columns-repeated=\"-1\" in row 2"},
        {"<table:table-row><table:table-cell table:number-columns-repeated=\"20000\" "
         "office:value-type=\"float\" "
         "office:value=\"1\"/></table:table-row>",
         "sheet 'S' has more than 16384 columns"},
        {"<table:table-row><table:table-cell table:number-columns-repeated=\"16384\"/>" + v1 +
             "</table:table-row>",
         "sheet 'S' has more than 16384 columns"},
        {"<table:table-row table:number-rows-repeated=\"100\"><table:table-cell "
         "table:number-columns-repeated=\"16384\" "
         "office:value-type=\"float\" office:value=\"1\"/></table:table-row>",
         "sheet 'S' has more than 1000000 cells"},
        {"<table:table-row><table:table-cell table:number-columns-repeated=\"16384\" "
         "office:value-type=\"string\">"
         "<text:p><text:s text:c=\"10000\"/></text:p></table:table-cell></table:table-row>",
         "sheet 'S' holds more than 64 MiB of text"},
        {"<table:table-row><table:table-cell office:value-type=\"string\"><text:p><text:s "
         "text:c=\"999999999999\"/>"
         "</text:p></table:table-cell></table:table-row>",
         "sheet 'S' has cell A1 with text:c=\"999999999999\""},
        {"<table:table-row><table:table-cell office:value-type=\"float\" "
         "office:value=\"1,5\"/></table:table-row>",
         "sheet 'S' has cell A1 holding '1,5' as a number"},
        {"<table:table-row><table:table-cell office:value-type=\"boolean\" "
         "office:boolean-value=\"yes\"/></table:table-row>",
         "sheet 'S' has cell A1 holding 'yes' as a boolean"},
    };
    TempDir dir;
    for (const Case& c : cases) {
        WriteZip(dir / "t.ods", Ods(c.rows));
        const std::string error = ErrorOf(dir / "t.ods");
        EXPECT_NE(error.find(c.error), std::string::npos) << c.rows << " gave: " << error;
    }
}

TEST(Workbook, RefusesWhatIsNotAReadableWorkbook) {
    TempDir dir;
    // Read byte for byte, so the slices and the flipped byte below act on the raw archive and
    // compound file.
    const std::string xlsx = ReadText(kFixtures / "sdo_office.xlsx");
    const std::string xls = ReadText(kFixtures / "sdo.xls");
    std::string flipped = xlsx;
    flipped[flipped.find("sheet2.xml") + 40] ^= 0x55; // inside the packed data of the sheet
    WriteZip(dir / "odt.zip",
             {{"mimetype", "application/vnd.oasis.opendocument.text"}, {"content.xml", "<a/>"}});
    WriteZip(dir / "plain.zip", {{"readme.txt", "hello"}});
    WriteZip(dir / "docx.zip",
             {{"_rels/.rels", "<Relationships><Relationship Id=\"r\" Type=\"x/officeDocument\" "
                              "Target=\"word/document.xml\"/></Relationships>"},
              {"word/document.xml", "<w:document xmlns:w=\"w\"/>"}});
    WriteZip(dir / "nomain.zip", {{"_rels/.rels", "<Relationships/>"}});
    WriteZip(dir / "nocontent.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}});
    WriteZip(dir / "notods.ods", {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
                                  {"content.xml", "<office:document-content/>"}});
    WriteText(dir / "empty.xls", "");
    WriteText(dir / "truncated.xlsx", xlsx.substr(0, xlsx.size() / 2));
    WriteText(dir / "truncated.xls", xls.substr(0, 1024));
    WriteText(dir / "flipped.xlsx", flipped);
    WriteText(dir / "pk.xlsx", "PK\x03\x04 garbage that is no archive");
    // Eight bytes that make the file look like a compound file, followed by filler that cannot
    // hold its structure.
    WriteText(dir / "ole.xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(600, '\x01'));

    struct Case {
        fs::path file;
        const char* reason;
    };
    // An empty reason matches any message, so for truncated.xls only the prefix is checked; for
    // flipped.xlsx the message has to name the damaged part.
    const Case cases[] = {
        {kFixtures / "not_a_workbook.xls", "it is not an .xls, .xlsx or .ods workbook"},
        {dir / "empty.xls", "it is not an .xls, .xlsx or .ods workbook"},
        {dir / "missing.xlsx", "there is no such file"},
        {dir / "odt.zip", "it is not an .xls, .xlsx or .ods workbook"},
        {dir / "plain.zip", "it is not an .xls, .xlsx or .ods workbook"},
        {dir / "docx.zip", "it is not a spreadsheet (its main part is word/document.xml)"},
        {dir / "nomain.zip", "it names no main document"},
        {dir / "nocontent.ods", "it has no part content.xml"},
        {dir / "notods.ods", "its content.xml holds no spreadsheet"},
        {dir / "truncated.xlsx", "the zip archive is damaged"},
        {dir / "truncated.xls", ""},
        {dir / "flipped.xlsx", "sheet2.xml"},
        {dir / "pk.xlsx", "the zip archive is damaged"},
        {dir / "ole.xls", "its compound file structure is damaged"},
        // FreeXL crashed on this one; the walk through the records runs off them and finds no end.
        {kFixtures / "record_length_overrun.xls", "its Excel data is damaged (sheet 'SDO' has no end)"},
        {kFixtures / "sst_index_overrun.xls",
         "sheet 'SDO' has cell H2 naming shared string '201', which does not exist"},
    };
    for (const Case& c : cases) {
        try {
            // Any case that reads without an AppError fails; other exception types leave the test
            // as errors.
            OpenWorkbook(c.file)->ReadSheet("SDO");
            ADD_FAILURE() << c.file << " was read";
        } catch (const AppError& e) {
            const std::string prefix = "Cannot read the workbook " + c.file.string() + ": ";
            EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << e.what();
        }
    }
}

TEST(Workbook, NamesTheMissingSheetExactly) {
    const fs::path file = kFixtures / "sdo.ods";
    try {
        // ReadSheet matches the name exactly, unlike FindSheetName: "sdo" is missing although
        // "SDO" is there.
        OpenWorkbook(file)->ReadSheet("sdo");
        ADD_FAILURE() << "read a sheet that is not there";
    } catch (const AppError& e) {
        EXPECT_STREQ(e.what(),
                     ("Cannot read the workbook " + file.string() + ": it has no sheet 'sdo'").c_str());
    }
}

// An .xls sheet is read from the file as it is when asked for, not as it was when opened.
TEST(Workbook, XlsSheetOfAFileChangedSinceItWasOpened) {
    struct Case {
        const char* replacement; // nullptr: the file is deleted
        const char* reason;
    };
    const Case cases[] = {
        {"no_sdo_sheet.xls", "it changed while it was being read"},
        {"record_length_overrun.xls", "its Excel data is damaged (sheet 'SDO' has no end)"},
        {nullptr, "the file cannot be opened"},
    };
    TempDir dir;
    const fs::path file = dir / "t.xls";
    for (const Case& c : cases) {
        // A fresh copy each round, since the last case deletes the file.
        fs::copy_file(kFixtures / "sdo.xls", file, fs::copy_options::overwrite_existing);
        const std::unique_ptr<WorkbookReader> reader = OpenWorkbook(file);
        if (c.replacement)
            fs::copy_file(kFixtures / c.replacement, file, fs::copy_options::overwrite_existing);
        else
            fs::remove(file);
        try {
            reader->ReadSheet("SDO");
            ADD_FAILURE() << "read the sheet after " << (c.replacement ? c.replacement : "deletion");
        } catch (const AppError& e) {
            const std::string expected = "Cannot read the workbook " + file.string() + ": " + c.reason;
            // Only the start is compared, since a message may go on with further detail after the
            // reason.
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
    }
}

// Every cut and many damaged bytes of each fixture give a worksheet or the program's error, never a crash.
TEST(Workbook, DamagedFilesFailCleanly) {
    TempDir dir;
    // A fixed seed makes every run damage the same bytes, so a failure can be repeated.
    std::mt19937 random(7);
    for (const FixtureCase& c : kFixtureCases) {
        const std::string bytes = ReadText(kFixtures / c.file);
        std::vector<std::string> variants;
        // Cuts every 61 bytes from an empty file up to, but not including, the whole file.
        for (std::size_t size = 0; size < bytes.size(); size += 61)
            variants.push_back(bytes.substr(0, size));
        for (int i = 0; i < 200; ++i) {
            std::string damaged = bytes;
            // Overwrites one byte at a random offset with a random byte, which may by chance be
            // the byte already there.
            damaged[random() % damaged.size()] = static_cast<char>(random());
            variants.push_back(damaged);
        }
        const fs::path file = dir / (std::string("damaged_") + c.file);
        for (const std::string& variant : variants) {
            WriteText(file, variant);
            // Every sheet each damaged file claims to have is read; only AppError is caught, so
            // any other exception fails the test and a crash ends the run.
            try {
                const std::unique_ptr<WorkbookReader> reader = OpenWorkbook(file);
                for (const std::string& name : reader->SheetNames())
                    reader->ReadSheet(name);
            } catch (const AppError&) {
            }
        }
    }
}

} // namespace
