// The save set's promises as a user meets them: two commands on one project at once, and whatever
// stands at the name of a file the command writes or reads.

#include "CliSupport.h"
#include "platform/ProjectLock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sys/stat.h>
#include <thread>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// Fixture root fixed at build time; the golden project, template and firmware output are all read
// from under it.
const fs::path kFixtures = ZANTOR_FIXTURES;
// The seven files an update writes, relative to P; snapshots list them in this order, so two
// snapshots compare file by file.
const char* const kOutputs[] = {"bin/bank1.bin", "bin/bank2.bin", "bin/bank3.bin", "bin/bank4.bin",
                                "bin/bank5.bin", "bin/bankg.c",   "New_T.sx"};

// The golden CAN 2.0B project with every output "earlier", and the golden template.
void MakeProject(const TempDir& dir) {
    // P/bin must exist before its outputs are seeded; every output holds "earlier" so a test can
    // tell a file left alone from one rewritten.
    fs::create_directories(dir / "P/bin");
    for (const char* name : {"pargen.xml", "CanCanCobID.xml"})
        fs::copy_file(kFixtures / "image/can20b" / name, dir / "P" / name);
    for (const char* name : kOutputs)
        WriteText(dir / "P" / name, "earlier");
    fs::create_directories(dir / "MASTER");
    fs::copy_file(kFixtures / "firmware/golden_template.sx", dir / "MASTER/T.sx");
}

// Whatever is not a regular file (missing, folder, pipe) is recorded as "(none)" instead of read,
// so a snapshot never opens a planted pipe; a link to a regular file is read through.
std::vector<std::string> Outputs(const TempDir& dir) {
    std::vector<std::string> contents;
    for (const char* name : kOutputs)
        contents.push_back(fs::is_regular_file(dir / "P" / name) ? ReadText(dir / "P" / name) : "(none)");
    return contents;
}

// Runs two command lines at once in dir; their exit codes.
std::pair<int, int> RunTwoAtOnce(const TempDir& dir, const std::string& first, const std::string& second) {
    const std::string cli = "timeout 300 '" ZANTOR_CLI "' ";
    // Both commands run as background groups in dir, stdout dropped, stderr to e1 or e2, exit
    // status to c1 or c2; wait holds the shell until both end, and timeout 300 ends a command that
    // hangs.
    const std::string script = "cd '" + dir.path().string() + "' || exit 1; { " + cli + first +
                               " >/dev/null 2>e1; echo $? >c1; } & { " + cli + second +
                               " >/dev/null 2>e2; echo $? >c2; } & wait";
    // A bare wait returns 0, so the shell's status is nonzero only when cd fails; the commands'
    // own codes come from c1 and c2.
    EXPECT_EQ(std::system(script.c_str()), 0);
    const std::pair<int, int> codes{std::stoi(ReadText(dir / "c1")), std::stoi(ReadText(dir / "c2"))};
    for (const char* name : {"c1", "c2", "e1", "e2"})
        fs::remove(dir / name);
    return codes;
}

} // namespace

// The later writer wins whole: after two updates at once the project holds one device's set, never a
// mix, and both say they are done.
TEST(SaveSetCli, TwoUpdatesAtOnceLeaveOneWholeSet) {
    TempDir dir;
    MakeProject(dir);
    std::vector<std::string> sets[2];
    for (int device : {0, 1}) {
        ASSERT_EQ(
            RunCli(dir, "update --project P --device " + std::to_string(device) + " --template MASTER/T.sx")
                .exitCode,
            0);
        sets[device] = Outputs(dir);
    }
    // With equal sets a mix could not be told from a whole set, so the rounds below would prove
    // nothing.
    ASSERT_NE(sets[0], sets[1]);
    // Rounds 0 to 3 race device 0 against device 1; later rounds give the second command device 0
    // on rounds 4 and 6 and device 1 on rounds 5 and 7.
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const std::string device = round % 2 == 0 ? "0" : "1";
        const std::pair<int, int> codes =
            RunTwoAtOnce(dir, "update --project P --device 0 --template MASTER/T.sx",
                         "update --project P --device " + (round < 4 ? std::string("1") : device) +
                             " --template MASTER/T.sx");
        EXPECT_EQ(codes, std::make_pair(0, 0));
        const std::vector<std::string> now = Outputs(dir);
        EXPECT_TRUE(now == sets[0] || now == sets[1]) << "a mixed set";
    }
    // Only the six bin outputs remain, so no racing run left another entry in P/bin.
    EXPECT_EQ(Listing(dir / "P/bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin",
                                                                "bank4.bin", "bank5.bin", "bankg.c"}));
}

