/*
 * Tests the EDS/DCF reader and the SDO editor's import from it. ReadEdsFile and ParseEds turn a
 * file or a text into an EdsDevice: its variables carry index, sub-index, name, byte size and
 * writability, and its unsized list names each object that got no size, with the reason. Lines and
 * Unsized print both lists one object per line, so a failed comparison shows every difference.
 * Refusals are checked as AppError messages that name the file, section, key or line. The SdoForm
 * tests import a device with a direction, node id and index offset, then check the grid, what was
 * left out, and what survives a save and reload.
 */
#include "canopen/EdsFile.h"
#include "canopen/SdoForm.h"
#include "platform/AppError.h"

#include "EditorFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace zantor {
namespace {

using canopen::EdsDevice;
using canopen::EdsOptions;
using canopen::EdsVariable;
using testing::HasSubstr;

// Joins the build-time fixture folder with the eds subfolder, so "var.eds" becomes ZANTOR_FIXTURES
// followed by "/eds/var.eds".
std::string Fixture(const std::string& name) {
    return std::string(ZANTOR_FIXTURES) + "/eds/" + name;
}

EdsDevice Read(const std::string& name, const EdsOptions& options = {}) {
    return canopen::ReadEdsFile(Fixture(name), options);
}

// index/sub name, bytes, writable: the variables in one line each, as a failure shows them best.
std::vector<std::string> Lines(const EdsDevice& device) {
    std::vector<std::string> lines;
    for (const EdsVariable& v : device.variables) {
        char head[32];
        // Prints the index as four upper-case hex digits and the sub-index in decimal, so index
        // 0x2000 sub 0 gives "2000/0 ". The cast makes the argument match %u whatever the
        // sub-index's own type is.
        std::snprintf(head, sizeof head, "%04X/%u ", v.index, unsigned(v.subIndex));
        // Adds the byte count in decimal and rw or ro from writable, giving lines such as "2001/0
        // Status word 2 ro".
        lines.push_back(head + v.name + " " + std::to_string(v.bytes) + (v.writable ? " rw" : " ro"));
    }
    return lines;
}

// Uses the same head for objects that got no byte size, followed by the reader's reason after
// "is". Objects keep the order the reader gave them.
std::vector<std::string> Unsized(const EdsDevice& device) {
    std::vector<std::string> lines;
    for (const canopen::EdsUnsized& u : device.unsized) {
        char head[32];
        std::snprintf(head, sizeof head, "%04X/%u ", u.index, unsigned(u.subIndex));
        lines.push_back(head + u.name + " is " + u.why);
    }
    return lines;
}

TEST(EdsFile, EachFileShowsOneWayOfWritingObjects) {
    using V = std::vector<std::string>;
    // Each case pairs a file and its options with the exact variable and unsized lines expected,
    // in the reader's order. An empty unsized list means every object got a size.
    struct Case {
        const char* file;
        EdsOptions options;
        V variables;
        V unsized;
    } cases[] = {
        // ObjectType 0x7, 7 or absent; access rw/rww writable, ro/const not; REAL32 4, UNSIGNED64 8,
        // UNSIGNED24 3; the communication area only on request.
        {"var.eds",
         {},
         {"2000/0 Gain 4 rw", "2001/0 Status word 2 ro", "2002/0 Counter 8 rw", "6000/0 Mode 3 ro"},
         {}},
        {"var.eds",
         {.communicationArea = true},
         {"1017/0 Producer heartbeat time 2 rw", "2000/0 Gain 4 rw", "2001/0 Status word 2 ro",
          "2002/0 Counter 8 rw", "6000/0 Mode 3 ro"},
         {}},
        // Sub-index 0 counts the entries and is no entry itself; a string has no fixed size.
        {"record.eds",
         {},
         {"2100/1 Motor - Rated current 4 rw", "2100/2 Motor - Pole pairs 1 rw"},
         {"2100/3 Motor - Name is of type VISIBLE_STRING, which has no fixed size"}},
        // A compact array's sub-objects take the array's type and access, and their names from its Name
        // section, or their number where it has none.
        {"array.eds",
         {},
         {"2200/1 Offsets - Offset 1 2 rw", "2200/2 Offsets - Offset 2 2 rw",
          "6401/1 Analogue input - Channel A 2 ro", "6401/2 Analogue input - Channel B 2 ro",
          "6401/3 Analogue input - 3 2 ro"},
         {}},
        {"dcf_node_id.dcf", {}, {"2000/0 Set point 4 rw"}, {}},
        // Values that add the node id read like any other.
        {"nodeid_values.eds",
         {.communicationArea = true, .nodeId = 5},
         {"1014/0 COB-ID EMCY 4 rw", "1800/1 TPDO1 communication parameter - COB-ID used by TPDO 4 rw",
          "1800/2 TPDO1 communication parameter - Transmission type 1 rw", "2000/0 Own identifier 4 ro"},
         {}},
        {"crlf_mixed_case.eds", {}, {"2300/1 Limits - Upper 4 rw"}, {}},
    };
    for (const Case& c : cases) {
        // The same file appears under different options, so the trace names the file on every
        // failure inside the loop.
        SCOPED_TRACE(c.file);
        const EdsDevice device = Read(c.file, c.options);
        EXPECT_EQ(Lines(device), c.variables);
        EXPECT_EQ(Unsized(device), c.unsized);
    }
    // The DCF's commissioning section gives node id 0x12, which the SDO import below shows as
    // "18". An EDS without that section gives no node id at all, not zero.
    EXPECT_EQ(Read("dcf_node_id.dcf").nodeId, 0x12);
    EXPECT_EQ(Read("var.eds").nodeId, std::nullopt);
}

TEST(EdsFile, DataTypeSizes) {
    // Pairs a data type code with the byte size EdsTypeSize must give. nullopt marks both types
    // without a fixed size and codes the reader does not know; Unsized words those two cases
    // differently.
    const std::pair<std::uint32_t, std::optional<std::size_t>> cases[] = {
        {0x01, 1},
        {0x02, 1},
        {0x05, 1},
        {0x03, 2},
        {0x06, 2},
        {0x10, 3},
        {0x16, 3},
        {0x04, 4},
        {0x07, 4},
        {0x08, 4},
        {0x12, 5},
        {0x18, 5},
        {0x13, 6},
        {0x19, 6},
        {0x14, 7},
        {0x1A, 7},
        {0x15, 8},
        {0x1B, 8},
        {0x11, 8},
        {0x09, std::nullopt},
        {0x0A, std::nullopt},
        {0x0B, std::nullopt},
        {0x0F, std::nullopt},
        {0x17, std::nullopt},
        {0x40, std::nullopt},
    };
    // The loop has no SCOPED_TRACE, so the streamed code is what identifies a failing case.
    for (const auto& [type, size] : cases)
        EXPECT_EQ(canopen::EdsTypeSize(type), size) << "data type " << type;
}

// What the reader refuses names the file and where in it; a text a reader could take as an object
// dictionary, but is not one, is refused too.
TEST(EdsFile, RefusesNamingFileSectionAndKey) {
    // Each expected message starts inside the quoted path, so the check holds wherever the fixture
    // folder lies while still requiring the file name and the place in it.
    const std::pair<std::string, std::string> cases[] = {
        {"no_objects.eds", "no_objects.eds\" is not an EDS or DCF file: it has no object sections"},
        {"bad_number.eds", "bad_number.eds\", section [2000], key DataType: \"0x00G6\" is not a number"},
        {"unclosed_section.eds", "unclosed_section.eds\", line 7: \"[2001\" is not a section name"},
    };
    for (const auto& [file, message] : cases) {
        try {
            Read(file);
            // Reached only if no AppError was thrown. An exception of any other type escapes the
            // catch and fails the test on its own.
            ADD_FAILURE() << file << " was read";
        } catch (const AppError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message));
        }
    }
    // These texts are parsed in memory under the name x.eds. Each shows one refusal: a malformed
    // number, a missing DataType, a stray line, a node-id sum with no node id, a value above
    // 65535, a CompactSubObj of 999, a bad commissioning NodeID, or no object sections at all.
    const std::pair<std::string, std::string> texts[] = {
        {"[2000]\nDataType=7\nObjectType=0x7x\n", "section [2000], key ObjectType: \"0x7x\" is not a number"},
        {"[2000]\nParameterName=x\n", "section [2000] has no key DataType"},
        {"[2000]\nDataType=0x0007\nhello\n", "line 3: \"hello\" is neither a section, a key nor a comment"},
        {"[2000]\nDataType=$NODEID+1\n", "key DataType: \"$NODEID+1\" needs a node id"},
        {"[2000]\nDataType=0x10000\n", "key DataType: \"0x10000\" is not a number from 0 to 65535"},
        {"[2000]\nDataType=7+\n", "key DataType: \"7+\" is not a number"},
        {"[2000]\nObjectType=0x8\nCompactSubObj=999\nDataType=7\n", "key CompactSubObj: \"999\""},
        {"[DeviceComissioning]\nNodeID=abc\n[2000]\nDataType=7\n",
         "section [DeviceComissioning], key NodeID"},
        {"", "has no object sections"},
    };
    for (const auto& [text, message] : texts) {
        try {
            canopen::ParseEds(text, "x.eds");
            ADD_FAILURE() << text << " was read";
        } catch (const AppError& e) {
            EXPECT_THAT(e.what(), HasSubstr(message)) << text;
        }
    }
}

