// A project just made with "new" has no CanCanCobID.xml: build says what to do, check and diff take its
// tables as empty, and "new --help" names what the project holds.

#include "CliSupport.h"

#include <gtest/gtest.h>

using namespace zantor::test;
namespace fs = std::filesystem;

TEST(CliNewProject, WithoutCobIdTables) {
    TempDir dir;
    ASSERT_EQ(RunCli(dir, "new --projects . Fresh").exitCode, 0);
    ASSERT_FALSE(fs::exists(dir / "Fresh/CanCanCobID.xml"));

    const std::string hint = "A new project has no COB-ID tables until they are saved once: open \"Set CobID "
                             "Access\" and press OK, or run \"zantor-cli cobid import\".\n";
    for (const char* command :
         {"build --project Fresh --device 0", "update --project Fresh --device 1 --template none.sx"}) {
        SCOPED_TRACE(command);
        const RunResult r = RunCli(dir, command);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, "Cannot open file \"Fresh/CanCanCobID.xml\". No such file or directory\n" + hint);
    }

    const RunResult check = RunCli(dir, "check --project Fresh");
    EXPECT_EQ(check.exitCode, 2) << check.out;
    EXPECT_NE(check.out.find("0 errors, 1 warning"), std::string::npos) << check.out;

    const RunResult same = RunCli(dir, "diff Fresh Fresh");
    EXPECT_EQ(same.exitCode, 0);
    EXPECT_EQ(same.out, "same meaning\n");
    EXPECT_EQ(same.err, "warning: Fresh/CanCanCobID.xml does not exist: its COB-ID tables are compared as "
                        "empty.\nwarning: Fresh/CanCanCobID.xml does not exist: its COB-ID tables are "
                        "compared as empty.\n");

    // Once a table is imported the project builds.
    WriteText(dir / "ids.csv", "0x181,0x1A1,\n");
    // Saved (2: with Positive Implementation off it names the modified COB-ID it kept).
    ASSERT_NE(RunCli(dir, "cobid import --project Fresh --direction 0 ids.csv").exitCode, 1);
    EXPECT_EQ(RunCli(dir, "build --project Fresh --device 0").exitCode, 0);
    const RunResult differs = RunCli(dir, "diff Fresh/../Fresh Fresh");
    EXPECT_EQ(differs.exitCode, 0);
    EXPECT_EQ(differs.err, "");

    // The help names every file the command made, and the one it did not.
    const std::string help = RunCli(dir, "new --help").out;
    for (const fs::directory_entry& entry : fs::directory_iterator(dir / "Fresh"))
        if (entry.path().filename() != "CanCanCobID.xml")
            EXPECT_NE(help.find(entry.path().filename().string()), std::string::npos) << entry.path();
    EXPECT_NE(help.find("It has no CanCanCobID.xml until"), std::string::npos) << help;
}

// The names the dialog refuses are refused here too, and nothing is made for them.
TEST(CliNewProject, NamesThatAreNoTextOrHaveEdgeSpacesAreRefused) {
    const struct Case {
        const char* shellWord;
        const char* message;
    } cases[] = {
        {"\"$(printf 'bad\\377\\376')\"", "control characters"},
        {"\"$(printf 'a\\nb')\"", "control characters"},
        {"\"$(printf 'a\\tb')\"", "control characters"},
        {"'   '", "Name project not valid\n"},
        {"' Plant'", "begin or end with a space"},
        {"'Plant '", "begin or end with a space"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shellWord);
        TempDir dir;
        fs::create_directories(dir / "PROJECTS");
        const RunResult r = RunCli(dir, std::string("new --projects PROJECTS ") + c.shellWord);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_TRUE(fs::is_empty(dir / "PROJECTS"));
    }
}
