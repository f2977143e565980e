// table import and check on projects whose CANopen tables are filled, as a CANopen engineer uses them.

#include "CliSupport.h"

#include <gtest/gtest.h>

#include <string>

using namespace zantor::test;

namespace {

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
    WriteText(dir / "P/sdopdo.xml",
              "<sdopdo><row index=\"0x2000\" subindex=\"0\" nrpdo=\"1\" poscomp=\"0\"/>"
              "<row index=\"0x2001\" subindex=\"0\" nrpdo=\"2\" poscomp=\"0\"/></sdopdo>");
}

TEST(CliCanopenTables, ASemicolonSeparatedSheetImportsAsTheCommaSeparatedOne) {
    TempDir dir;
    CopySampleProject(dir);
    WritePdosWithEntries(dir);
    ASSERT_EQ(RunCli(dir, "table export --project P --table rpdodef").exitCode, 0);
    const std::string before = ReadText(dir / "P/rpdodef.xml");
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
    const RunResult r = RunCli(dir, "table import --project P --table rpdodef book.csv");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "P/sdopdo.xml"),
              "<sdopdo><row index=\"0x2000\" subindex=\"0\" nrpdo=\"2\" poscomp=\"0\"/>"
              "<row index=\"0x2001\" subindex=\"0\" nrpdo=\"1\" poscomp=\"0\"/></sdopdo>");
}

} // namespace
