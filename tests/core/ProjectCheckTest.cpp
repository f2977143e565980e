/*
 * Tests CheckProject, which reads a project folder's pargen.xml and CanCanCobID.xml and reports
 * findings of kind Error or Warning. The first test ties its errors to the COB-ID editor. Each
 * case writes one bad cell, the form's ValidateTables must refuse it, and the check must give
 * exactly one error that starts with the form's message. The second test holds a report free of
 * errors to BuildDeviceImage succeeding for every device. The third fixes the exact warnings for
 * repeated originals, shared replacements and oversize tables.
 */
#include "project/ProjectCheck.h"

#include "cobid/CobIdFile.h"
#include "cobid/CobIdForm.h"
#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "workspace/Workspace.h"
#include "xmlfile/XmlFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zantor;
using test::TempDir;
using test::WriteText;

// Keeps the texts of one kind in report order, so the tests compare whole ordered lists.
std::vector<std::string> Texts(const CheckReport& report, Finding::Kind kind) {
    std::vector<std::string> texts;
    for (const Finding& f : report.findings)
        if (f.kind == kind) texts.push_back(f.text);
    return texts;
}

// The third setting is the network type, 0 for CAN 2.0A and 1 for CAN 2.0B in these cases. c0 is
// written as the Can0 to Can1 table and c1 as Can1 to Can0.
void WriteProject(const TempDir& dir, int type, const DirectionTable& c0, const DirectionTable& c1) {
    WriteText(dir / "pargen.xml", test::PargenText({"5", "5", std::to_string(type), "1", "0", "0"}));
    WriteCobIdFile(dir / "CanCanCobID.xml", c0, c1);
}

