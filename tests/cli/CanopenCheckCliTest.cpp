/*
 * Runs the command-line tool's check and table import on copies of the sample project, and
 * compares exit code, stdout, stderr and the saved table with exact expected text. Each case
 * writes an sdo.xml or a workbook into a fresh temporary directory before it runs the tool there.
 * In these cases exit 0 goes with "no problems", 2 with warnings only and 1 with at least one
 * error. Import findings are printed on stderr, after the record count on stdout, and the table is
 * saved even when there are warnings.
 */
#include "CliSupport.h"
#include "WorkbookSupport.h"

#include <gtest/gtest.h>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// Wraps the text in one inline-string cell, so the sheet needs no shared-string table. The text
// goes into the XML unescaped, so callers pass plain words and numbers only.
std::string Cell(const std::string& text) {
    return "<c t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A workbook whose sheet "rpdodef" holds a title row and the records, each as its five cells (en_bypass
// 0 or 1 puts a record into "PDO From Can0 to Can1").
void WritePdoWorkbook(const fs::path& path, const std::vector<std::vector<std::string>>& records) {
    // The title row is not taken as a record: four records under it give "4 records taken", and
    // the first record is sheet row 2.
    std::string sheet = "<worksheet><sheetData><row>";
    for (const char* title : {"cobid", "id_dev_orig", "en_bypass", "posind", "n_tpdo"})
        sheet += Cell(title);
    sheet += "</row>";
    for (const auto& record : records) {
        sheet += "<row>";
        for (const std::string& value : record)
            sheet += Cell(value);
        sheet += "</row>";
    }
    // The sheet is named "rpdodef", the same name the tests pass to --table.
    WriteZip(path, XlsxParts("rpdodef", sheet + "</sheetData></worksheet>"));
}

} // namespace

TEST(CliCanopenCheck, CheckListsTheTablesFindings) {
    // Each case is one sdo.xml and the whole stdout and exit code it must give. In the first case,
    // IndexA 0x2000 and 8192 are the same number, so rows with conf 0 and 16, both reported under
    // CAN 0 to CAN 1, collide on their key. devIDB 300, above 127, adds the one error.
    struct Case {
        const char* name;
        std::string sdo;
        int exitCode;
        std::string out;
    } const cases[] = {
        {"a node id beyond 127 and a key twice",
         "<sdo><row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"300\" IndexB=\"1\" SubindexB=\"0\" "
         "nbyteB=\"2\"/><row conf=\"16\" IndexA=\"8192\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"1\" "
         "SubindexB=\"0\" "
         "nbyteB=\"2\"/></sdo>",
         1,
         "error: sdo.xml row 1 (SDO from CAN 0 request to CAN 1): devIDB '300' is no node id: node ids run "
         "from "
         "1 to 127.\nwarning: sdo.xml (SDO from CAN 0 request to CAN 1): IndexA '0x2000', SubindexA '1' is "
         "given "
         "in rows 1 and 2 (equal as numbers).\n1 error, 1 warning\n"},
        {"a key twice only",
         "<sdo><row conf=\"1\" IndexA=\"1\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"1\" SubindexB=\"0\" "
         "nbyteB=\"2\"/><row conf=\"1\" IndexA=\"1\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"2\" "
         "SubindexB=\"0\" "
         "nbyteB=\"2\"/></sdo>",
         2,
         "warning: sdo.xml (SDO from CAN 1 request to CAN 0): IndexA '1', SubindexA '1' is given in rows 1 "
         "and "
         "2 (equal as numbers).\n0 errors, 1 warning\n"},
        {"the sample's empty tables", "<sdo/>", 0, "no problems\n"},
    };
    // A new TempDir and sample copy for each case keep one case's sdo.xml out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CopySampleProject(dir);
        // Only sdo.xml is replaced. The third case writes an empty table, so the sample's other
        // tables must give no finding at all.
        WriteText(dir / "P/sdo.xml", c.sdo);
        const RunResult r = RunCli(dir, "check --project P");
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        // Check findings go to stdout, so stderr stays empty even when the check finds an error.
        EXPECT_EQ(r.err, "");
    }
}

// The import saves what the sheet holds, as before, then names what the gateway could not use, in the
// rows of the file it saved.
TEST(CliCanopenCheck, TableImportWarnsOfTheSavedTable) {
    TempDir dir;
    CopySampleProject(dir);
    WritePdoWorkbook(dir / "book.xlsx", {{"0x900", "1", "1", "0", "0"},
                                         {"0x181", "two", "0", "0", "0"},
                                         {"385", "2", "0", "0", "0"},
                                         {"0x182", "3", "0", "0", "0"}});
    // The records are saved ascending by cobid: 385 equals 0x181, and of the two the later record
    // comes first. So 385 is row 1, the 0x181 record with 'two' is row 2, 0x182 is row 3 and 0x900
    // is row 4, which gives the row numbers in the warnings below.
    RunResult r = RunCli(dir, "table import --project P --table rpdodef book.xlsx");
    // Exit 2 means the table was saved with warnings. The record count goes to stdout and the
    // findings go to stderr.
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.out, "4 records taken\n");
    // Saved ascending by cobid, of equal ones the later record first, so 0x900 is the last row.
    EXPECT_EQ(
        r.err,
        "warning: rpdodef.xml row 2 (PDO From Can0 to Can1): id_dev_orig 'two' is not a valid integer "
        "value.\n"
        "warning: rpdodef.xml row 4 (PDO From Can0 to Can1): cobid '0x900' is outside 0x000 to 0x7FF, the "
        "identifiers of CAN 2.0A.\n"
        "warning: rpdodef.xml (PDO From Can0 to Can1): cobid '385' is given in rows 1 and 2 (equal as "
        "numbers).\n");
    const std::string saved = ReadText(dir / "P/rpdodef.xml");
    // The out-of-range cobid is stored as written, so a later plain check of the project still
    // exits 1.
    EXPECT_NE(saved.find("cobid=\"0x900\""), std::string::npos);
    EXPECT_EQ(RunCli(dir, "check --project P").exitCode, 1);

    // The second import replaces the whole table. 0x7FF is the top of the range named in the
    // warning above and 127 is the highest node id, so neither record warns and the run exits 0.
    WritePdoWorkbook(dir / "book.xlsx", {{"0x181", "1", "1", "0", "0"}, {"0x7FF", "127", "0", "1", "2"}});
    r = RunCli(dir, "table import --project P --table rpdodef book.xlsx");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "2 records taken\n");
    EXPECT_EQ(r.err, "");
}
