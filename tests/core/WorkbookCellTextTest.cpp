// One cell text for every format: the same sheet saved by LibreOffice Calc as .xls, .xlsx and .ods
// reads alike, and alike with its results typed in; and what an import does with such cells.

#include "EditorFixture.h"
#include "canopen/SdoForm.h"
#include "canopen/TableTransfer.h"
#include "platform/AppError.h"
#include "workbook/CellText.h"
#include "workbook/Workbook.h"
#include "xmlfile/XmlFile.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zantor;
using namespace zantor::workbook;

namespace {

const fs::path kFixtures = fs::path(ZANTOR_FIXTURES) / "workbook";
const std::vector<std::string> kSdoHeader = {"conf",   "IndexA",    "SubindexA", "devIDB",
                                             "IndexB", "SubindexB", "nbyteB",    "mnemonico"};

Record Row(std::size_t sheetRow, std::vector<std::optional<std::string>> cells) {
    return Record{sheetRow, 8, std::move(cells)};
}

std::string Repeat(const std::string& text, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i)
        out += text;
    return out;
}

struct CalcCase {
    const char* workbook;             // base name; each format beside it
    std::vector<const char*> formats; // the formats LibreOffice saved it as
    std::vector<const char*> sheets;  // sheets that must read as `records`
    std::vector<Record> records;
};

std::vector<CalcCase> CalcCases() {
    const std::vector<const char*> all = {"xls", "xlsx", "ods"};
    return {
        {"calc_formulas",
         all,
         {"sdo", "typed"},
         {Row(2, {"0", "0x2000", "8194", "1", "0.25", "-3", "xxx", "motor speed"}),
          Row(3, {"17", "$2001", "8195", "1099511627776", "-0.5", "1e-07", "2", "AB"})}},
        {"calc_booleans_dates",
         all,
         {"sdo", "typed"},
         {Row(2, {"0", "True", "False", "2024-03-05", "2024-03-05 10:30:00", "10:30:00", "1999-12-31",
                  "True"})}},
        {"calc_errors",
         all,
         {"sdo"},
         {Row(2, {"0", "0x2000", "0", "5", "#DIV/0!", "#VALUE!", "4", "#N/A"}),
          Row(3, {"#N/A", "0x2001", "1", "5", "0x2001", "1", "4", "never taken"})}},
        {"calc_long_text",
         all,
         {"sdo"},
         {Row(2, {"0", "0x2000", "0", "5", "0x2000", "0", "4",
                  "Zantor \xC5\x91 " + Repeat("motor speed ", 749) + "mot"}),
          Row(3, {"0", "0x2001", "0", "5", "0x2001", "0", "4", Repeat("ab", 4500) + "\xCE\xA9"}),
          Row(4, {"0", "0x2002", "0", "5", "0x2002", "0", "4", Repeat("caf\xC3\xA9 ", 1800)})}},
        // LibreOffice drops the control character when it saves .ods.
        {"calc_control_character",
         {"xls", "xlsx"},
         {"sdo"},
         {Row(2, {"0", "0x2000", "0", "5", "0x2000", "0", "4", "motor speed"}),
          Row(3, {"0", "0x2001", "0", "5", "0x2001", "0", "4", std::string("motor\x01speed")})}},
    };
}

TEST(WorkbookCellText, EveryFormatOfACalcSheetReadsAlikeAndAsTypedIn) {
    for (const CalcCase& c : CalcCases()) {
        for (const char* format : c.formats) {
            const fs::path file = kFixtures / (std::string(c.workbook) + "." + format);
            SCOPED_TRACE(file.filename().string());
            const std::unique_ptr<WorkbookReader> reader = OpenWorkbook(file);
            for (const char* name : c.sheets) {
                SCOPED_TRACE(name);
                const Worksheet sheet = reader->ReadSheet(name);
                EXPECT_EQ(sheet.columnNames, kSdoHeader);
                ASSERT_EQ(sheet.records.size(), c.records.size());
                for (std::size_t i = 0; i < c.records.size(); ++i)
                    for (std::size_t column = 1; column <= 8; ++column)
                        EXPECT_EQ(sheet.records[i].Cell(column), c.records[i].Cell(column))
                            << "row " << c.records[i].sheetRow << ", column " << column;
                EXPECT_EQ(sheet.records, c.records);
            }
        }
    }
}

