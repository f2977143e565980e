// table import and check on projects whose CANopen tables are filled, as a CANopen engineer uses them.

#include "CliSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <string>

using namespace zantor::test;

namespace {

// Scans on from the end of each inserted text, so a to that contains from is not replaced again.
// For example, "a,b" with "," to ";" gives "a;b".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Two PDOs from Can1 to Can0, each with a stored entry.
void WritePdosWithEntries(const TempDir& dir) {
    WriteText(dir / "P/rpdodef.xml",
              "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/>"
              "<row cobid=\"0x182\" id_dev_orig=\"2\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/></rpdodef>");
    // nrpdo ties each entry to a PDO by its place in rpdodef.xml: 0x2000 to the first PDO (0x181)
    // and 0x2001 to the second (0x182). The next test relies on this.
    WriteText(dir / "P/sdopdo.xml",
              "<sdopdo><row index=\"0x2000\" subindex=\"0\" nrpdo=\"1\" poscomp=\"0\"/>"
              "<row index=\"0x2001\" subindex=\"0\" nrpdo=\"2\" poscomp=\"0\"/></sdopdo>");
}

TEST(CliCanopenTables, ASemicolonSeparatedSheetImportsAsTheCommaSeparatedOne) {
    TempDir dir;
    CopySampleProject(dir);
    WritePdosWithEntries(dir);
    // Exporting first gives a CSV in the tool's own layout, so the separator is the only change
    // the test makes.
    ASSERT_EQ(RunCli(dir, "table export --project P --table rpdodef").exitCode, 0);
    const std::string before = ReadText(dir / "P/rpdodef.xml");
    // Every comma becomes a semicolon. An unchanged rpdodef.xml afterwards shows that the import
    // read the same two records.
    WriteText(dir / "semicolons.csv", Replaced(ReadText(dir / "P/rpdodef.csv"), ",", ";"));
    const RunResult r = RunCli(dir, "table import --project P --table rpdodef semicolons.csv");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "2 records taken\n");
    EXPECT_EQ(ReadText(dir / "P/rpdodef.xml"), before);
}

TEST(CliCanopenTables, ACobidCorrectedInTheSheetKeepsItsStoredEntries) {
    TempDir dir;
    CopySampleProject(dir);
    WritePdosWithEntries(dir);
    ASSERT_EQ(RunCli(dir, "table export --project P --table rpdodef").exitCode, 0);
    // The first PDO's cobid corrected in its own record: it now sorts after the second.
    WriteText(dir / "book.csv", Replaced(ReadText(dir / "P/rpdodef.csv"), "0x181", "0x185"));
    // 0x185 sorts after 0x182, so the two PDOs swap places in the saved table.
    const RunResult r = RunCli(dir, "table import --project P --table rpdodef book.csv");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The nrpdo values swap too, 1 to 2 and 2 to 1, so each stored entry still points at the PDO
    // it was stored with.
    EXPECT_EQ(ReadText(dir / "P/sdopdo.xml"),
              "<sdopdo><row index=\"0x2000\" subindex=\"0\" nrpdo=\"2\" poscomp=\"0\"/>"
              "<row index=\"0x2001\" subindex=\"0\" nrpdo=\"1\" poscomp=\"0\"/></sdopdo>");
}

// Puts all the given rows in the Can0 to Can1 table and leaves the Can1 to Can0 table empty.
std::string CobIds(const std::string& can0ToCan1Rows) {
    return "<CanCanCobID><Can0_to_Can1>" + can0ToCan1Rows + "</Can0_to_Can1><Can1_to_Can0/></CanCanCobID>";
}

// Makes one translation row. Per the messages below, a frame with the original identifier on Can0
// appears with the modified one on Can1.
std::string CobId(const std::string& original, const std::string& modified) {
    return "<row Orig_CobID=\"" + original + "\" Mod_CobID=\"" + modified + "\" Desc=\"\"/>";
}