// A command that finds the project held waits; when the other writer does not finish within a few
// seconds it stops without writing and says why.
TEST(SaveSetCli, ACommandFindingTheProjectBusyWaitsThenSaysSo) {
    const std::string busy = "\" is busy: another program is saving into it. Nothing was changed; try again "
                             "when it has finished.\n";
    const char* const commands[] = {
        "build --project P --device 0", "firmware --project P --template MASTER/T.sx",
        "update --project P --device 0 --template MASTER/T.sx",
        "cobid import --project P --direction 0 rows.csv", "table import --project P --table sdo sdo.csv"};
    for (const char* command : commands) {
        SCOPED_TRACE(command);
        TempDir dir;
        MakeProject(dir);
        for (int bank : {1, 2})
            WriteText(dir / ("P/bin/bank" + std::to_string(bank) + ".bin"), std::string(16384, '\xFF'));
        WriteText(dir / "rows.csv", "0x100,0x200,moved\r\n");
        WriteText(dir / "sdo.csv", "");
        const std::vector<std::string> before = Outputs(dir);
        const std::string cobIdBefore = ReadText(dir / "P/CanCanCobID.xml");
        {
            // Held by this process for the whole block, so the command finds the project busy
            // throughout its wait and must exit 1 with exactly the busy message.
            const zantor::ProjectLock held(dir / "P");
            const RunResult r = RunCli(dir, command);
            EXPECT_EQ(r.exitCode, 1);
            EXPECT_EQ(r.err, "The project \"P" + busy) << r.err;
        }
        // Once refused, neither any output nor CanCanCobID.xml differs from its state before the
        // run.
        EXPECT_EQ(Outputs(dir), before);
        EXPECT_EQ(ReadText(dir / "P/CanCanCobID.xml"), cobIdBefore);
    }
    // Released while the command waits: it goes on and finishes.
    TempDir dir;
    MakeProject(dir);
    // Owned through a unique_ptr so the thread can drop the lock by reset, 500 ms into the
    // update's wait; the update must then go on and exit 0.
    auto held = std::make_unique<zantor::ProjectLock>(dir / "P");
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        held.reset();
    });
    const RunResult r = RunCli(dir, "update --project P --device 0 --template MASTER/T.sx");
    // The thread holds held by reference, so it is joined before held can leave scope.
    release.join();
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(ReadText(dir / "P/New_T.sx"), ReadText(kFixtures / "firmware/golden_New_can20b.sx"));
}

