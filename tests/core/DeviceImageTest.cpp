/*
 * Checks BuildDeviceImage by writing a pargen.xml and a CanCanCobID.xml into a temporary project,
 * building a BankSet for one device and comparing every bank byte with an expected set. Expected
 * sets start from banks 1 to 4 filled with 0xFF and overlay Spans, so each case names only the
 * bytes it changes. FirstDifference then reports the first bank and offset that disagree. Further
 * tests cover the 2000-pair limit of the CAN 2.0B list, rebuilding one set for the other device,
 * exact error texts with the image left as it was, and WriteBankFiles.
 */
#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "xmlfile/XmlFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zantor;
using zantor::test::TempDir;
using zantor::test::WriteText;

// Fields follow the element order Boud0, Boud1, Type, Positive, Baud_Dip_C0, Baud_Dip_C1 that
// PargenXml writes.
struct Settings {
    int boud0 = 5, boud1 = 5, type = 0, positive = 0, dip0 = 0, dip1 = 0;
};

std::string PargenXml(const Settings& s) {
    using std::to_string;
    return test::PargenText({to_string(s.boud0), to_string(s.boud1), to_string(s.type), to_string(s.positive),
                             to_string(s.dip0), to_string(s.dip1)});
}

// Device 0 reads the first table and device 1 the second, as the build cases show.
std::string CobIdXml(const DirectionTable& can0ToCan1, const DirectionTable& can1ToCan0) {
    return SerializeCobIdTables(can0ToCan1, can1ToCan0);
}

// A run of bytes expected in one bank (1 to 5); every byte not named keeps the bank's fill.
struct Span {
    // One-based bank number, turned into an index by Expected.
    int bank;
    std::size_t offset;
    std::vector<std::uint8_t> bytes;
};

Span Fill(int bank, std::size_t offset, std::size_t count, std::uint8_t value) {
    return {bank, offset, std::vector<std::uint8_t>(count, value)};
}

// Only banks 1 to 4 get the 0xFF fill; bank 5 keeps a fresh BankSet's content, matching builds
// that leave bank 5 alone.
BankSet Expected(const std::vector<Span>& spans) {
    BankSet set;
    for (int n = 0; n < 4; ++n)
        set.banks[n].fill(0xFF);
    for (const Span& s : spans)
        std::copy(s.bytes.begin(), s.bytes.end(), set.banks[s.bank - 1].begin() + s.offset);
    return set;
}

// Names the first differing byte, so a failure says where the layout went wrong.
std::string FirstDifference(const BankSet& actual, const BankSet& expected) {
    // Returns at the first mismatch, scanning from bank 1 offset 0 upward; an empty string means
    // the sets are equal.
    for (int n = 0; n < kBankCount; ++n)
        for (std::size_t i = 0; i < kBankSize; ++i)
            if (actual.banks[n][i] != expected.banks[n][i])
                return "bank " + std::to_string(n + 1) + " offset " + std::to_string(i) + ": got " +
                       std::to_string(actual.banks[n][i]) + ", expected " +
                       std::to_string(expected.banks[n][i]);
    return "";
}

class Project {
public:
    // Both files are written at construction into the project's own TempDir, so each case gets a
    // fresh project.
    Project(const Settings& settings, const DirectionTable& can0ToCan1, const DirectionTable& can1ToCan0) {
        WriteText(pargen(), PargenXml(settings));
        WriteText(cobid(), CobIdXml(can0ToCan1, can1ToCan0));
    }
    std::filesystem::path pargen() const { return dir_ / "pargen.xml"; }
    std::filesystem::path cobid() const { return dir_ / "CanCanCobID.xml"; }
    const TempDir& dir() const { return dir_; }

private:
    TempDir dir_;
};

struct BuildCase {
    const char* name;
    Settings settings;
    // 0 or 1; it chooses whose baud index, dip switch and table the build uses.
    int device;
    DirectionTable can0ToCan1;
    DirectionTable can1ToCan0;
    // Under CAN 2.0A the 256 bytes at 0x2328 hold one bit per original, at byte o/8 and bit o%8.
    // With Positive 0 the map stays 0xFF and each bit is cleared, so 0x7FF leaves 0x7F in the last
    // byte. With Positive 1 the map is zeroed and each bit set, and device 0 also zeroes the same
    // range in bank 2.
    std::vector<Span> expected;
};

