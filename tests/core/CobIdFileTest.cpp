/*
 * Exercises the COB-ID XML file both as text and on disk. SerializeCobIdTables must give the exact
 * markup for the two direction tables, and WriteCobIdFile followed by ReadDirectionTable must
 * return each table unchanged. A set of hand-written files then checks how a read finds its
 * direction element and its rows, or how it fails. Each disk test works in its own test::TempDir,
 * and the read cases overwrite one file name before each read.
 */
#include "cobid/CobIdFile.h"
#include "platform/AppError.h"
#include "workspace/NetworkType.h"
#include "xmlfile/XmlFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <optional>

namespace zantor {
namespace {

// Rows are written as they stand, all-empty ones included, with Orig_CobID, Mod_CobID and Desc in
// that order; the first description shows <, & and the double quote turned into entities.
TEST(CobIdFile, WritesEveryRowWithItsThreeAttributesInOrder) {
    // The third row has a modified value without an original and is still written like any other
    // row.
    DirectionTable c0 = {{"0x100", "0x200", "a<b & \"c\""}, {"", "", ""}, {"", "7", "orphan"}};
    DirectionTable c1 = {{"5", "", ""}};
    EXPECT_EQ(SerializeCobIdTables(c0, c1),
              "<CanCanCobID><Can0_to_Can1>"
              "<row Orig_CobID=\"0x100\" Mod_CobID=\"0x200\" Desc=\"a&lt;b &amp; &quot;c&quot;\"/>"
              "<row Orig_CobID=\"\" Mod_CobID=\"\" Desc=\"\"/>"
              "<row Orig_CobID=\"\" Mod_CobID=\"7\" Desc=\"orphan\"/>"
              "</Can0_to_Can1><Can1_to_Can0>"
              "<row Orig_CobID=\"5\" Mod_CobID=\"\" Desc=\"\"/>"
              "</Can1_to_Can0></CanCanCobID>");
}

// A full-size table is written so the first and last rows both make the trip; the texts are not
// checked as COB-IDs, so "x1A" and a multi-byte description must come back byte for byte.
TEST(CobIdFile, FullTablesSurviveAWriteAndARead) {
    test::TempDir dir;
    DirectionTable c0(kCan20ATraits.rowsPerTable), c1(kCan20ATraits.rowsPerTable);
    c0[0] = {"0x7FF", "$10", "first"};
    c0[2047] = {"2047", "", "last"};
    c1[1000] = {"x1A", "26", "\xC2\xB0 utf-8"};
    WriteCobIdFile(dir / "CanCanCobID.xml", c0, c1);
    EXPECT_EQ(ReadDirectionTable(dir / "CanCanCobID.xml", Direction::Can0_to_Can1), c0);
    EXPECT_EQ(ReadDirectionTable(dir / "CanCanCobID.xml", Direction::Can1_to_Can0), c1);
}

// Each case reads Can1_to_Can0 (the second direction, so reversed files show) from a hand-made file.
struct ReadCase {
    const char* name;
    const char* xml;
    DirectionTable rows; // expected when error is null
    const char* error;   // exact message, or "" for any failure
};

// A null error means the read must succeed and equal rows, an empty error accepts any AppError,
// and any other error must be the message's first line. Directions are found by element name in
// either order, and row element names and the blank text between rows are ignored. A missing Desc
// reads as empty, while a missing Mod_CobID or Orig_CobID, or a comment among the rows, fails.
const ReadCase kReadCases[] = {
    {"as written",
     "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"1\" Mod_CobID=\"\" Desc=\"\"/></Can0_to_Can1>"
     "<Can1_to_Can0><row Orig_CobID=\"2\" Mod_CobID=\"3\" Desc=\"d\"/></Can1_to_Can0></CanCanCobID>",
     {{"2", "3", "d"}},
     nullptr},
    {"directions reversed",
     "<CanCanCobID><Can1_to_Can0><row Orig_CobID=\"2\" Mod_CobID=\"3\" Desc=\"d\"/></Can1_to_Can0>"
     "<Can0_to_Can1><row Orig_CobID=\"1\" Mod_CobID=\"\" Desc=\"\"/></Can0_to_Can1></CanCanCobID>",
     {{"2", "3", "d"}},
     nullptr},
    {"rows renamed and indented",
     "<?xml version=\"1.0\"?>\n<CanCanCobID>\n  <Can0_to_Can1/>\n  <Can1_to_Can0>\n"
     "    <entry Orig_CobID=\"2\" Mod_CobID=\"3\" Desc=\"d\"/>\n    <x Orig_CobID=\"\" Mod_CobID=\"\" "
     "Desc=\"\"/>\n"
     "  </Can1_to_Can0>\n</CanCanCobID>\n",
     {{"2", "3", "d"}, {"", "", ""}},
     nullptr},
    {"row without Desc",
     "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0><row Orig_CobID=\"0x5\" Mod_CobID=\"\"/></Can1_to_Can0>"
     "</CanCanCobID>",
     {{"0x5", "", ""}},
     nullptr},
    {"row without Mod_CobID, even an empty one",
     "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0><row Orig_CobID=\"\" "
     "Desc=\"\"/></Can1_to_Can0></CanCanCobID>",
     {},
     xml::kNullToString},
    {"row without Orig_CobID",
     "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0><row Mod_CobID=\"1\" "
     "Desc=\"\"/></Can1_to_Can0></CanCanCobID>",
     {},
     xml::kNullToString},
    {"comment between rows",
     "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0><row Orig_CobID=\"1\" Mod_CobID=\"\" Desc=\"\"/><!-- x -->"
     "</Can1_to_Can0></CanCanCobID>",
     {},
     xml::kNullToString},
    {"direction missing", "<CanCanCobID><Can0_to_Can1/></CanCanCobID>", {}, ""},
    {"other root", "<ParametriGenerali><Can1_to_Can0/></ParametriGenerali>", {}, ""},
    {"not well-formed", "<CanCanCobID><Can0_to_Can1></CanCanCobID>", {}, ""},
};

TEST(CobIdFile, ReadsDirectionsByNameAndRowsByPosition) {
    test::TempDir dir;
    for (const ReadCase& c : kReadCases) {
        SCOPED_TRACE(c.name);
        test::WriteText(dir / "CanCanCobID.xml", c.xml);
        if (!c.error) {
            EXPECT_EQ(ReadDirectionTable(dir / "CanCanCobID.xml", Direction::Can1_to_Can0), c.rows);
            continue;
        }
        try {
            ReadDirectionTable(dir / "CanCanCobID.xml", Direction::Can1_to_Can0);
            ADD_FAILURE() << "read did not fail";
        } catch (const AppError& e) {
            // An exact message also requires a detail line naming the file's full path and then a
            // row, so the read reports where it stopped and not only why.
            if (*c.error) {
                EXPECT_EQ(test::FirstLines({e.what()}).front(), c.error);
                EXPECT_NE(std::string(e.what()).find("\nError in reading file \"" +
                                                     (dir / "CanCanCobID.xml").string() + "\". Row "),
                          std::string::npos)
                    << e.what();
            }
        }
    }
}

// No file was written to the folder, so the read has nothing to open and must throw rather than
// return an empty table.
TEST(CobIdFile, MissingFileFailsToRead) {
    test::TempDir dir;
    EXPECT_THROW(ReadDirectionTable(dir / "CanCanCobID.xml", Direction::Can0_to_Can1), AppError);
}

} // namespace
} // namespace zantor
