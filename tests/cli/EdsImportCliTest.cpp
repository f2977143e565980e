/*
 * Runs table import with --eds against a copy of the sample project whose sdo.xml is replaced in
 * each case, then compares the exit code, stdout, stderr and the sdo.xml left behind. Exit 0 means
 * every object went in. Exit 2 means some were left out and are listed on stderr. Exit 1 is a
 * refusal that leaves the file as it was. A second test feeds option combinations that must end in
 * the parser's usage hint.
 */
#include "CliSupport.h"

#include <gtest/gtest.h>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// Fixture folder with a trailing slash, so a file name can be appended to it directly.
const std::string kEds = std::string(ZANTOR_FIXTURES) + "/eds/";

// Builds one row of sdo.xml as the expected files hold it; the one sub-index goes into both
// SubindexA and SubindexB.
std::string Row(const std::string& conf, const std::string& indexA, const std::string& sub,
                const std::string& dev, const std::string& indexB, const std::string& nbyte,
                const std::string& name) {
    return "<row conf=\"" + conf + "\" IndexA=\"" + indexA + "\" SubindexA=\"" + sub + "\" devIDB=\"" + dev +
           "\" IndexB=\"" + indexB + "\" SubindexB=\"" + sub + "\" nbyteB=\"" + nbyte + "\" mnemonico=\"" +
           name + "\"/>";
}

} // namespace

// In the offset case, --index-offset 0x1000 moves only IndexA: the data sheet's 0x1017 lands at
// IndexA 0x2017 while IndexB stays 0x1017, and --node 0x7F fills devIDB with 127. The grid case
// writes its existing index as decimal 8192, which is 0x2000, and the import still sees it as the
// same entry. In the first case the new rows follow the row already there.
TEST(CliEdsImport, AddsTheVariablesOfADataSheet) {
    struct Case {
        const char* name;
        std::string arguments;
        std::string sdoBefore;
        int exitCode;
        std::string out, err;
        std::string sdoAfter; // empty: the file is as before
    } const cases[] = {
        {"a record, after the entry there, a string named",
         "--eds " + kEds + "record.eds --node 5 --direction 1",
         "<sdo>" + Row("1", "0x1000", "0", "9", "0x1000", "4", "typed") + "</sdo>", 2,
         "2 entries were added to direction 1\n",
         "1 object was left out:\n0x2100 sub 3 \"Motor - Name\" is of type VISIBLE_STRING, which has no "
         "fixed size\n",
         "<sdo>" + Row("1", "0x1000", "0", "9", "0x1000", "4", "typed") +
             Row("17", "0x2100", "1", "5", "0x2100", "4", "Motor - Rated current") +
             Row("17", "0x2100", "2", "5", "0x2100", "1", "Motor - Pole pairs") + "</sdo>"},
        {"the DCF's node id, an offset, the communication area",
         "--eds " + kEds + "var.eds --node 0x7F --direction 0 --index-offset 0x1000 --all", "<sdo/>", 0,
         "5 entries were added to direction 0\n", "",
         "<sdo>" + Row("16", "0x2017", "0", "127", "0x1017", "2", "Producer heartbeat time") +
             Row("16", "0x3000", "0", "127", "0x2000", "4", "Gain") +
             Row("0", "0x3001", "0", "127", "0x2001", "2", "Status word") +
             Row("16", "0x3002", "0", "127", "0x2002", "8", "Counter") +
             Row("0", "0x7000", "0", "127", "0x6000", "3", "Mode") + "</sdo>"},
        {"an entry the grid holds is not overwritten", "--eds " + kEds + "dcf_node_id.dcf --direction 0",
         "<sdo>" + Row("0", "8192", "0", "1", "1", "1", "mine") + "</sdo>", 2,
         "0 entries were added to direction 0\n",
         "1 object was left out:\n0x2000 sub 0 \"Set point\": the grid holds index 0x2000 sub-index 0 "
         "already\n",
         ""},
        // 0xFFFFFFFF would wrap round to -1 and shift every index down by one.
        {"an offset that wraps round",
         "--eds " + kEds + "var.eds --node 5 --direction 0 --index-offset 0xFFFFFFFF", "<sdo/>", 1, "",
         "--index-offset: '0xFFFFFFFF' is out of range: an index offset lies from -0xFFFF to 0xFFFF.\n", ""},
        {"an offset beyond 16 bits",
         "--eds " + kEds + "var.eds --node 5 --direction 0 --index-offset 0x10000", "<sdo/>", 1, "",
         "--index-offset: '0x10000' is out of range: an index offset lies from -0xFFFF to 0xFFFF.\n", ""},
        {"no node id", "--eds " + kEds + "var.eds --direction 0", "<sdo/>", 1, "",
         "The file gives no node id ([DeviceComissioning] NodeID); give the device's node id.\n", ""},
        {"not a data sheet", "--eds " + kEds + "no_objects.eds --node 1 --direction 0", "<sdo/>", 1, "",
         "The file \"" + kEds + "no_objects.eds\" is not an EDS or DCF file: it has no object sections.\n",
         ""},
        {"a number that does not read", "--eds " + kEds + "bad_number.eds --node 1 --direction 0", "<sdo/>",
         1, "",
         "The file \"" + kEds +
             "bad_number.eds\", section [2000], key DataType: \"0x00G6\" is not a number from 0 to 65535.\n",
         ""},
        {"another table", "--eds " + kEds + "var.eds --node 1 --direction 0 --table rpdodef", "<sdo/>", 1, "",
         "--eds fills only the table sdo, not rpdodef.\n", ""},
        {"no direction", "--eds " + kEds + "var.eds --node 1", "<sdo/>", 1, "",
         "--eds needs --direction 0 or 1: the grid the entries go into.\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CopySampleProject(dir);
        WriteText(dir / "P/sdo.xml", c.sdoBefore);
        std::string arguments = c.arguments;
        // Every case targets table sdo unless it names a table itself, so the rpdodef case can
        // show that --eds refuses any other table.
        if (arguments.find("--table") == std::string::npos) arguments += " --table sdo";
        const RunResult r = RunCli(dir, "table import --project P " + arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
        // Refused runs and the run that adds 0 entries are checked against sdoBefore, so they must
        // not rewrite the file at all, not even to reformat it.
        EXPECT_EQ(ReadText(dir / "P/sdo.xml"), c.sdoAfter.empty() ? c.sdoBefore : c.sdoAfter);
    }
}

// Each argument list combines the --eds options wrongly: --eds with a workbook, --node without
// --eds, node 128, and direction 2. x.eds and book.xlsx do not exist in the folder.
TEST(CliEdsImport, UsageErrors) {
    TempDir dir;
    CopySampleProject(dir);
    for (const std::string arguments :
         {"--table sdo --eds x.eds book.xlsx --direction 0", "--table sdo --node 5 book.xlsx",
          "--table sdo --eds x.eds --node 128 --direction 0", "--table sdo --eds x.eds --direction 2"}) {
        SCOPED_TRACE(arguments);
        const RunResult r = RunCli(dir, "table import --project P " + arguments);
        EXPECT_EQ(r.exitCode, 1);
        // Only the hint is checked, not the wording of each complaint.
        EXPECT_NE(r.err.find("Run with --help"), std::string::npos) << r.err;
    }
}