const std::vector<BuildCase>& BuildCases() {
    // Bank 1 at 0x3EE4 holds the device's baud index plus one, then Type, Positive and the
    // device's dip switch: settings {0,8,0,0,1,1} on device 1 give {9,0,0,1}. Under CAN 2.0A an
    // original o fills four bytes at 4*o, the original and then the replacement, each
    // little-endian. An empty replacement repeats the original, so 0x100 gives 00 01 00 01 at
    // 0x400.
    static const std::vector<BuildCase> cases = {
        {"empty tables, CAN 2.0A, positive 0: map stays 0xFF",
         {5, 5, 0, 0, 0, 0},
         0,
         {},
         {},
         {{1, 0x3EE4, {6, 0, 0, 0}}}},
        {"empty tables, CAN 2.0A, positive 1, device 0: both map halves 0x00",
         {5, 5, 0, 1, 0, 0},
         0,
         {{"", "", ""}},
         {},
         {Fill(1, 0x2328, 256, 0x00), Fill(2, 0x2328, 256, 0x00), {1, 0x3EE4, {6, 0, 1, 0}}}},
        {"empty tables, CAN 2.0A, positive 1, device 1: bank 2 untouched",
         {5, 5, 0, 1, 0, 0},
         1,
         {},
         {},
         {Fill(1, 0x2328, 256, 0x00), {1, 0x3EE4, {6, 0, 1, 0}}}},
        {"CAN 2.0A 0x100 without modified, positive 1: maps to itself, one map bit set",
         {5, 5, 0, 1, 0, 0},
         0,
         {{"0x100", "", "x"}},
         {},
         {{1, 0x400, {0x00, 0x01, 0x00, 0x01}},
          Fill(1, 0x2328, 256, 0x00),
          {1, 0x2348, {0x01}},
          Fill(2, 0x2328, 256, 0x00),
          {1, 0x3EE4, {6, 0, 1, 0}}}},
        {"CAN 2.0A device 1, positive 0: its own table, baud and dip; highest id clears the last bit",
         {0, 8, 0, 0, 1, 1},
         1,
         {{"5", "6", ""}},
         {{"$7FF", "5", ""}, {"0", "2047", ""}},
         {{1, 0x1FFC, {0xFF, 0x07, 0x05, 0x00}},
          {1, 0x0000, {0x00, 0x00, 0xFF, 0x07}},
          {1, 0x2328, {0xFE}},
          {1, 0x2328 + 255, {0x7F}},
          {1, 0x3EE4, {9, 0, 0, 1}}}},
        {"CAN 2.0A same original twice: the later replacement wins, empty originals ignored",
         {2, 5, 0, 0, 1, 0},
         0,
         {{"16", "1", ""}, {"", "garbage", "ignored"}, {"0x10", "+2", ""}, {"", "", ""}},
         {},
         {{1, 0x40, {0x10, 0x00, 0x02, 0x00}}, {1, 0x2328 + 2, {0xFE}}, {1, 0x3EE4, {3, 0, 0, 1}}}},
        {"empty tables, CAN 2.0B: count 0",
         {5, 5, 1, 0, 0, 0},
         0,
         {},
         {},
         {{1, 0x3EE4, {6, 1, 0, 0}}, {1, 0x3F48, {0x00, 0x00}}}},
        {"CAN 2.0B sorted by original, each with its own replacement",
         {5, 5, 1, 1, 0, 1},
         1,
         {{"1", "2", ""}},
         {{"0x300", "3", ""}, {"", "", ""}, {"0x100", "", ""}, {"0x200", "0x1FFFFFFF", ""}},
         {{1, 0, {0x00, 0x01, 0, 0, 0x00, 0x01, 0, 0}},
          {1, 8, {0x00, 0x02, 0, 0, 0xFF, 0xFF, 0xFF, 0x1F}},
          {1, 16, {0x00, 0x03, 0, 0, 0x03, 0, 0, 0}},
          {1, 0x3EE4, {6, 1, 1, 1}},
          {1, 0x3F48, {3, 0}}}},
        {"CAN 2.0B equal originals keep file order; higher originals sort after",
         {5, 5, 1, 0, 0, 0},
         0,
         {{"0x1FFFFFFF", "1", ""}, {"7", "1", ""}, {"7", "2", ""}, {"0", "", ""}, {"7", "3", ""}},
         {},
         {{1, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
          {1, 8, {7, 0, 0, 0, 1, 0, 0, 0}},
          {1, 16, {7, 0, 0, 0, 2, 0, 0, 0}},
          {1, 24, {7, 0, 0, 0, 3, 0, 0, 0}},
          {1, 32, {0xFF, 0xFF, 0xFF, 0x1F, 1, 0, 0, 0}},
          {1, 0x3EE4, {6, 1, 0, 0}},
          {1, 0x3F48, {5, 0}}}},
        {"highest baud index on both ports, every flag set",
         {8, 8, 1, 1, 1, 1},
         1,
         {},
         {},
         {{1, 0x3EE4, {9, 1, 1, 1}}, {1, 0x3F48, {0, 0}}}},
    };
    return cases;
}

// Under CAN 2.0B the pairs sit in bank 1 as eight bytes each from offset 0: a 32-bit original,
// then a 32-bit replacement. They are sorted by original, with equal originals kept in file order,
// and their count is the 16-bit value at 0x3F48. For example, 0x100 with no replacement gives 00
// 01 00 00 00 01 00 00.
TEST(DeviceImage, BuildsTheLayoutOfEachCase) {
    for (const BuildCase& c : BuildCases()) {
        Project project(c.settings, c.can0ToCan1, c.can1ToCan0);
        BankSet set;
        // A row with an empty original is skipped even when its replacement is 'garbage'.
        BuildDeviceImage(set, project.pargen(), project.cobid(), Device::Of(c.device));
        EXPECT_EQ(FirstDifference(set, Expected(c.expected)), "") << c.name;
    }
}

TEST(DeviceImage, KeepsTheTwoThousandLowestOfMorePairs) {
    // 2048 rows, as a table written under CAN 2.0A, in descending order so the sort has work to do.
    DirectionTable rows;
    for (int i = 2047; i >= 0; --i)
        rows.push_back({std::to_string(i * 3), std::to_string(i), ""});
    // Type 1 in the settings, so the table is read as CAN 2.0B, and its 2048 pairs exceed the 2000
    // the list holds.
    Project project({5, 5, 1, 0, 0, 0}, rows, {});
    BankSet set;
    BuildDeviceImage(set, project.pargen(), project.cobid(), Device::Zero());

    // 2000 is 0x07D0, written low byte first at 0x3F48.
    std::vector<Span> spans = {{1, 0x3EE4, {6, 1, 0, 0}}, {1, 0x3F48, {0xD0, 0x07}}};
    // Only the 2000 lowest originals, 0 to 5997 in steps of 3, are kept; each replacement equals
    // its slot number k.
    for (std::uint32_t k = 0; k < 2000; ++k) {
        std::uint32_t o = 3 * k;
        spans.push_back(
            {1,
             8 * k,
             {std::uint8_t(o), std::uint8_t(o >> 8), 0, 0, std::uint8_t(k), std::uint8_t(k >> 8), 0, 0}});
    }
    EXPECT_EQ(FirstDifference(set, Expected(spans)), "");
}

TEST(DeviceImage, CapsTheCountOfAHugeTableInsteadOfWrappingIt) {
    // 65537 pairs would wrap a 16-bit count to 1; the device still gets its 2000 lowest pairs.
    std::vector<IdPair> pairs;
    for (std::uint32_t i = 65537; i-- > 0;)
        pairs.push_back({i, i + 1});
    BankSet set;
    set.banks[0].fill(0xFF);
    // Returns the count written, not the input size.
    EXPECT_EQ(BuildPairList(set, pairs), 2000u);
    // Slot 1999 holds original 1999 = 0x07CF and replacement 2000 = 0x07D0, so the low bytes are
    // 0xCF and 0xD0.
    EXPECT_EQ(set.banks[0][8 * 1999], 0xCF); // original 1999
    EXPECT_EQ(set.banks[0][8 * 1999 + 4], 0xD0);
    // Slot 2000 keeps the 0xFF fill, so nothing is written past the limit.
    EXPECT_EQ(set.banks[0][8 * 2000], 0xFF);
}

TEST(DeviceImage, RebuildLeavesNothingOfTheOtherDeviceAndNeverTouchesBank5) {
    // Device 0's table maps original 1 and device 1's maps original 2, both to themselves, with
    // Positive 1.
    Project project({5, 5, 0, 1, 0, 0}, {{"1", "", ""}}, {{"2", "", ""}});
    BankSet set;
    // A mark in bank 5 that neither build may overwrite.
    set.banks[4][7] = 0x42;
    BuildDeviceImage(set, project.pargen(), project.cobid(), Device::Zero());
    BuildDeviceImage(set, project.pargen(), project.cobid(), Device::One());
    // Only device 1's entry for original 2 remains. Device 0's entry at offset 4 and its zeroed
    // bank 2 map are gone, and map byte 0 is 0x04 for bit 2.
    BankSet expected = Expected(
        {{1, 8, {2, 0, 2, 0}}, Fill(1, 0x2328, 256, 0x00), {1, 0x2328, {0x04}}, {1, 0x3EE4, {6, 0, 1, 0}}});
    expected.banks[4][7] = 0x42;
    EXPECT_EQ(FirstDifference(set, expected), "");
}

struct ErrorCase {
    const char* name;
    std::string pargen;
    std::string cobid; // empty: no CanCanCobID.xml
    int device;
    std::string message; // "@" stands for the folder of the project
};

std::string ReplaceFolder(std::string text, const std::filesystem::path& folder) {
    for (std::size_t at; (at = text.find('@')) != std::string::npos;)
        text.replace(at, 1, folder.string());
    return text;
}

TEST(DeviceImage, RefusesBadInputWithTheUsersTextAndKeepsTheImage) {
    const std::string a = PargenXml({5, 5, 0, 0, 0, 0});
    const std::string b = PargenXml({5, 5, 1, 0, 0, 0});
    // Writes the same rows to both directions, so a case for device 0 or device 1 meets the same
    // content.
    auto table = [](const DirectionTable& rows) { return CobIdXml(rows, rows); };
    // Range errors count the first table row as row 2, so the second row is 'row 3', while reading
    // errors count from 'Row 1'. 0xFFFFFFFF is refused as outside the 29-bit range. A hand-edited
    // file with single quotes and a comment still parses far enough to reach the range check.
    const std::vector<ErrorCase> cases = {
        {"no CanCanCobID.xml", a, "", 0,
         "Cannot open file \"@/CanCanCobID.xml\". No such file or directory\nA new project has no COB-ID "
         "tables until they are saved once: open \"Set CobID Access\" and press OK, or run \"zantor-cli "
         "cobid "
         "import\"."},
        {"CAN 2.0A original beyond 0x7FF", a, table({{"1", "", ""}, {"0x800", "", ""}}), 0,
         "Table Can0 to Can1. Error in row 3. The CobID '0x800' is outside 0x000 to 0x7FF"},
        {"CAN 2.0A negative modified, device 1", a, table({{"", "", ""}, {"", "", ""}, {"5", "-1", ""}}), 1,
         "Table Can1 to Can0. Error in row 4. The CobID '-1' is outside 0x000 to 0x7FF"},
        {"CAN 2.0B original beyond 29 bits", b, table({{"0x20000000", "1", ""}}), 0,
         "Table Can0 to Can1. Error in row 2. The CobID '0x20000000' is outside 0x00000000 to 0x1FFFFFFF"},
        {"CAN 2.0B original that reads as negative", b, table({{"0xFFFFFFFF", "", ""}}), 1,
         "Table Can1 to Can0. Error in row 2. The CobID '0xFFFFFFFF' is outside 0x00000000 to 0x1FFFFFFF"},
        {"hexadecimal without a prefix", a, table({{"7FF", "", ""}}), 0,
         "'7FF' is not a valid integer value\n"
         "Error in reading file \"@/CanCanCobID.xml\". Row 1 of Can0_to_Can1, attribute Orig_CobID"},
        {"modified with a trailing blank", b, table({{"1", "2 ", ""}}), 0,
         "'2 ' is not a valid integer value\n"
         "Error in reading file \"@/CanCanCobID.xml\". Row 1 of Can0_to_Can1, attribute Mod_CobID"},
        {"row without Mod_CobID, otherwise empty", a,
         "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"\" "
         "Desc=\"\"/></Can0_to_Can1><Can1_to_Can0/></CanCanCobID>",
         0,
         std::string(xml::kNullToString) + "\nError in reading file \"@/CanCanCobID.xml\". Row 1 of "
                                           "Can0_to_Can1: the attribute \"Mod_CobID\" "
                                           "is missing"},
        {"row without Orig_CobID", a,
         "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0><row Mod_CobID=\"1\"/></Can1_to_Can0></CanCanCobID>", 1,
         std::string(xml::kNullToString) +
             "\nError in reading file \"@/CanCanCobID.xml\". Row 1 of Can1_to_Can0: the attribute "
             "\"Orig_CobID\" is missing"},
        {"direction element missing", a, "<CanCanCobID><Can0_to_Can1/></CanCanCobID>", 1,
         "Error in reading file \"@/CanCanCobID.xml\". The element Can1_to_Can0 is missing"},
        {"other root", a, "<Tables><Can0_to_Can1/><Can1_to_Can0/></Tables>", 0,
         "Error in reading file \"@/CanCanCobID.xml\". The element CanCanCobID is missing"},
        {"a file edited by hand, with a comment, and a COB-ID beyond the range", a,
         "<!-- by hand -->\n<CanCanCobID>\n  <Can0_to_Can1><row Orig_CobID='1' Mod_CobID=''/>\n"
         "  <row Orig_CobID=\"0x800\" Mod_CobID=\"\" Desc=\"\"/></Can0_to_Can1><Can1_to_Can0/></CanCanCobID>",
         0, "Table Can0 to Can1. Error in row 3. The CobID '0x800' is outside 0x000 to 0x7FF"},
        {"a file edited by hand, missing its direction", a, "<?xml version=\"1.0\"?><CanCanCobID/>", 0,
         "Error in reading file \"@/CanCanCobID.xml\". The element Can0_to_Can1 is missing"},
        {"a file that is not well-formed", a, "<CanCanCobID><Can0_to_Can1></CanCanCobID>", 0,
         "Error in reading file \"@/CanCanCobID.xml\". mismatched tag at line 1, column 30"},
        {"settings text not an integer", "<ParametriGenerali><Boud0>fast</Boud0></ParametriGenerali>",
         table({}), 0,
         "'fast' is not a valid integer value\nError in reading file \"@/pargen.xml\". The setting Boud0"},
        {"five settings only",
         "<ParametriGenerali><Boud0>1</Boud0><Boud1>1</Boud1><Type>0</Type><Positive>0</Positive>"
         "<Baud_Dip_C0>0</Baud_Dip_C0></ParametriGenerali>",
         table({}), 1,
         "Error in reading file \"@/pargen.xml\". The setting at position 5 is missing: six settings are "
         "needed"},
        {"device 2", a, table({}), 2, "There is no Device 2: choose Device 0 or Device 1"},
    };
    for (const ErrorCase& c : cases) {
        TempDir dir;
        WriteText(dir / "pargen.xml", c.pargen);
        if (!c.cobid.empty()) WriteText(dir / "CanCanCobID.xml", c.cobid);
        BankSet set;
        // Marks the set, so a build that reset it before failing would show up as a difference.
        set.banks[0][0] = 0x11;
        const BankSet before = set;
        try {
            BuildDeviceImage(set, dir / "pargen.xml", dir / "CanCanCobID.xml", Device::Of(c.device));
            ADD_FAILURE() << c.name << ": no error";
        } catch (const AppError& e) {
            EXPECT_EQ(e.what(), ReplaceFolder(c.message, dir.path())) << c.name;
        }
        // Every error case must leave all five banks exactly as they were before the call.
        EXPECT_EQ(FirstDifference(set, before), "") << c.name;
    }
}

TEST(DeviceImage, RefusesSettingsTheWindowCannotHold) {
    const std::string types = "0 (CAN 2.0A) or 1 (CAN 2.0B)";
    const std::string bauds = "a baud-rate index from 0 (10 kbit/s) to 8 (1000 kbit/s)";
    struct Case {
        std::vector<std::string> pargen;
        int device;
        std::string holds; // element and text named in the message
        std::string rule;
    } cases[] = {
        {{"5", "5", "7", "0", "0", "0"}, 0, "Type 7", types},
        {{"5", "5", "2", "0", "0", "0"}, 1, "Type 2", types},
        {{"5", "5", "-1", "0", "0", "0"}, 0, "Type -1", types}, // nothing selected in the window
        {{"300", "5", "0", "0", "0", "0"}, 0, "Boud0 300", bauds},
        {{"-1", "5", "1", "0", "0", "0"}, 0, "Boud0 -1", bauds},
        {{"5", "9", "0", "0", "0", "0"}, 1, "Boud1 9", bauds},
        {{"5", "0x100", "0", "0", "0", "0"}, 0, "Boud1 0x100", bauds}, // the text as the file holds it
        {{"5", "5", "0", "2", "0", "0"}, 0, "Positive 2", "0 or 1"},
        {{"5", "5", "1", "-1", "0", "0"}, 1, "Positive -1", "0 or 1"},
        {{"5", "5", "0", "0", "2", "0"}, 0, "Baud_Dip_C0 2", "0 or 1"},
        {{"5", "5", "0", "0", "0", "-1"}, 1, "Baud_Dip_C1 -1", "0 or 1"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        WriteText(dir / "pargen.xml", test::PargenText(c.pargen));
        WriteText(dir / "CanCanCobID.xml", CobIdXml({{"1", "2", ""}}, {{"3", "4", ""}}));
        BankSet set;
        set.banks[0][0] = 0x11;
        const BankSet before = set;
        SCOPED_TRACE(c.holds);
        try {
            BuildDeviceImage(set, dir / "pargen.xml", dir / "CanCanCobID.xml", Device::Of(c.device));
            ADD_FAILURE() << "no error";
        } catch (const AppError& e) {
            // The message quotes the element and its text as the file holds them, then the allowed
            // values. Type -1, which the form loads as no selection, is refused here too.
            EXPECT_EQ(e.what(), "The file \"" + (dir / "pargen.xml").string() + "\" holds " + c.holds +
                                    "; it must be " + c.rule + ". Set it in Set Communication.");
        }
        // As with the other errors, the image is left unchanged.
        EXPECT_EQ(FirstDifference(set, before), "");
    }
}

TEST(DeviceImage, XmlErrorsNameTheFile) {
    TempDir dir;
    // The closing tag does not match the opening one, so the file is not well-formed.
    WriteText(dir / "pargen.xml", "<ParametriGenerali><Boud0>1</Boud1>");
    WriteText(dir / "CanCanCobID.xml", CobIdXml({}, {}));
    BankSet set;
    try {
        BuildDeviceImage(set, dir / "pargen.xml", dir / "CanCanCobID.xml", Device::Zero());
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // Only checks that the pargen path appears somewhere in the message.
        EXPECT_NE(std::string(e.what()).find((dir / "pargen.xml").string()), std::string::npos) << e.what();
    }
}

TEST(DeviceImage, WritesFiveBankFilesAndReportsAFolderThatIsNotThere) {
    TempDir dir;
    BankSet set;
    for (int n = 0; n < kBankCount; ++n)
        set.banks[n].fill(static_cast<std::uint8_t>(n + 1));
    std::filesystem::create_directories(dir / "bin");
    WriteText(dir / "bin/bank3.bin", std::string(20000, 'x')); // an older, longer file is replaced whole
    WriteBankFiles(set, dir / "bin");
    // Each file must hold exactly kBankSize bytes of its bank's value.
    for (int n = 0; n < kBankCount; ++n)
        EXPECT_EQ(zantor::test::ReadText(dir / "bin" / ("bank" + std::to_string(n + 1) + ".bin")),
                  std::string(kBankSize, static_cast<char>(n + 1)));

    try {
        WriteBankFiles(set, dir / "missing");
        ADD_FAILURE() << "no error";
    } catch (const AppError& e) {
        // The error names bank1.bin, the first file tried, so writing stops at the first file that
        // fails.
        EXPECT_EQ(e.what(), "Cannot create file \"" + (dir / "missing/bank1.bin").string() +
                                "\". No such file or directory");
    }
}

} // namespace