TEST(EdsFile, NumbersAndNamesAsDataSheetsWriteThem) {
    // Octal with a leading 0, the node id added, a Windows-1252 name, control characters in a name.
    const EdsDevice device = canopen::ParseEds("\xEF\xBB\xBF[2000]\nDataType=07\n"
                                               "ObjectType=$NODEID+2\nParameterName=Temp \xB0"
                                               "C\n[2001]\nDataType=0X0005\nParameterName=\ta\x01"
                                               "b \n[2002]\nDataType=0x0006\n",
                                               "x.eds", {.nodeId = 5});
    // 07 is read as octal 7 and gives 4 bytes. $NODEID+2 with node id 5 gives ObjectType 7, a
    // plain variable. The Windows-1252 byte comes out as two UTF-8 bytes. In [2001] the leading
    // tab is dropped, the control character becomes a space and the trailing space is trimmed.
    // [2002] has no ParameterName and is named by its index. With no AccessType, all three are
    // read-only.
    EXPECT_EQ(Lines(device), (std::vector<std::string>{"2000/0 Temp \xC2\xB0"
                                                       "C 4 ro",
                                                       "2001/0 a b 1 ro", "2002/0 0x2002 2 ro"}));
    // The commissioning section as some tools spell it.
    EXPECT_EQ(canopen::ParseEds("[DeviceCommissioning]\nNodeID=9\n[2000]\nDataType=7\n", "x.dcf").nodeId, 9);
    // Objects outside the areas asked for, and sub-objects of a variable, are not read.
    EXPECT_TRUE(canopen::ParseEds("[0005]\nDataType=7\n[A000]\nDataType=7\n[2000sub1]\nDataType=7\n", "x.eds")
                    .variables.empty());
}

