/*
 * Tests DiffProjects, which compares two project folders by the CobID mapping their images would
 * hold, not by their file text. Each case writes pargen.xml and a Can0 to Can1 table into folders
 * A and B of one TempDir. It then checks the settings differences, the MappingChange list, the
 * warnings and Same(). A project the build refuses makes DiffProjects throw an AppError. A missing
 * CanCanCobID.xml is compared as empty tables and adds a warning.
 */
#include "project/ProjectDiff.h"

#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace zantor;
using test::TempDir;
using test::WriteText;
using Kind = MappingChange::Kind;

struct Project {
    std::vector<std::string> settings;
    DirectionTable can0ToCan1;
};

void Write(const std::filesystem::path& folder, const Project& p) {
    WriteText(folder / "pargen.xml", test::PargenText(p.settings));
    WriteCobIdFile(folder / "CanCanCobID.xml", p.can0ToCan1, {});
}

// A plain copy of a MappingChange's fields, so the defaulted == compares kind, original and both
// replacement lists at once.
struct Change {
    Kind kind;
    std::uint32_t original;
    std::vector<std::uint32_t> before, after;
    bool operator==(const Change&) const = default;
};

std::vector<Change> Changes(const ProjectDiff& diff) {
    std::vector<Change> changes;
    for (const MappingChange& m : diff.mappings)
        changes.push_back({m.kind, m.original, m.before, m.after});
    return changes;
}

// In the first case both sides map 0x10 to itself, since an empty replacement keeps the original,
// and 0x20 to 0x21. 32 and $21 are other forms of 0x20 and 0x21, and the empty row and
// descriptions play no part, so no change is expected. The last case expects its changes sorted by
// original: 0x10, 0x20, 0x30.
TEST(ProjectDiff, ComparesTheMappingTheImageMakes) {
    const std::vector<std::string> a = {"5", "5", "0", "0", "0", "0"}, b = {"5", "5", "1", "0", "0", "0"};
    struct Case {
        const char* name;
        Project before, after;
        std::vector<Change> changes;
    } const cases[] = {
        {"number forms, empty rows, order and descriptions",
         {a, {{"0x10", "", "x"}, {"", "", ""}, {"0x20", "0x21", ""}}},
         {a, {{"32", "$21", "y"}, {"16", "16", ""}}},
         {}},
        {"CAN 2.0A: a later row overwrites an earlier one",
         {a, {{"0x10", "0x12", ""}}},
         {a, {{"0x10", "0x11", ""}, {"16", "0x12", ""}}},
         {}},
        {"CAN 2.0B: both rows are in the list",
         {b, {{"0x10", "0x12", ""}}},
         {b, {{"0x10", "0x11", ""}, {"16", "0x12", ""}}},
         {{Kind::Changed, 0x10, {0x12}, {0x11, 0x12}}}},
        {"CAN 2.0B: rows of one original in the other order",
         {b, {{"0x10", "0x11", ""}, {"0x10", "0x12", ""}}},
         {b, {{"0x10", "0x12", ""}, {"0x10", "0x11", ""}}},
         {{Kind::Changed, 0x10, {0x11, 0x12}, {0x12, 0x11}}}},
        {"added, removed and changed, in ascending order",
         {a, {{"0x30", "1", ""}, {"0x10", "", ""}}},
         {a, {{"0x20", "", ""}, {"0x10", "0x11", ""}}},
         {{Kind::Changed, 0x10, {0x10}, {0x11}},
          {Kind::Added, 0x20, {}, {0x20}},
          {Kind::Removed, 0x30, {1}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Write(dir / "A", c.before);
        Write(dir / "B", c.after);
        const ProjectDiff diff = DiffProjects(dir / "A", dir / "B");
        EXPECT_TRUE(diff.settings.empty());
        EXPECT_EQ(Changes(diff), c.changes);
        // Settings are equal in every case, so Same() must follow the mapping changes alone.
        EXPECT_EQ(diff.Same(), c.changes.empty());
    }
}

// Only project B is faulty, and the thrown message only has to contain the expected text. A
// table's only row is reported as row 2.
TEST(ProjectDiff, RefusesWhatTheBuildRefuses) {
    struct Case {
        const char* name;
        Project after;
        std::string error;
    } const cases[] = {
        {"identifier out of range",
         {{"5", "5", "0", "0", "0", "0"}, {{"0x800", "", ""}}},
         "Table Can0 to Can1. Error in row 2. The CobID '0x800' is outside 0x000 to 0x7FF"},
        {"no network type",
         {{"5", "5", "2", "0", "0", "0"}, {}},
         "holds Type 2; it must be 0 (CAN 2.0A) or 1"},
        {"a setting that is not a number",
         {{"5", "5", "0", "no", "0", "0"}, {}},
         "'no' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        Write(dir / "A", {{"5", "5", "0", "0", "0", "0"}, {}});
        Write(dir / "B", c.after);
        try {
            DiffProjects(dir / "A", dir / "B");
            ADD_FAILURE() << "compared";
        } catch (const AppError& e) {
            EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
        }
    }
}

} // namespace

// Removing B's CanCanCobID.xml turns its 0x181 mapping into a removal and adds one warning naming
// the file. A project diffed with itself is the same even without that file.
TEST(ProjectDiff, ANewProjectsTablesAreEmpty) {
    TempDir before, after;
    Write(before.path(), {{"5", "5", "0", "0", "0", "0"}, {{"0x181", "0x1A1", ""}}});
    Write(after.path(), {{"5", "5", "0", "0", "0", "0"}, {}});
    std::filesystem::remove(after / "CanCanCobID.xml");
    const ProjectDiff diff = DiffProjects(before.path(), after.path());
    EXPECT_EQ(Changes(diff), (std::vector<Change>{{Kind::Removed, 0x181, {0x1A1}, {}}}));
    EXPECT_EQ(diff.warnings, std::vector<std::string>{(after / "CanCanCobID.xml").string() +
                                                       " does not exist: its COB-ID tables are compared as empty."});
    EXPECT_TRUE(DiffProjects(after.path(), after.path()).Same());
}
