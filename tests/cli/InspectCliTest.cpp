/*
 * Drives zantor-cli's inspect, check and diff commands on fixture projects, firmware files and
 * bank images, comparing stdout, stderr and exit codes in full. inspect prints an image's settings
 * and identifier table, or, with --project and --device, compares it against what that project
 * would build. check lists every problem in a project, and diff compares two projects by meaning.
 * The exit codes follow one pattern: 0 for a clean result, 2 for differences or warnings only, 1
 * for errors or refusals. Each case works in its own TempDir, filled by MakeProject or by a
 * prepare step.
 */
#include "CliSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sys/wait.h>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

const fs::path kFixtures = ZANTOR_FIXTURES;

// Wraps the absolute fixture path in single quotes so it reaches the command line as one word.
std::string Fixture(const std::string& name) {
    return "'" + (kFixtures / name).string() + "'";
}

// A golden image project's two XML files in dir/P with an empty bin folder, the golden template in
// dir/MASTER/T.sx.
void MakeProject(const TempDir& dir, const std::string& project) {
    fs::create_directories(dir / "P/bin");
    for (const char* name : {"pargen.xml", "CanCanCobID.xml"})
        fs::copy_file(kFixtures / "image" / project / name, dir / "P" / name);
    // The template is placed at MASTER/T.sx, so update --template MASTER/T.sx writes P/New_T.sx.
    fs::create_directories(dir / "MASTER");
    fs::copy_file(kFixtures / "firmware/golden_template.sx", dir / "MASTER/T.sx");
}

// Replaces the first occurrence only. If from is missing, the assertion fails and returns from
// this helper alone, so the calling test goes on with the file untouched.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = ReadText(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    WriteText(file, text.replace(at, from.size(), to));
}

// The text of the golden CAN 2.0B firmware without the record at one address.
std::string WithoutRecord(const std::string& address) {
    std::string text = ReadText(kFixtures / "firmware/golden_New_can20b.sx");
    // An S2 record line starts with S2, its byte count 24 hex and a 24-bit address, so S224388040
    // finds the record at 0x388040. The leading newline keeps a match inside another record's data
    // from counting.
    const std::size_t at = text.find("\nS224" + address);
    // Erases from the record's first character through its closing newline, because the count runs
    // from at+1 to the next newline inclusive. With 0x24 bytes per record, of which 3 are address
    // and 1 is checksum, 32 data bytes go, which is why the hole reads 0x388040 to 0x38805F.
    return text.erase(at + 1, text.find('\n', at + 1) - at);
}

// Expected printout for the CAN 2.0B device 0 bank image, shared with the firmware case, which
// adds only its bank 2 line. Under CAN 2.0B the listing says Pairs, uses eight-digit identifiers,
// has no identifier map, and can show the same original 0x200 twice.
const std::string kCan20bDevice0 = "Baud code: 7 (500 kbit/s)\n"
                                   "Network type: 1 (CAN 2.0B)\n"
                                   "Positive implementation: 0 (off)\n"
                                   "Baud rate set with dip switch: 0 (no)\n"
                                   "Pairs: 7\n"
                                   "  0x00000000 -> 0x00ABCDEF\n"
                                   "  0x00000100 -> 0x00000100\n"
                                   "  0x00000200 -> 0x10000200\n"
                                   "  0x00000200 -> 0x10000201\n"
                                   "  0x00000300 -> 0x00000301\n"
                                   "  0x0CF00400 -> 0x0CF00401\n"
                                   "  0x1FFFFFFF -> 0x00000000\n";

} // namespace

