/*
 * Builds firmware for both devices of the sample project and checks that recover turns those
 * images back into a project that builds the same images. It also checks that recover refuses bad
 * input without leaving a project behind. BuildImages sets the settings with PargenText, runs
 * update once per device and moves each output aside before the next run. One test compares the
 * recovered pargen.xml, inspects each image against the new project and diffs the two projects.
 * The other feeds the command missing, mismatched, foreign and unreadable images.
 */
#include "CliSupport.h"

#include <gtest/gtest.h>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

const fs::path kSamples = ZANTOR_SAMPLES;

// The sample project with the positive implementation, and the firmware of each device built from it
// (dev0.sx, dev1.sx) and Device 1's bank1.bin.
void BuildImages(const TempDir& dir) {
    CopySampleProject(dir);
    WriteText(dir / "P/pargen.xml", PargenText({"3", "7", "0", "1", "0", "1"}));
    for (const char* device : {"0", "1"}) {
        const RunResult r = RunCli(dir, std::string("update --project P --device ") + device + " --template " +
                                            (kSamples / "MASTER/KS40913RT.sx").string());
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // Moved aside before the next loop pass, whose update would otherwise overwrite the same
        // output file.
        fs::rename(dir / "P/New_KS40913RT.sx", dir / (std::string("dev") + device + ".sx"));
    }
    // Copied after the loop, so this bank1.bin is the one the Device 1 update wrote.
    fs::copy_file(dir / "P/bin/bank1.bin", dir / "dev1.bin");
}

} // namespace

TEST(CliRecover, TheNewProjectBuildsTheSameImages) {
    TempDir dir;
    BuildImages(dir);
    fs::create_directory(dir / "PROJECTS");
    const RunResult r = RunCli(dir, "recover --projects PROJECTS R --device0 dev0.sx --device1 dev1.bin");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.substr(0, r.out.find('\n')), "PROJECTS/R");
    EXPECT_NE(r.out.find("note: An image holds no descriptions"), std::string::npos) << r.out;
    // Every default file of a new project is there.
    for (const char* file : {"pargen.xml", "CanCanCobID.xml", "sdo.xml", "rpdodef.xml", "sdopdo.xml", "emcydef.xml",
                             "emcyword.xml", "bin"})
        EXPECT_TRUE(fs::exists(dir / "PROJECTS/R" / file)) << file;
    // The recovered settings file must equal, text for text, the settings the images were built
    // from.
    EXPECT_EQ(ReadText(dir / "PROJECTS/R/pargen.xml"), PargenText({"3", "7", "0", "1", "0", "1"}));
    for (const char* device : {"0", "1"}) {
        const RunResult check = RunCli(dir, std::string("inspect dev") + device + ".sx --project PROJECTS/R --device " +
                                                device);
        EXPECT_EQ(check.exitCode, 0) << check.out;
        EXPECT_EQ(check.out, "matches\n");
    }
    // Only the descriptions and the number forms differ, which diff does not count.
    EXPECT_EQ(RunCli(dir, "diff P PROJECTS/R").exitCode, 0);
}

TEST(CliRecover, RefusesAndLeavesNoProject) {
    TempDir dir;
    BuildImages(dir);
    fs::create_directory(dir / "PROJECTS");
    // The length is passed explicitly because the text holds a NUL; 3 + 1 + 8 characters make the
    // 12 bytes the expected message names.
    WriteText(dir / "notes.bin", std::string("not\0an image", 12));
    // The third setting changes from 0 to 1 and P is rebuilt for Device 1, so its bank1.bin
    // disagrees with dev0.sx on Type, as the second case expects.
    WriteText(dir / "P/pargen.xml", PargenText({"3", "7", "1", "1", "0", "1"}));
    ASSERT_EQ(RunCli(dir, "build --project P --device 1").exitCode, 0);
    const struct {
        std::string arguments;
        std::string err;
    } cases[] = {
        {"", "recover needs --device0 FILE, --device1 FILE or both.\n"},
        {"--device0 dev0.sx --device1 P/bin/bank1.bin",
         "The images disagree on the setting Type: \"dev0.sx\" (Device 0) holds 0, \"P/bin/bank1.bin\" (Device 1) 1.\n"},
        {"--device0 dev1.sx",
         "The file \"dev1.sx\" holds no image a build of Device 0 writes: bank 2 is that of a Device 1 image.\n"},
        {"--device1 notes.bin", "holds 12 bytes, not all of them text"},
        {"--device1 missing.sx", "missing.sx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult r = RunCli(dir, "recover --projects PROJECTS R " + c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        // Every refusal must leave no PROJECTS/R folder behind.
        EXPECT_FALSE(fs::exists(dir / "PROJECTS/R"));
    }
    // An existing project is not overwritten: the new-project form's own message.
    fs::create_directory(dir / "PROJECTS/R");
    const RunResult r = RunCli(dir, "recover --projects PROJECTS R --device0 dev0.sx");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Name project not valid because directory already exists\n");
}