TEST(EdsFile, RealisticDeviceDescription) {
    // Default options leave the communication area out, so the counts below cover only the
    // manufacturer and profile areas.
    const EdsDevice device = Read("io_module.eds");
    // Manufacturer area: 80 variables; profile area: 48; the first and last of each kind checked.
    EXPECT_EQ(device.variables.size(), 128u);
    // Unsized objects come in index order, and each gives its own reason: a string type, a DOMAIN,
    // or a data type code the reader does not know.
    EXPECT_EQ(Unsized(device),
              (std::vector<std::string>{
                  "2000/0 Serial number text is of type VISIBLE_STRING, which has no fixed size",
                  "2006/0 Debug log is a DOMAIN, which has no fixed size",
                  "2010/4 Calibration - Tag is of type VISIBLE_STRING, which has no fixed size",
                  "2306/0 Vendor block is of data type 0x0040, which this program does not know"}));
    const std::vector<std::string> lines = Lines(device);
    // Spot checks cover sizes 1 to 8 and both ways compact-array sub-objects are named: by a name
    // from the Name section, or by their bare number.
    for (const char* line :
         {"2001/0 Operating hours 4 ro", "2027/4 Channel 8 configuration - Limit 3 rw",
          "2100/8 Counter value - Counter 8 8 rw", "2300/0 Time stamp 6 ro", "2303/0 Position 7 rw",
          "2305/0 Beeper 1 rw", "6200/2 Write output 8-bit - Write output 9 to 16 1 rw",
          "6421/4 Analogue input interrupt trigger selection - 4 1 rw",
          "6444/2 Analogue output fault state - 2 4 rw"})
        EXPECT_THAT(lines, testing::Contains(line));
    // Adding the communication area with node id 3 adds 107 variables and 3 unsized objects on top
    // of the 128 and 4 read above.
    const EdsDevice all = Read("io_module.eds", {.communicationArea = true, .nodeId = 3});
    EXPECT_EQ(all.variables.size(), 128u + 107u);
    EXPECT_EQ(all.unsized.size(), 4u + 3u);
    EXPECT_THAT(Lines(all), testing::Contains("1A03/8 TPDO4 mapping parameter - Application object 8 4 rw"));
}

using Form = test::EditorFixture<SdoForm>;