// An error value or a control character stops the import at its record, naming the row and column;
// what came before is taken, and nothing of the bad record lands anywhere.
TEST(WorkbookCellText, AnImportStopsAtAnErrorInAnIntegerColumnAndAtAControlCharacter) {
    struct Case {
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {"calc_errors.xls",
         "The import stopped at sheet row 3: Column 1: '#N/A' is not a valid integer value"},
        {"calc_errors.xlsx",
         "The import stopped at sheet row 3: Column 1: '#N/A' is not a valid integer value"},
        {"calc_errors.ods",
         "The import stopped at sheet row 3: Column 1: '#N/A' is not a valid integer value"},
        {"calc_control_character.xls",
         "The import stopped at sheet row 3: Column 8 holds the character U+0001, "
         "which the table's XML file cannot carry"},
        {"calc_control_character.xlsx",
         "The import stopped at sheet row 3: Column 8 holds the character U+0001, "
         "which the table's XML file cannot carry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        test::EditorFixture<SdoForm> f;
        f.form.Load();
        const fs::path file = kFixtures / c.file;
        const canopen::ImportReport report = canopen::WorksheetImport(file, "sdo", f.form);
        EXPECT_EQ(report.taken, 1u);
        EXPECT_EQ(canopen::ImportMessage(report, file, "sdo"),
                  std::string(c.message) + ". 1 of 2 records were taken.");
        EXPECT_EQ(f.GridRow(0, 0)[0], "0");
        EXPECT_TRUE(f.form.table(0).RowIsEmpty(1));
        EXPECT_TRUE(f.form.table(1).RowIsEmpty(0));
        // What was taken saves to a file any parser reads.
        f.form.Save();
        EXPECT_NO_THROW(xml::Load(f.file()));
    }
}

TEST(WorkbookCellText, ColumnTextRefusesWhatTheTableFileCannotCarry) {
    struct Case {
        std::string text;
        const char* error; // nullptr: taken
    };
    const Case cases[] = {
        {"motor speed", nullptr},
        {"tab\tline\nreturn\r", nullptr},
        {"\xC5\x91\xCE\xA9", nullptr},
        {std::string("a\0b", 3),
         "Column 2 holds the character U+0000, which the table's XML file cannot carry"},
        {"a\x1B", "Column 2 holds the character U+001B, which the table's XML file cannot carry"},
        {"\xEF\xBF\xBE", "Column 2 holds the character U+FFFE, which the table's XML file cannot carry"},
    };
    for (const Case& c : cases) {
        const Record record{4, 3, {"1", c.text}};
        try {
            EXPECT_EQ(canopen::ColumnText(record, 2), c.text);
            EXPECT_EQ(c.error, nullptr) << "taken: " << c.text;
        } catch (const AppError& e) {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_STREQ(e.what(), c.error);
        }
        EXPECT_EQ(canopen::ColumnInteger(record, 1), 1);
    }
}

TEST(WorkbookCellText, NumberFormatsTellDatesAndTimes) {
    struct Case {
        const char* code;
        NumberShape shape;
    };
    const Case cases[] = {
        {"General", NumberShape::Number},
        {"#,##0.00", NumberShape::Number},
        {"0.00E+00", NumberShape::Number},
        {"\"day\" 0", NumberShape::Number},
        {"[Red]0;[Blue]-0", NumberShape::Number},
        {"[$\xE2\x82\xAC-407] #,##0.00", NumberShape::Number},
        {"yyyy\\-mm\\-dd", NumberShape::Date},
        {"DD.MM.YYYY HH:MM", NumberShape::Date},
        {"mmm", NumberShape::Date},
        {"hh:mm", NumberShape::Time},
        {"mm:ss", NumberShape::Time},
        {"[h]:mm", NumberShape::Time},
        {"h AM/PM", NumberShape::Time},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShapeOfFormatCode(c.code), c.shape) << c.code;
    EXPECT_EQ(ShapeOfBuiltInFormat(14), NumberShape::Date);
    EXPECT_EQ(ShapeOfBuiltInFormat(22), NumberShape::Date);
    EXPECT_EQ(ShapeOfBuiltInFormat(20), NumberShape::Time);
    EXPECT_EQ(ShapeOfBuiltInFormat(49), NumberShape::Number);
}

TEST(WorkbookCellText, SerialDatesAndIsoTextsGiveOneText) {
    struct Case {
        std::string shown;
        const char* expected;
    };
    const Case cases[] = {
        {SerialText(45356, NumberShape::Date, false), "2024-03-05"},
        {SerialText(45356.4375, NumberShape::Date, false), "2024-03-05 10:30:00"},
        {SerialText(43894, NumberShape::Date, true), "2024-03-05"},
        {SerialText(0.4375, NumberShape::Time, false), "10:30:00"},
        {SerialText(1.5, NumberShape::Time, false), "36:00:00"},
        {SerialText(45356.99999999, NumberShape::Date, false), "2024-03-06"}, // rounds to the next day
        {SerialText(1e12, NumberShape::Date, false), "1000000000000"},        // no date anybody means
        {SerialText(8192, NumberShape::Number, false), "8192"},
        {IsoDateText("2024-03-05").value_or("?"), "2024-03-05"},
        {IsoDateText("2024-03-05T00:00:00").value_or("?"), "2024-03-05"},
        {IsoDateText("2024-03-05T10:30:00.4").value_or("?"), "2024-03-05 10:30:00"},
        {IsoDateText("2024-03-05T10:30:00Z").value_or("?"), "2024-03-05 10:30:00"},
        {IsoDateText("2024-02-30").value_or("none"), "none"},
        {IsoDateText("05/03/2024").value_or("none"), "none"},
        {IsoDurationText("PT10H30M00S").value_or("?"), "10:30:00"},
        {IsoDurationText("PT36H").value_or("?"), "36:00:00"},
        {IsoDurationText("-PT1H").value_or("?"), "-01:00:00"},
        {IsoDurationText("P1DT0.5S").value_or("?"), "24:00:01"},
        {IsoDurationText("PT").value_or("none"), "none"},
        {ErrorCodeText(0x2A).value_or("?"), "#N/A"},
        {ErrorCodeText(0x07).value_or("?"), "#DIV/0!"},
        {ErrorCodeText(0x99).value_or("none"), "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.shown, c.expected);
}

} // namespace
