#include "CliSupport.h"

#include "cobid/CobIdFile.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace zantor;
using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

const fs::path kSamples = ZANTOR_SAMPLES;

const std::string kReadOnlyWarning =
    " Modify CobID while Positive Implementation is off: imported as the file holds it, shown read-only in "
    "the editor and used by the device image.\n";

// A project whose COB-ID file is as the editor writes it under the network type.
void MakeProject(const TempDir& dir, int type, bool positive) {
    fs::create_directories(dir / "P/bin");
    WriteText(dir / "P/pargen.xml",
              PargenText({"5", "5", std::to_string(type), positive ? "1" : "0", "0", "0"}));
    const std::size_t rows = type == 0 ? 2048 : 2000;
    DirectionTable c0(rows), c1(rows);
    c0[0] = {"0x181", "0x1A1", "TPDO1, node 1"};
    c0[1] = {"0x182", "", "\"quoted\"; with a semicolon"};
    c0[2] = {"", "0x5", "modified only"};
    c0[3] = {"", "", "description only"};
    c1[0] = {"384", "385", "decimal"};
    c1[1] = {"$200", "0x200", "two\nlines"};
    WriteCobIdFile(dir / "P/CanCanCobID.xml", c0, c1);
}

} // namespace

// The export of a table imports back into it unchanged: the sample project, and projects of both network
// types, in both directions. Modified COB-IDs under a cleared positive-implementation flag are taken, with
// a warning and exit code 2.
TEST(CliCobIdCsv, ExportThenImportLeavesTheFileAsItWas) {
    struct Case {
        const char* name;
        int type; // -1: the sample project
        bool positive;
        int exitCodes[2]; // per direction
        std::string errs[2];
    } const cases[] = {
        {"sample project",
         -1,
         false,
         {2, 2},
         {"warning: Lines 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 and 22 more set" + kReadOnlyWarning,
          "warning: Lines 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 and 14 more set" + kReadOnlyWarning}},
        {"CAN 2.0A",
         0,
         false,
         {2, 2},
         {"warning: Lines 2 and 4 set" + kReadOnlyWarning, "warning: Lines 2 and 3 set" + kReadOnlyWarning}},
        {"CAN 2.0B",
         1,
         false,
         {2, 2},
         {"warning: Lines 2 and 4 set" + kReadOnlyWarning, "warning: Lines 2 and 3 set" + kReadOnlyWarning}},
        {"CAN 2.0B, positive implementation", 1, true, {0, 0}, {"", ""}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        if (c.type < 0) {
            fs::copy(kSamples / "PROJECTS/Demo", dir / "P", fs::copy_options::recursive);
        } else {
            MakeProject(dir, c.type, c.positive);
        }
        const std::string before = ReadText(dir / "P/CanCanCobID.xml");
        for (int direction : {0, 1}) {
            SCOPED_TRACE(testing::Message() << c.name << ", direction " << direction);
            const std::string d = std::to_string(direction);
            RunResult r = RunCli(dir, "cobid export --project P --direction " + d + " out.csv");
            ASSERT_EQ(r.exitCode, 0) << r.err;
            r = RunCli(dir, "cobid import --project P --direction " + d + " out.csv");
            EXPECT_EQ(r.exitCode, c.exitCodes[direction]);
            EXPECT_EQ(r.err, c.errs[direction]);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(ReadText(dir / "P/CanCanCobID.xml"), before);
        }
    }
    // The sample project still checks clean.
    TempDir dir;
    fs::copy(kSamples / "PROJECTS/Demo", dir / "P", fs::copy_options::recursive);
    EXPECT_EQ(RunCli(dir, "cobid export --project P --direction 0 out.csv").exitCode, 0);
    EXPECT_EQ(RunCli(dir, "cobid import --project P --direction 0 out.csv").exitCode, 2);
    const RunResult check = RunCli(dir, "check --project P");
    EXPECT_EQ(check.exitCode, 0);
    EXPECT_EQ(check.out, "no problems\n");
}

// The README's header, the lines "inspect --csv" prints and a spreadsheet's semicolons all import.
TEST(CliCobIdCsv, OtherHeadersAndSemicolonsImport) {
    TempDir dir;
    MakeProject(dir, 0, true);
    struct Case {
        const char* name;
        std::string csv;
        std::vector<CobIdPair> rows;
    } const cases[] = {
        {"the README's header",
         "original,modified,description\n0x100,0x101,motor\n",
         {{"0x100", "0x101", "motor"}}},
        {"semicolons",
         "Original CobID;Modify CobID;Description\r\n0x100;;a, b\r\n0x7FF;1;\r\n",
         {{"0x100", "", "a, b"}, {"0x7FF", "1", ""}}},
        {"semicolons without header", "1;2;x\n", {{"1", "2", "x"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(dir / "in.csv", c.csv);
        const RunResult r = RunCli(dir, "cobid import --project P --direction 1 in.csv");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.err, "");
        const DirectionTable table = ReadDirectionTable(dir / "P/CanCanCobID.xml", Direction::Can1_to_Can0);
        for (std::size_t n = 0; n < c.rows.size(); ++n)
            EXPECT_EQ(table[n], c.rows[n]) << n;
        EXPECT_EQ(table[c.rows.size()], CobIdPair{});
    }

    // What an image holds goes back into a table: the sample's device 0 image into Device 1 to Device 0.
    TempDir sample;
    fs::copy(kSamples / "PROJECTS/Demo", sample / "P", fs::copy_options::recursive);
    ASSERT_EQ(RunCli(sample, "build --project P --device 0").exitCode, 0);
    RunResult r = RunCli(sample, "inspect P/bin/bank1.bin --csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    WriteText(sample / "image.csv", r.out);
    r = RunCli(sample, "cobid import --project P --direction 1 image.csv");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.err.rfind("warning: Lines 2, 3, 4, ", 0), 0u) << r.err;
    const DirectionTable c0 = ReadDirectionTable(sample / "P/CanCanCobID.xml", Direction::Can0_to_Can1);
    const DirectionTable c1 = ReadDirectionTable(sample / "P/CanCanCobID.xml", Direction::Can1_to_Can0);
    EXPECT_EQ(c1[0], (CobIdPair{"0x000", "0x000", ""}));
    // The image lists the sample's originals in ascending order, each with its replacement.
    EXPECT_NE(std::find(c1.begin(), c1.end(), CobIdPair{"0x181", "0x1A1", ""}), c1.end());
    EXPECT_EQ(std::count_if(c1.begin(), c1.end(), [](const CobIdPair& p) { return !p.original.empty(); }),
              std::count_if(c0.begin(), c0.end(), [](const CobIdPair& p) { return !p.original.empty(); }));
    // Device 1's image now holds what device 0's does.
    ASSERT_EQ(RunCli(sample, "build --project P --device 1").exitCode, 0);
    r = RunCli(sample, "inspect P/bin/bank1.bin --csv");
    EXPECT_EQ(r.out, ReadText(sample / "image.csv"));
}