// Whatever stands at the name of a file an update reads or writes, it ends (no pipe is waited on),
// never writes through a link, outside the project or onto its template, and when it refuses, every
// output is as it was.
TEST(SaveSetCli, AnUpdateRefusesWhatItMustNotWriteAndWritesNothingThen) {
    // Makes a planting function for one name: it removes the seeded file and puts a named pipe
    // with mode 0644 in its place.
    const auto fifo = [](const char* name) {
        return [name](const TempDir& d) {
            fs::remove(d / "P" / name);
            ASSERT_EQ(::mkfifo((d / "P" / name).c_str(), 0644), 0);
        };
    };
    // plant runs on a fresh project before the update; err is looked for as a substring of stderr,
    // and an empty err means stderr must be empty.
    struct Case {
        const char* name;
        std::function<void(const TempDir&)> plant;
        int exitCode;
        std::string err; // what stderr holds; "%D" stands for the test folder
    } cases[] = {
        {"a pipe at bank1.bin", fifo("bin/bank1.bin"), 1,
         "Cannot create file \"P/bin/bank1.bin\". Not a regular file\n"},
        {"a pipe at the new firmware", fifo("New_T.sx"), 1,
         "Cannot create file \"P/New_T.sx\". Not a regular file\n"},
        {"a pipe at pargen.xml", fifo("pargen.xml"), 1, "P/pargen.xml"},
        {"a pipe at CanCanCobID.xml", fifo("CanCanCobID.xml"), 1, "P/CanCanCobID.xml"},
        {"a folder at bank5.bin",
         [](const TempDir& d) {
             fs::remove(d / "P/bin/bank5.bin");
             fs::create_directory(d / "P/bin/bank5.bin");
         },
         1, "Cannot create file \"P/bin/bank5.bin\". Is a directory\n"},
        {"the template cut short",
         [](const TempDir& d) {
             // Keeping half the template cuts it mid-record, so the update fails on reading it.
             const std::string text = ReadText(d / "MASTER/T.sx");
             WriteText(d / "MASTER/T.sx", text.substr(0, text.size() / 2));
         },
         1, "has a broken record on line"},
        {"the bin folder a link out of the project",
         [](const TempDir& d) {
             // bin moves beside P as "elsewhere" and a relative link takes its place, so each bank
             // path resolves outside the project.
             fs::rename(d / "P/bin", d / "elsewhere");
             fs::create_directory_symlink("../elsewhere", d / "P/bin");
         },
         1,
         "Cannot create file \"P/bin/bank1.bin\". It would lie in \"%D/elsewhere\", outside the project "
         "folder \"%D/P\""},
        {"bank3.bin a link to a file elsewhere",
         [](const TempDir& d) {
             // other.bin lies in the test folder, two levels above the link's folder; the update
             // must succeed without changing it.
             WriteText(d / "other.bin", "other");
             fs::remove(d / "P/bin/bank3.bin");
             fs::create_symlink("../../other.bin", d / "P/bin/bank3.bin");
         },
         0, ""},
        {"the new firmware a link to the template",
         [](const TempDir& d) {
             fs::remove(d / "P/New_T.sx");
             fs::create_symlink("../MASTER/T.sx", d / "P/New_T.sx");
         },
         0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeProject(dir);
        // The cut-short case changes the template on purpose, so the never-written check compares
        // with templateNow, while successful cases also check templateNow equals templateText.
        const std::string templateText = ReadText(dir / "MASTER/T.sx");
        c.plant(dir);
        const std::string templateNow = ReadText(dir / "MASTER/T.sx");
        const RunResult r = RunCli(dir, "update --project P --device 0 --template MASTER/T.sx");
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        std::string err = c.err;
        // Each "%D" becomes the canonical test folder, since the expected messages name resolved
        // paths.
        for (std::size_t at; (at = err.find("%D")) != std::string::npos;)
            err.replace(at, 2, fs::canonical(dir.path()).string());
        if (err.empty())
            EXPECT_EQ(r.err, "");
        else
            EXPECT_NE(r.err.find(err), std::string::npos) << r.err;
        EXPECT_EQ(ReadText(dir / "MASTER/T.sx"), templateNow) << "the template is never written";
        if (fs::exists(dir / "other.bin")) EXPECT_EQ(ReadText(dir / "other.bin"), "other");
        for (const char* name : kOutputs) {
            const fs::path file = dir / "P" / name;
            // On refusal every output that is a plain regular file must still hold "earlier";
            // planted pipes, folders and links are skipped. In the bin-link case the bank paths
            // are no links themselves, so the files in elsewhere are checked too.
            if (c.exitCode != 0) {
                if (fs::is_regular_file(file) && !fs::is_symlink(file))
                    EXPECT_EQ(ReadText(file), "earlier") << name;
            } else {
                // On success no planted link is left at an output name.
                EXPECT_FALSE(fs::is_symlink(file)) << name << " is still a link";
            }
        }
        if (c.exitCode == 0) {
            EXPECT_EQ(ReadText(dir / "P/New_T.sx"), ReadText(kFixtures / "firmware/golden_New_can20b.sx"));
            EXPECT_EQ(templateNow, templateText);
        }
    }
}