// The check and the editor's "OK" must refuse a cell in the same words.
TEST(ProjectCheck, RefusesEachCellInTheEditorsWords) {
    // table picks the direction, with 0 for Can0 to Can1. row is the index of the bad cell, and
    // pair holds the original, replacement and description of that row.
    struct Case {
        int type;
        std::size_t table;
        std::size_t row;
        CobIdPair pair;
    } const cases[] = {
        {0, 0, 0, {"0x800", "", ""}},      {0, 0, 4, {"7FF", "1", ""}},  {0, 0, 4, {"-1", "", ""}},
        {0, 1, 9, {"12 ", "", ""}},        {0, 0, 30, {"", "12a", ""}},  {0, 1, 2047, {"1", "0x800", ""}},
        {1, 1, 3, {"0x20000000", "", ""}}, {1, 0, 0, {"1", "-0x1", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " table " << c.table << " row " << c.row);
        TempDir dir;
        // Both tables get row + 1 rows, so the bad cell ends its table and every other cell is
        // empty; row 2047 gives 2048 rows per table.
        DirectionTable tables[2] = {DirectionTable(c.row + 1), DirectionTable(c.row + 1)};
        tables[c.table][c.row] = c.pair;
        WriteProject(dir, c.type, tables[0], tables[1]);

        Workspace workspace;
        workspace.SetCommunication(c.type, true);
        workspace.OpenFolder(dir.path().string());
        test::RecordingPrompter prompter;
        test::RecordingChooser chooser;
        CobIdForm form(workspace, prompter, chooser);
        form.FormShow();
        // An empty optional here would mean the editor accepted the cell, leaving nothing to
        // compare the check against.
        const std::optional<CobIdForm::CheckError> refused = form.ValidateTables();
        ASSERT_TRUE(refused);

        const std::vector<std::string> errors = Texts(CheckProject(dir.path()), Finding::Kind::Error);
        ASSERT_EQ(errors.size(), 1u);
        // Only the first refused->message.size() characters are compared, so the check's error may
        // carry more text after the editor's words.
        EXPECT_EQ(errors[0].substr(0, refused->message.size()), refused->message) << errors[0];
    }
}

// A project the check finds no error in is one both images build from, and the other way round.
TEST(ProjectCheck, CleanMeansBothImagesBuild) {
    // A valid row, original 1 and replacement 2, reused around each case's faulty rows.
    const std::string row = "<row Orig_CobID=\"1\" Mod_CobID=\"2\" Desc=\"\"/>";
    struct Case {
        const char* name;
        std::string pargen;
        std::string cobid; // empty: no file
        std::vector<std::string> errorStarts;
    } const cases[] = {
        {"clean",
         test::PargenText({"5", "5", "0", "0", "0", "0"}),
         "<CanCanCobID><Can0_to_Can1>" + row + "</Can0_to_Can1><Can1_to_Can0/></CanCanCobID>",
         {}},
        {"a new project without tables: a warning", test::PargenText({"5", "5", "0", "0", "0", "0"}), "", {}},
        {"a row without Mod_CobID after a bad one",
         test::PargenText({"5", "5", "0", "0", "0", "0"}),
         "<CanCanCobID><Can0_to_Can1>" + row +
             "<row Orig_CobID=\"0x900\" Mod_CobID=\"\"/><row Orig_CobID=\"3\"/></Can0_to_Can1>"
             "<Can1_to_Can0>" +
             row + "</Can1_to_Can0></CanCanCobID>",
         {std::string(xml::kNullToString), "Table Can0 to Can1. Error in row 3. "}},
        {"a direction missing",
         test::PargenText({"5", "5", "1", "0", "0", "0"}),
         "<CanCanCobID><Can1_to_Can0>" + row + "</Can1_to_Can0></CanCanCobID>",
         {"Error in reading file"}},
        {"every bad setting",
         test::PargenText({"x", "9", "1", "2", "0"}),
         "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0/></CanCanCobID>",
         {"'x' is not a valid integer value", "The file", "The file", "Error in reading file"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteText(dir / "pargen.xml", c.pargen);
        if (!c.cobid.empty()) WriteText(dir / "CanCanCobID.xml", c.cobid);
        const CheckReport report = CheckProject(dir.path());
        const std::vector<std::string> errors = Texts(report, Finding::Kind::Error);
        ASSERT_EQ(errors.size(), c.errorStarts.size()) << testing::PrintToString(errors);
        for (std::size_t i = 0; i < errors.size(); ++i)
            EXPECT_EQ(errors[i].substr(0, c.errorStarts[i].size()), c.errorStarts[i]) << errors[i];
        // built stays true only if no device in kDevices throws an AppError while building; one
        // failing device clears it.
        bool built = true;
        for (Device device : kDevices) {
            try {
                BankSet set;
                BuildDeviceImage(set, dir / "pargen.xml", dir / "CanCanCobID.xml", device);
            } catch (const AppError&) {
                built = false;
            }
        }
        // A new project is free of errors but builds nothing yet, and the warning says so.
        EXPECT_EQ(built, errors.empty() && !c.cobid.empty());
        // Only the case without a CobID file expects a warning, and exactly one, naming both the
        // missing image and kNoCobIdFileHint.
        if (c.cobid.empty()) {
            const std::vector<std::string> warnings = Texts(report, Finding::Kind::Warning);
            ASSERT_EQ(warnings.size(), 1u);
            EXPECT_NE(warnings[0].find("no image can be built"), std::string::npos) << warnings[0];
            EXPECT_NE(warnings[0].find(kNoCobIdFileHint), std::string::npos) << warnings[0];
        }
    }
}

// Each case writes only the Can0 to Can1 table and expects no error and exactly the listed
// warnings. In the first case 0x10, 16 and $10 are one original, and the empty N° 1 is skipped.
// Under CAN 2.0A only N° 3 counts, so the image maps that original to 0x7FF.
TEST(ProjectCheck, WarnsOfWhatTheBuildSilentlyDoes) {
    struct Case {
        const char* name;
        int type;
        DirectionTable can0ToCan1;
        std::vector<std::string> warnings;
    } const cases[] = {
        {"the same original in other forms, under CAN 2.0A",
         0,
         {{"0x10", "0x11", ""}, {"", "", ""}, {"16", "", ""}, {"$10", "0x7FF", ""}},
         {"Table Can0 to Can1: the original CobID 0x010 is in N° 0, 2 and 3; only the last counts in the "
          "image, "
          "which gives 0x7FF."}},
        {"the same original under CAN 2.0B",
         1,
         {{"0x10", "0x11", ""}, {"16", "", ""}},
         {"Table Can0 to Can1: the original CobID 0x00000010 is in N° 0 and 1; the image lists them all, one "
          "after the other."}},
        {"different originals, the same replacement",
         0,
         {{"1", "3", ""}, {"2", "3", ""}},
         {"Table Can0 to Can1: 0x001 in N° 0 and 0x002 in N° 1 are both translated to 0x003: on Can1 their "
          "frames cannot be told apart."}},
    };
    // Row n holds original 2002 - n, so N° 0 has the highest, 2002 (0x7D2), and N° 2000 has 2. N°
    // 2001 holds only a description. That gives 2001 filled rows, one over the 2000 pairs an image
    // holds, and two non-empty rows past the editor's first 2000.
    DirectionTable full(2002);
    for (std::size_t n = 0; n < full.size(); ++n)
        full[n] = {std::to_string(full.size() - n), "", ""};
    full[2001] = {"", "", "a description the editor would drop"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        WriteProject(dir, c.type, c.can0ToCan1, {});
        const CheckReport report = CheckProject(dir.path());
        EXPECT_EQ(Texts(report, Finding::Kind::Error), std::vector<std::string>{});
        EXPECT_EQ(Texts(report, Finding::Kind::Warning), c.warnings);
    }

    // 2001 filled rows, numbered from the highest original down: the build keeps the lowest 2000.
    TempDir dir;
    // Type 1 writes CobIDs with eight hex digits, hence 0x000007D2. Can0 to Can1 is left empty, so
    // every warning concerns Can1 to Can0.
    WriteProject(dir, 1, {}, full);
    EXPECT_EQ(
        Texts(CheckProject(dir.path()), Finding::Kind::Warning),
        (std::vector<std::string>{
            "Table Can1 to Can0 has 2001 filled rows, and an image holds 2000 pairs: the build drops those "
            "with the highest original CobIDs: 0x000007D2 (N° 0).",
            "Table Can1 to Can0 has 2002 rows; the COB-ID editor shows the first 2000 and its next save "
            "drops the others, 2 of them not empty, from N° 2000 on."}));
}

} // namespace