TEST(SdoEdsImport, AppendsAfterTheEntriesLeavingOutWhatTheGridHolds) {
    // Table 1 gets typed rows at 0 and 3, with rows 1 and 2 left empty. The import must append
    // after the last filled row, not fill the gap.
    Form f;
    f.form.Load();
    f.Put(1, 0, {"1", "0x2100", "2", "9", "0x2100", "2", "1", "mine"});
    f.Put(1, 3, {"0", "8449", "1", "9", "x", "y", "z", "typed further down"}); // 8449 = 0x2101
    // With indexOffset 1, Rated current (0x2100 sub 1) would land on 0x2101 sub 1, which the row
    // typed as 8449 already holds, so it is left out. The existing row is matched by value, not
    // text. Pole pairs lands on 0x2101 sub 2 and is the only entry taken. Name has no size.
    const auto result = f.form.ImportEds(Read("record.eds"), {.direction = 1, .nodeId = 7, .indexOffset = 1});
    EXPECT_EQ(result.taken, 1u);
    EXPECT_EQ(
        result.leftOut,
        (std::vector<std::string>{
            "0x2100 sub 3 \"Motor - Name\" is of type VISIBLE_STRING, which has no fixed size",
            "0x2100 sub 1 \"Motor - Rated current\": the grid holds index 0x2101 sub-index 1 already"}));
    // The taken row holds the virtual index and sub-index, the given node id 7, the source index
    // and sub-index, its byte size and its name.
    EXPECT_EQ(f.GridRow(1, 4),
              (std::vector<std::string>{"1", "0x2101", "2", "7", "0x2100", "2", "1", "Motor - Pole pairs"}));
    // Rows already in the grid keep their content.
    EXPECT_EQ(f.GridRow(1, 0)[7], "mine");
    // Only filled rows count: the two typed ones and the imported one.
    EXPECT_EQ(f.form.EntryCount(), 3u);
    // After a save and reload the empty rows are gone, so the imported row moves up from row 4 to
    // row 2.
    f.form.Save();
    f.form.Load();
    EXPECT_EQ(f.GridRow(1, 2),
              (std::vector<std::string>{"1", "0x2101", "2", "7", "0x2100", "2", "1", "Motor - Pole pairs"}));
}

TEST(SdoEdsImport, NodeIdAndIndexOffset) {
    Form f;
    f.form.Load();
    // The DCF's node id when none is given; the one given before it.
    f.form.ImportEds(Read("dcf_node_id.dcf"), {.direction = 0});
    // No node id is given, so the DCF's 0x12 appears as 18. With no offset, the virtual index
    // equals the source index.
    EXPECT_EQ(f.GridRow(0, 0),
              (std::vector<std::string>{"1", "0x2000", "0", "18", "0x2000", "0", "4", "Set point"}));
    // A given node id 4 wins over the DCF's own. An offset of -0x100 turns 0x2000 into 0x1F00.
    f.form.ImportEds(Read("dcf_node_id.dcf"), {.direction = 0, .nodeId = 4, .indexOffset = -0x100});
    EXPECT_EQ(f.GridRow(0, 1),
              (std::vector<std::string>{"1", "0x1F00", "0", "4", "0x2000", "0", "4", "Set point"}));
    // 0x2000 + 0xE000 = 0x10000 = 65536, one past sixteen bits, so the entry is reported as left
    // out rather than wrapped to 0x0000.
    const auto beyond = f.form.ImportEds(Read("dcf_node_id.dcf"), {.direction = 0, .indexOffset = 0xE000});
    EXPECT_EQ(beyond.leftOut,
              (std::vector<std::string>{"0x2000 sub 0 \"Set point\": the virtual index 65536 is "
                                        "beyond 0x0000 to 0xFFFF"}));
    // var.eds has no node id of its own. Giving no node id, 0 or 128 each makes the import throw.
    for (const std::optional<int> node :
         {std::optional<int>(), std::optional<int>(0), std::optional<int>(128)}) {
        EXPECT_THROW(f.form.ImportEds(Read("var.eds"), {.direction = 0, .nodeId = node}), AppError);
    }
    EXPECT_EQ(f.form.EntryCount(), 2u) << "a refused import adds nothing";
}

// The window's fields are checked as the command line checks --index-offset: no text wraps round.
TEST(SdoEdsImport, TheTypedIndexOffsetIsANumberWithinSixteenBits) {
    // text is the index offset as typed. problem is the exact message EdsChoiceProblem must
    // return, or nullptr when the text is accepted.
    const struct {
        const char* text;
        const char* problem; // nullptr: taken
    } cases[] = {
        {"0", nullptr},
        {"-0xFFFF", nullptr},
        {"0xFFFF", nullptr},
        {"0x10000", "Index offset: '0x10000' is out of range: an index offset lies from -0xFFFF to 0xFFFF."},
        {"0xFFFFFFFF",
         "Index offset: '0xFFFFFFFF' is out of range: an index offset lies from -0xFFFF to 0xFFFF."},
        {"-65536", "Index offset: '-65536' is out of range: an index offset lies from -0xFFFF to 0xFFFF."},
        {"x", "Index offset: 'x' is not a valid integer value"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // An empty node id text gives no problem in the "0" case, so every message here comes from
        // the offset alone.
        const std::optional<std::string> problem =
            SdoForm::EdsChoiceProblem({.nodeId = "", .indexOffset = c.text});
        // 0xFFFFFFFF and -65536 are refused by range rather than wrapped into sixteen bits, so a
        // wrapped value cannot slip through as a valid offset.
        EXPECT_EQ(problem, c.problem ? std::optional<std::string>(c.problem) : std::nullopt);
    }
}

} // namespace
} // namespace zantor