// prepare is set only for the F.bin case; the other fixture paths are absolute, so the fresh
// folder matters only there. --csv works before or after the file, and a template that was never
// patched reports bank 1 as holding no image.
TEST(InspectCli, ShowsTheGoldenImagesInWords) {
    struct Case {
        std::string arguments;
        std::string out;
        std::function<void(const TempDir&)> prepare;
    } const cases[] = {
        {Fixture("image/can20a_positive0/bank1.bin"),
         "Baud code: 6 (250 kbit/s)\n"
         "Network type: 0 (CAN 2.0A)\n"
         "Positive implementation: 0 (off)\n"
         "Baud rate set with dip switch: 1 (yes)\n"
         "Identifiers listed: 5\n"
         "  0x000 -> 0x7FF  CANopen: NMT -> -\n"
         "  0x00C -> 0x00D\n"
         "  0x0A0 -> 0x0A1  CANopen: EMCY of node 32 -> EMCY of node 33\n"
         "  0x181 -> 0x181  CANopen: TPDO1 of node 1 -> TPDO1 of node 1\n"
         "  0x7FF -> 0x000  CANopen: - -> NMT\n"
         "Identifier map: agrees with the table\n"},
        {Fixture("image/can20a_positive1/device1/bank1.bin"),
         "Baud code: 9 (1000 kbit/s)\n"
         "Network type: 0 (CAN 2.0A)\n"
         "Positive implementation: 1 (on)\n"
         "Baud rate set with dip switch: 1 (yes)\n"
         "Identifiers listed: 3\n"
         "  0x007 -> 0x007\n"
         "  0x400 -> 0x3FF  CANopen: - -> TPDO3 of node 127\n"
         "  0x581 -> 0x601  CANopen: SDO response of node 1 -> SDO request to node 1\n"
         "Identifier map: agrees with the table\n"},
        {Fixture("image/can20b/bank1.bin"), kCan20bDevice0},
        {Fixture("image/can20b/device1/bank1.bin"), "Baud code: 5 (125 kbit/s)\n"
                                                    "Network type: 1 (CAN 2.0B)\n"
                                                    "Positive implementation: 0 (off)\n"
                                                    "Baud rate set with dip switch: 0 (no)\n"
                                                    "Pairs: 3\n"
                                                    "  0x00000010 -> 0x1FFFFFFF\n"
                                                    "  0x00000300 -> 0x00000300\n"
                                                    "  0x18FF0001 -> 0x18FF0101\n"},
        {Fixture("firmware/golden_New_can20b.sx"), kCan20bDevice0 + "Bank 2: 0xFF throughout\n"},
        {"--csv " + Fixture("image/can20a_positive1/device1/bank1.bin"),
         "original,replacement\n0x007,0x007\n0x400,0x3FF\n0x581,0x601\n"},
        {Fixture("image/can20b/device1/bank1.bin") + " --csv",
         "original,replacement\n0x00000010,0x1FFFFFFF\n0x00000300,0x00000300\n0x18FF0001,0x18FF0101\n"},
        {"'" + (fs::path(ZANTOR_SAMPLES) / "MASTER/KS40913RT.sx").string() + "'",
         "Bank 1: 0xFF throughout, no image in it\nBank 2: 0xFF throughout\n"},
        {"F.bin",
         "Baud code: 1 (10 kbit/s)\n"
         "Network type: 0 (CAN 2.0A)\n"
         "Positive implementation: 1 (on)\n"
         "Baud rate set with dip switch: 0 (no)\n"
         "Identifiers listed: 4\n"
         "  0x001 -> 0x002\n"
         "  0x03F -> 0x040\n"
         "  0x080 -> 0x082  CANopen: SYNC -> EMCY of node 2\n"
         "  0x7FF -> 0x7FF\n"
         "Identifier map: disagrees with the table\n"
         "  marked but not listed: 0x000, 0x002\n"
         "  listed but not marked: 0x001\n"
         "Not as a build writes it:\n"
         "  The table place of identifier 0x0A0 holds 0x00A1 0xFFFF, neither the identifier nor 0xFFFF.\n",
         [](const TempDir& d) {
             std::string bytes = ReadText(kFixtures / "image/can20a_positive1/bank1.bin");
             bytes[0x2328] = 0x05; // identifiers 0 and 2 marked, 1 not
             // Each identifier has four bytes in the table, so identifier 0x0A0 sits at 0x280.
             // Writing 0xA1 then 0x00 makes its first 16-bit word read 0x00A1, low byte first,
             // while the second word stays 0xFFFF; the printout flags this pair as neither the
             // identifier nor 0xFFFF.
             bytes[4 * 0x0A0] = static_cast<char>(0xA1);
             bytes[4 * 0x0A0 + 1] = 0;
             WriteText(d / "F.bin", bytes);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        TempDir dir;
        if (c.prepare) c.prepare(dir);
        const RunResult r = RunCli(dir, "inspect " + c.arguments);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

// update, then inspect the firmware and bank1.bin it wrote against the project: they match for the
// device they were built for and differ for the other.
TEST(InspectCli, VerifiesWhatUpdateWrote) {
    // bank2 is the text expected after "Bank 2: " at the end of the plain printout of the
    // firmware.
    struct Case {
        const char* project;
        int device;
        const char* bank2;
    } const cases[] = {
        {"can20a_positive0", 0, "0xFF throughout"},
        {"can20a_positive0", 1, "0xFF throughout"},
        {"can20a_positive1", 0,
         "the other device's half of the identifier map, nothing marked (a Device 0 image)"},
        {"can20a_positive1", 1, "0xFF throughout"},
        {"can20b", 0, "0xFF throughout"},
        {"can20b", 1, "0xFF throughout"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.project << " device " << c.device);
        TempDir dir;
        MakeProject(dir, c.project);
        const std::string device = std::to_string(c.device), other = std::to_string(1 - c.device);
        // update with --template writes both P/New_T.sx and P/bin/bank1.bin, which the inner loop
        // then checks.
        ASSERT_EQ(RunCli(dir, "update --project P --device " + device + " --template MASTER/T.sx").exitCode,
                  0);

        const RunResult shown = RunCli(dir, "inspect P/New_T.sx");
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        // Only the last line is compared. Under can20a_positive1, a device 0 build fills bank 2
        // with the other device's half of the identifier map, while every other build here leaves
        // it at 0xFF.
        EXPECT_TRUE(shown.out.ends_with(std::string("\nBank 2: ") + c.bank2 + "\n")) << shown.out;
        for (const char* file : {"P/New_T.sx", "P/bin/bank1.bin"}) {
            SCOPED_TRACE(file);
            // Verifying against the project and device it was built for must print matches and
            // exit 0, for the firmware and the bare bank image alike.
            const RunResult same =
                RunCli(dir, std::string("inspect ") + file + " --project P --device " + device);
            EXPECT_EQ(same.exitCode, 0) << same.err;
            EXPECT_EQ(same.out, "matches\n");
            // The option order is swapped here. Checking against the other device must exit 2 and
            // name at least one field with its expected value.
            const RunResult differ =
                RunCli(dir, std::string("inspect ") + file + " --device " + other + " --project P");
            EXPECT_EQ(differ.exitCode, 2) << differ.err;
            EXPECT_NE(differ.out.find(": expected "), std::string::npos) << differ.out;
        }
    }
}

// Each case builds device 0 and then changes the project or the image. Verification therefore
// compares the old build with the changed expectation and prints one line per difference.
TEST(InspectCli, VerifyNamesEachDifference) {
    struct Case {
        const char* name;
        const char* project;
        std::function<void(const TempDir&)> change; // after the build
        const char* file;
        std::string out;
    } const cases[] = {
        {"a setting", "can20b", [](const TempDir& d) { Replace(d / "P/pargen.xml", "<Boud0>6", "<Boud0>1"); },
         "P/New_T.sx", "baud code: expected 2 (20 kbit/s), found 7 (500 kbit/s)\n"},
        {"a replacement under CAN 2.0B", "can20b",
         [](const TempDir& d) {
             // Mod_CobID 0x301 becomes 0x302, so the table entry for original 0x300 is expected as
             // 0x00000302 while the build holds 0x00000301.
             Replace(d / "P/CanCanCobID.xml", "Mod_CobID=\"0x301\"", "Mod_CobID=\"0x302\"");
         },
         "P/bin/bank1.bin", "table entry 0x00000300: expected 0x00000302, found 0x00000301\n"},
        {"a row removed under CAN 2.0A", "can20a_positive1",
         [](const TempDir& d) {
             // Removing the row whose modified COB-ID is written $40 leaves 0x03F unlisted in the
             // expectation, while the build still lists it as 0x040, so $40 reads as hex.
             Replace(d / "P/CanCanCobID.xml", "<row Orig_CobID=\"0x3F\" Mod_CobID=\"$40\" Desc=\"\"/>", "");
         },
         "P/New_T.sx", "table entry 0x03F: expected not listed, found 0x040\n"},
        {"the positive implementation, and with it bank 2", "can20a_positive1",
         [](const TempDir& d) { Replace(d / "P/pargen.xml", "<Positive>1", "<Positive>0"); }, "P/New_T.sx",
         "positive byte: expected 0, found 1\n"
         "bank 2, offset 0x2328: expected 0xFF, found 0x00 (256 bytes differ there and beyond)\n"},
        {"a byte outside every field", "can20a_positive0",
         [](const TempDir& d) {
             std::string bytes = ReadText(d / "P/bin/bank1.bin");
             // Offset 0x2000 lies in no field of a can20a_positive0 image, so the report names
             // only the bank and the offset.
             bytes[0x2000] = 0;
             WriteText(d / "P/bin/bank1.bin", bytes);
         },
         "P/bin/bank1.bin", "bank 1, offset 0x2000: expected 0xFF, found 0x00\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeProject(dir, c.project);
        ASSERT_EQ(RunCli(dir, "update --project P --device 0 --template MASTER/T.sx").exitCode, 0);
        c.change(dir);
        // In the setting case, Boud0 6 built baud code 7, and Boud0 1 expects code 2, so the code
        // is the index plus one. Turning Positive off also expects bank 2 to hold 0xFF from offset
        // 0x2328 on, where 256 bytes of the build differ.
        const RunResult r = RunCli(dir, std::string("inspect ") + c.file + " --project P --device 0");
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(InspectCli, RefusesFilesWithoutAWholeImage) {
    // Bank 1 spans 0x388000 to 0x38BFFF, which is 0x4000 or 16384 bytes, the same size inspect
    // accepts for a bare bank image. Removing the record at 0x388040 leaves 32 bytes unwritten.
    const std::string bank1Hole =
        "The firmware file \"F.sx\" does not hold banks 1 and 2 whole.\n"
        "Bank 1 (0x388000 to 0x38BFFF): nothing is written at 0x388040 to 0x38805F.\n";
    // Every case here is refused with exit 1 and an empty stdout. The hole is reported the same
    // way with or without --project, so completeness is checked whether or not a comparison was
    // asked for.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> prepare;
        std::string arguments;
        std::string err;
    } const cases[] = {
        {"a hole in bank 1", [](const TempDir& d) { WriteText(d / "F.sx", WithoutRecord("388040")); },
         "inspect F.sx", bank1Hole},
        {"a hole in bank 1, verified",
         [](const TempDir& d) { WriteText(d / "F.sx", WithoutRecord("388040")); },
         "inspect F.sx --project P --device 0", bank1Hole},
        {"the template, never patched",
         [](const TempDir& d) { fs::copy_file(kFixtures / "firmware/golden_template.sx", d / "F.sx"); },
         "inspect F.sx",
         "The firmware file \"F.sx\" does not hold banks 1 and 2 whole.\n"
         "Bank 1 (0x388000 to 0x38BFFF): nothing is written at 0x388040 to 0x38BFDF.\n"
         "Bank 2 (0x398000 to 0x39BFFF): nothing is written at 0x398020 to 0x39BFFF.\n"},
        {"a broken checksum",
         [](const TempDir& d) {
             fs::copy_file(kFixtures / "firmware/golden_New_can20b.sx", d / "F.sx");
             // Changes the first data byte of the record at 0x388000 from 00 to 01 without
             // changing its checksum, so that line fails.
             Replace(d / "F.sx", "S22438800000", "S22438800001");
         },
         "inspect F.sx",
         "The firmware file \"F.sx\" has a broken record on line 4: its checksum is wrong.\n"},
        {"neither kind of file", [](const TempDir& d) { WriteText(d / "F.bin", std::string(100, '\xFF')); },
         "inspect F.bin",
         "The file \"F.bin\" is neither a bank image of 16384 bytes nor an S-record firmware file: it holds "
         "100 "
         "bytes, not all of them text.\n"},
        {"no table to print", [](const TempDir& d) { WriteText(d / "F.bin", std::string(16384, '\xFF')); },
         "inspect --csv F.bin",
         "The image holds no table that can be read: its network type is 255 (neither CAN 2.0A nor CAN "
         "2.0B).\n"},
        {"no file", {}, "inspect F.bin", "Cannot open file \"F.bin\". No such file or directory\n"},
        {"--project without --device",
         {},
         "inspect F.bin --project P",
         "zantor-cli: --project requires --device. Run with --help for more information.\n"},
        {"--csv with --project",
         {},
         "inspect F.bin --csv --project P --device 0",
         "zantor-cli: --csv excludes --project. Run with --help for more information.\n"},
        {"a device that is not there",
         {},
         "inspect F.bin --project P --device 2",
         "zantor-cli: --device: must be 0 or 1, not '2'. Run with --help for more information.\n"},
    };
    // MakeProject gives every case a P folder, so the --project cases fail on their options rather
    // than on a missing project.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeProject(dir, "can20b");
        // A 16384-byte file of 0xFF is taken as a bank image, and its network-type byte then reads
        // as 255.
        if (c.prepare) c.prepare(dir);
        const RunResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

// The exit code follows the worst finding: 1 with any error, 2 with warnings only, 0 with none.
// stdout ends with the counts, or with "no problems".
TEST(CheckCli, ListsEveryProblemAndExitsByTheWorst) {
    struct Case {
        const char* name;
        fs::path project; // copied to P
        std::function<void(const TempDir&)> change;
        int exitCode;
        std::string out;
    } const cases[] = {
        {"errors in both tables and both kinds of warning",
         kFixtures / "check/errors_and_warnings",
         {},
         1,
         "error: The file \"P/pargen.xml\" holds Boud1 9; it must be a baud-rate index from 0 (10 kbit/s) to "
         "8 "
         "(1000 kbit/s). Set it in Set Communication.\n"
         "error: Table Can0 to Can1. Error in row 2. The CobID must between 0x0000 0000 and 0x1FFF FFFF (N° "
         "0, "
         "Original CobID '0x20000000')\n"
         "error: Table Can0 to Can1. Error in row 5. The CobID must between 0x0000 0000 and 0x1FFF FFFF (N° "
         "3, "
         "Modify CobID '12 ')\n"
         "warning: Table Can0 to Can1: the original CobID 0x00000003 is in N° 3 and 5; the image lists them "
         "all, "
         "one after the other.\n"
         "warning: Table Can0 to Can1 has 2048 filled rows, and an image holds 2000 pairs: the build drops "
         "those "
         "with the highest original CobIDs: 0x000007D2 (N° 2002), 0x000007D3 (N° 2003), 0x000007D4 (N° "
         "2004), "
         "0x000007D5 (N° 2005), 0x000007D6 (N° 2006), 0x000007D7 (N° 2007), 0x000007D8 (N° 2008), 0x000007D9 "
         "(N° 2009) and 38 more.\n"
         "warning: Table Can0 to Can1 has 2048 rows; the COB-ID editor shows the first 2000 and its next "
         "save "
         "drops the others, 48 of them not empty, from N° 2000 on.\n"
         "error: Table Can1 to Can0. Error in row 2. The CobID must between 0x0000 0000 and 0x1FFF FFFF (N° "
         "0, "
         "Original CobID '-1')\n"
         "error: Table Can1 to Can0. Error in row 3. The CobID must between 0x0000 0000 and 0x1FFF FFFF (N° "
         "1, "
         "Original CobID 'ABC')\n"
         "error: Table Can1 to Can0. Error in row 4. The CobID must between 0x0000 0000 and 0x1FFF FFFF (N° "
         "2, "
         "Modify CobID '0x20000000')\n"
         "warning: Table Can1 to Can0: the original CobID 0x00000100 is in N° 3 and 4; the image lists them "
         "all, "
         "one after the other.\n"
         "6 errors, 4 warnings\n"},
        {"the same original written two ways",
         kFixtures / "image/can20a_positive0",
         {},
         2,
         "warning: Table Can0 to Can1: the original CobID 0x181 is in N° 0 and 2; only the last counts in "
         "the "
         "image, which gives 0x181.\n"
         "0 errors, 1 warning\n"},
        {"the sample project", fs::path(ZANTOR_SAMPLES) / "PROJECTS/Demo", {}, 0, "no problems\n"},
        {"a new project, its tables never saved", kFixtures / "image/can20b",
         [](const TempDir& d) { fs::remove(d / "P/CanCanCobID.xml"); }, 2,
         "warning: Cannot open file \"P/CanCanCobID.xml\". No such file or directory\n"
         "  Both COB-ID tables are checked as empty; no image can be built before the file is written. A new "
         "project has no COB-ID tables until they are saved once: open \"Set CobID Access\" and press OK, or "
         "run \"zantor-cli cobid import\".\n0 errors, 1 warning\n"},
        {"settings that do not read", kFixtures / "image/can20b",
         [](const TempDir& d) {
             // Only three settings are written and Type 3 is out of range. The errors therefore
             // cover a value that does not parse, an unknown network type, and positions 3 to 5
             // missing. Without a network type, the COB-IDs go unchecked against a range.
             WriteText(d / "P/pargen.xml", PargenText({"fast", "5", "3"}));
         },
         1,
         "error: 'fast' is not a valid integer value\n"
         "  Error in reading file \"P/pargen.xml\". The setting Boud0\n"
         "error: The file \"P/pargen.xml\" holds Type 3; it must be 0 (CAN 2.0A) or 1 (CAN 2.0B). Set it in "
         "Set "
         "Communication.\n"
         "error: Error in reading file \"P/pargen.xml\". The setting at position 3 is missing: six settings "
         "are "
         "needed\n"
         "error: Error in reading file \"P/pargen.xml\". The setting at position 4 is missing: six settings "
         "are "
         "needed\n"
         "error: Error in reading file \"P/pargen.xml\". The setting at position 5 is missing: six settings "
         "are "
         "needed\n"
         "warning: The COB-IDs are not checked against a range, as pargen.xml gives no network type.\n"
         "5 errors, 1 warning\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::create_directories(dir / "P");
        // Only pargen.xml and CanCanCobID.xml are copied, so check sees nothing else of the
        // fixture project.
        for (const char* name : {"pargen.xml", "CanCanCobID.xml"})
            fs::copy_file(c.project / name, dir / "P" / name);
        // The new-project case deletes CanCanCobID.xml here, and check reports that as a warning,
        // not an error.
        if (c.change) c.change(dir);
        const RunResult r = RunCli(dir, "check --project P");
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
    TempDir dir;
    // With no P folder at all, the option parser rejects --project before check runs.
    EXPECT_EQ(RunCli(dir, "check --project P").err,
              "zantor-cli: --project: Directory does not exist: P. Run with --help for more information.\n");
}

// diff prints changes in the settings and in each direction's table by value, so the same project
// written in other forms compares equal. Swapping the two projects turns added into removed and
// reverses each changed pair.
TEST(DiffCli, ComparesByMeaning) {
    struct Case {
        const char* a;
        const char* b;
        int exitCode;
        std::string out;
        std::string err;
    } const cases[] = {
        {"diff/base", "diff/same_other_forms", 0, "same meaning\n", ""},
        {"diff/base", "diff/changed", 2,
         "setting Boud0: 5 -> 6\n"
         "setting Positive: 1 -> 0\n"
         "Can0_to_Can1: changed 0x181 -> 0x202 (was 0x201)\n"
         "Can0_to_Can1: added 0x182 -> 0x203\n"
         "Can0_to_Can1: removed 0x300 -> 0x301\n"
         "Can1_to_Can0: changed 0x00A -> 0x00A (was 0x00B)\n",
         ""},
        {"diff/changed", "diff/same_other_forms", 2,
         "setting Boud0: 6 -> 5\n"
         "setting Positive: 0 -> 1\n"
         "Can0_to_Can1: changed 0x181 -> 0x201 (was 0x202)\n"
         "Can0_to_Can1: removed 0x182 -> 0x203\n"
         "Can0_to_Can1: added 0x300 -> 0x301\n"
         "Can1_to_Can0: changed 0x00A -> 0x00B (was 0x00A)\n",
         ""},
        {"diff/base", "check/errors_and_warnings", 1, "",
         "Table Can0 to Can1. Error in row 2. The CobID '0x20000000' is outside 0x00000000 to 0x1FFFFFFF\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        TempDir dir;
        for (const char* project : {c.a, c.b}) {
            // Fixture paths such as diff/base keep their folder under the TempDir, so the parent
            // folder must exist before the copy.
            fs::create_directories((dir / project).parent_path());
            fs::copy(kFixtures / project, dir / project, fs::copy_options::recursive);
        }
        const RunResult r = RunCli(dir, std::string("diff ") + c.a + " " + c.b);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, c.err);
    }
    TempDir dir;
    // Naming only one project is a usage error, reported with the zantor-cli: prefix.
    const RunResult r = RunCli(dir, "diff A");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err.rfind("zantor-cli: ", 0), 0u) << r.err;
}

TEST(InspectCli, HelpListsEachNewSubcommandOnOneLine) {
    TempDir dir;
    const RunResult help = RunCli(dir, "--help");
    ASSERT_EQ(help.exitCode, 0);
    for (const char* name : {"inspect", "check", "diff"}) {
        // In the help text, a subcommand line starts with two spaces, then the name and a space.
        const std::size_t at = help.out.find(std::string("\n  ") + name + " ");
        ASSERT_NE(at, std::string::npos) << name;
        const std::string line = help.out.substr(at + 1, help.out.find('\n', at + 1) - at - 1);
        // More than 40 characters means the description follows on the same line rather than on
        // the next one.
        EXPECT_GT(line.size(), 40u) << line;
    }
}