// The warnings check gives a CANopen project, as text and as JSON with each identifier's role.
TEST(CliCanopenTables, CheckNamesTheCanopenRoleOfEachIdentifierInTextAndJson) {
    // Each case is one translation table and the single warning it must cause, both as a text line
    // and as a JSON finding. The JSON lists every identifier the warning names with its CANopen
    // role, or null if it has none. For example, 0x182 is 0x180 + 2, TPDO1 of node 2; 0x602 is
    // 0x600 + 2, SDO request to node 2; 0x010 has no role.
    struct Case {
        const char* name;
        std::string cobIds;
        std::string text;
        nlohmann::json findings;
    } const cases[] = {
        {"a TPDO translated to an SDO request",
         CobIds(CobId("0x182", "0x602")),
         "warning: Table Can0 to Can1 N° 0: 0x182 (TPDO1 of node 2) is translated to 0x602 (SDO request to "
         "node 2): the frame arrives on Can1 in another CANopen role.\n",
         {{{"kind", "warning"},
           {"text", "Table Can0 to Can1 N° 0: 0x182 (TPDO1 of node 2) is translated to 0x602 (SDO request to "
                    "node 2): the frame arrives on Can1 in another CANopen role."},
           {"role",
            {{{"cobid", 0x182}, {"name", "TPDO1 of node 2"}},
             {{"cobid", 0x602}, {"name", "SDO request to node 2"}}}}}}},
        {"two originals onto one identifier, one without a role",
         CobIds(CobId("0x010", "0x201") + CobId("0x182", "0x201")),
         "warning: Table Can0 to Can1: 0x010 in N° 0 and 0x182 (TPDO1 of node 2) in N° 1 are both translated "
         "to "
         "0x201 (RPDO1 of node 1): on Can1 their frames cannot be told apart.\n",
         {{{"kind", "warning"},
           {"text",
            "Table Can0 to Can1: 0x010 in N° 0 and 0x182 (TPDO1 of node 2) in N° 1 are both translated to "
            "0x201 (RPDO1 of node 1): on Can1 their frames cannot be told apart."},
           {"role",
            {{{"cobid", 0x010}, {"name", nullptr}},
             {{"cobid", 0x182}, {"name", "TPDO1 of node 2"}},
             {{"cobid", 0x201}, {"name", "RPDO1 of node 1"}}}}}}},
        {"the table's PDO renamed",
         CobIds(CobId("0x181", "0x185")),
         "warning: rpdodef.xml row 1 (PDO From Can0 to Can1): cobid 0x181 (TPDO1 of node 1) is translated by "
         "Table Can0 to Can1 N° 0 to 0x185 (TPDO1 of node 5): the frame is 0x181 on Can0 and 0x185 on Can1, "
         "and "
         "this row names it by 0x181.\n",
         {{{"kind", "warning"},
           {"text",
            "rpdodef.xml row 1 (PDO From Can0 to Can1): cobid 0x181 (TPDO1 of node 1) is translated by "
            "Table Can0 to Can1 N° 0 to 0x185 (TPDO1 of node 5): the frame is 0x181 on Can0 and 0x185 on "
            "Can1, and this row names it by 0x181."},
           {"role",
            {{{"cobid", 0x181}, {"name", "TPDO1 of node 1"}},
             {{"cobid", 0x185}, {"name", "TPDO1 of node 5"}}}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        CopySampleProject(dir);
        // Every case gets the same single PDO row, 0x181. Only the third table translates 0x181,
        // and the "1 warning" count shows that this row adds no finding of its own.
        WriteText(dir / "P/rpdodef.xml",
                  "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"2\" posind=\"0\" "
                  "n_tpdo=\"1\"/></rpdodef>");
        WriteText(dir / "P/CanCanCobID.xml", c.cobIds);
        const RunResult text = RunCli(dir, "check --project P");
        // Warnings only, so both the text run and the JSON run exit 2.
        EXPECT_EQ(text.exitCode, 2);
        EXPECT_EQ(text.out, c.text + "0 errors, 1 warning\n");
        const RunResult json = RunCli(dir, "check --project P --json");
        EXPECT_EQ(json.exitCode, 2);
        // Only the findings array is compared, so other keys in the JSON output do not affect the
        // test.
        EXPECT_EQ(nlohmann::json::parse(json.out)["findings"], c.findings) << json.out;
    }
}

} // namespace
