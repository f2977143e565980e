/*
 * Tests the firmware form, which builds New_KS40913RT.sx from the template MASTER/KS40913RT.sx and
 * the project's bank .bin files, then starts FlashWrite.exe through a shell. Program lays out a
 * temporary program folder and opens the project Demo. Most tests use the recording shell, while
 * ProcessShell starts a real fake writer and polls it. Each test calls Show first, which fills the
 * paths and bank rows that ExecuteUpdateFirmware, BuildFirmwareOnly and LaunchFlashWriter then
 * use. The writer's end arrives later through the ended callback, and only a failure is reported.
 */
#include "firmware/GenerateFirmwareForm.h"
#include "firmware/SRecord.h"
#include "platform/AppError.h"
#include "platform/Process.h"
#include "workspace/Workspace.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace zantor;
using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

const std::string kTemplate =
    "S00600004844521B\r\n"
    "S224388000000000000000000000000000000000000000000000000000000000000000000023\r\n"
    "S224398000000000000000000000000000000000000000000000000000000000000000000022\r\n"
    "S9030000FC\r\n";

// A program folder with MASTER/KS40913RT.sx and a project "Demo" whose bin folder holds the banks.
struct Program {
    TempDir dir;
    Workspace workspace;
    RecordingPrompter prompter;
    RecordingChooser chooser;
    RecordingShell shell;
    GenerateFirmwareForm form{workspace, prompter, chooser, shell};

    // An empty template text leaves the template out; all five banks get 16384 bytes even though
    // only two take part.
    explicit Program(const std::string& templateText = kTemplate) {
        fs::create_directories(dir / "MASTER");
        fs::create_directories(dir / "PROJECTS/Demo/bin");
        if (!templateText.empty()) WriteText(dir / "MASTER/KS40913RT.sx", templateText);
        for (int bank = 1; bank <= 5; ++bank)
            WriteText(dir / ("PROJECTS/Demo/bin/bank" + std::to_string(bank) + ".bin"),
                      std::string(16384, '\x5A'));
        // An empty FlashWrite.exe is enough for the recording shell, which never runs it.
        WriteText(dir / "FlashWrite.exe", "");
        workspace.RestoreWorkspace(dir.path());
        workspace.OpenFolder((dir / "PROJECTS/Demo").string());
    }
    // The new firmware is written into the project folder.
    fs::path Firmware() const { return dir / "PROJECTS/Demo" / "New_KS40913RT.sx"; }
};

} // namespace

TEST(GenerateFirmwareForm, ShowPreparesTheWindowEachTime) {
    Program p;
    p.form.Show();
    EXPECT_TRUE(p.form.executeEnabled);
    EXPECT_EQ(p.form.values.templateFile, p.dir / "MASTER/KS40913RT.sx");
    EXPECT_EQ(p.form.values.bankFolder, p.dir / "PROJECTS/Demo/bin");
    EXPECT_EQ(p.form.values.outputFolder, p.dir / "PROJECTS/Demo");
    EXPECT_EQ(p.form.values.newFirmwareName, "New_KS40913RT.sx");
    EXPECT_EQ(p.form.optionsCaption, "Options >>");
    // Only the first two bank rows are shown, and BanksTakingPart reports those two.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(p.form.banks[i].visible, i < 2) << i;
        EXPECT_FALSE(p.form.banks[i].red) << i;
    }
    EXPECT_EQ(p.form.BanksTakingPart(), (std::array<bool, 5>{true, true, false, false, false}));

    // A second showing resets what the first run changed.
    p.form.portIndex = 6;
    p.form.progressPosition = 40;
    p.form.banks[1] = {true, false, true};
    p.form.ToggleOptions();
    EXPECT_EQ(p.form.optionsCaption, "<< Options");
    p.form.Show();
    EXPECT_EQ(p.form.portIndex, 0);
    EXPECT_EQ(p.form.progressPosition, 0);
    EXPECT_TRUE(p.form.banks[1].checked);
    EXPECT_FALSE(p.form.banks[1].red);
    EXPECT_FALSE(p.form.optionsPanelVisible);
    EXPECT_TRUE(p.prompter.all.empty());
}

TEST(GenerateFirmwareForm, ShowWithoutTemplateOrBinFolder) {
    Program p("");
    // When the project has no bin folder, the earlier bank folder stays; a missing template
    // disables Execute with one error.
    p.form.values.bankFolder = "/earlier/bin";
    fs::remove_all(p.dir / "PROJECTS/Demo/bin");
    p.form.Show();
    EXPECT_FALSE(p.form.executeEnabled);
    EXPECT_EQ(p.prompter.errors, std::vector<std::string>{"Error file KS40913RT.sx not found"});
    EXPECT_EQ(p.form.values.bankFolder, "/earlier/bin");
}

TEST(GenerateFirmwareForm, ExecuteUpdateFirmware) {
    const std::string stopped = "The new firmware was not built, so FlashWrite.exe was not started.";
    struct Case {
        const char* name;
        std::function<void(Program&)> prepare;
        bool started;
        std::vector<std::string> messages;
        std::vector<std::string> errors;
    } cases[] = {
        {"builds and starts the flash writer", {}, true, {}, {}},
        {"bank file missing, earlier firmware present",
         [](Program& p) {
             fs::remove(p.dir / "PROJECTS/Demo/bin/bank1.bin");
             WriteText(p.Firmware(), "earlier");
         },
         false,
         {"File bank1.bin Not Found,Abort Procedure", stopped},
         {}},
        {"template without end record",
         [](Program& p) { WriteText(p.dir / "MASTER/KS40913RT.sx", "S00600004844521B\r\n"); },
         false,
         {"The firmware template \"@\" has no S9 end record: it ends on line 1.", stopped},
         {}},
        {"bank 2 not placed",
         [](Program& p) {
             // Skipping the 18-character header and taking 78 characters keeps only bank 1's
             // record, so the template has no record in bank 2's range.
             WriteText(p.dir / "MASTER/KS40913RT.sx", kTemplate.substr(18, 78) + "S9030000FC\r\n");
         },
         false,
         {"Bank 2 was not placed: the firmware template has no record in its address range. FlashWrite.exe "
          "was "
          "not started."},
         {}},
        {"no bank placed",
         [](Program& p) { WriteText(p.dir / "MASTER/KS40913RT.sx", "S9030000FC\r\n"); },
         false,
         {NotPlacedMessage({1, 2})},
         {}},
        {"flash writer missing",
         [](Program& p) { fs::remove(p.dir / "FlashWrite.exe"); },
         false,
         {"FlashWrite.exe Not Found, Procedure Aborted\nThe new firmware for Device 1 was written to \"%F\"; "
          "FlashWrite.exe was looked for as \"%W\"."},
         {}},
        {"flash writer cannot start",
         [](Program& p) { p.shell.startError = "Permission denied"; },
         true,
         {},
         {"FlashWrite.exe could not be started: Permission denied. The device was not updated.\nThe new "
          "firmware for Device 1 is \"%F\"."}},
    };
    // @ stands for the template, %F for the new firmware and %W for the flash writer.
    auto expand = [](const Program& p, std::vector<std::string> texts) {
        // Each mark is replaced at its first occurrence only.
        for (std::string& m : texts) {
            for (const auto& [mark, path] :
                 {std::pair<std::string, fs::path>{"@", p.dir / "MASTER/KS40913RT.sx"},
                  {"%F", p.Firmware()},
                  {"%W", p.dir / "FlashWrite.exe"}})
                if (auto at = m.find(mark); at != std::string::npos)
                    m.replace(at, mark.size(), path.string());
        }
        return texts;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.form.Show();
        // Port index 7 shows up as "7" at the end of the writer's argument.
        p.form.portIndex = 7;
        p.form.target = "Device 1";
        if (c.prepare) c.prepare(p);
        p.form.ExecuteUpdateFirmware();
        EXPECT_EQ(p.prompter.messages, expand(p, c.messages));
        EXPECT_EQ(p.prompter.errors, expand(p, c.errors));
        // The cannot-start case counts as started, since the shell records the attempt before
        // returning its error.
        ASSERT_EQ(p.shell.starts.size(), c.started ? 1u : 0u);
        if (!c.started) continue;
        EXPECT_EQ(p.shell.starts[0].program, p.dir / "FlashWrite.exe");
        EXPECT_EQ(p.shell.starts[0].workingFolder, p.dir / "MASTER");
        // The argument is the quoted firmware path, the byte 0xB6, then the port index; the
        // literal is split because "\xB67" would read as one hex escape.
        EXPECT_EQ(p.shell.starts[0].argument, "\"" + p.Firmware().string() +
                                                  "\"\xB6"
                                                  "7");
        // A started writer leaves the progress bar at its maximum.
        EXPECT_EQ(p.form.progressPosition, p.form.progressMaximum);
    }
}

TEST(GenerateFirmwareForm, NotPlacedMessageNamesEachBank) {
    EXPECT_EQ(NotPlacedMessage({1, 2}),
              "Banks 1 and 2 were not placed: the firmware template has no record in "
              "their address range. FlashWrite.exe was not started.");
    // With three or more banks, all but the last two are joined by commas and the last two by
    // "and".
    EXPECT_EQ(NotPlacedMessage({1, 3, 5}).substr(0, 28), "Banks 1, 3 and 5 were not pl");
}

TEST(GenerateFirmwareForm, LaunchWithoutFirmwareFile) {
    Program p;
    p.form.Show();
    p.form.LaunchFlashWriter();
    EXPECT_EQ(p.prompter.messages,
              std::vector<std::string>{
                  "File *.Sx Not Found,Abort Procedure\nThe firmware for the device would be \"" +
                  p.Firmware().string() + "\"."});
    EXPECT_TRUE(p.shell.starts.empty());
}

// The writer runs on its own; how it ends is told when it ends, and only an error is worth a box.
TEST(GenerateFirmwareForm, AFailingFlashWriterIsReported) {
    // COM3 comes from portIndex 2, the port number being one above the index, just as index 0
    // gives COM1 below.
    const std::string head =
        "FlashWrite.exe ended with exit status 3 while writing \"%F\" into Device 0 on COM3; "
        "Device 0 may not hold the new firmware.\n";
    struct Case {
        const char* name;
        ProgramEnd end;
        std::vector<std::string> errors;
    } const cases[] = {
        {"success says nothing", {0, 0, "done"}, {}},
        {"exit status and last lines",
         {3, 0, "connecting\nno answer on COM3"},
         {head + "Its last lines:\nconnecting\nno answer on COM3"}},
        {"silent failure", {3, 0, ""}, {head + "It printed nothing."}},
        {"stopped by a signal",
         {0, 9, "connecting"},
         {"FlashWrite.exe was stopped by signal 9 while writing \"%F\" into Device 0 on COM3; Device 0 may "
          "not "
          "hold the new firmware.\nIts last lines:\nconnecting"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Program p;
        p.form.Show();
        p.form.target = "Device 0";
        p.form.portIndex = 2;
        // ExecuteUpdateFirmware only starts the writer; the outcome waits for the ended callback.
        p.form.ExecuteUpdateFirmware();
        ASSERT_EQ(p.shell.starts.size(), 1u);
        EXPECT_TRUE(p.prompter.all.empty()) << "nothing is said while the writer runs";
        // ProgramEnd holds the exit status, the signal and the printed text, in the order the
        // cases give them.
        p.shell.starts[0].ended(c.end);
        std::vector<std::string> expected = c.errors;
        // Every %F becomes the firmware path before comparing.
        for (std::string& e : expected)
            while (e.find("%F") != std::string::npos)
                e.replace(e.find("%F"), 2, p.Firmware().string());
        EXPECT_EQ(p.prompter.errors, expected);
        EXPECT_TRUE(p.prompter.messages.empty());
    }
}

// "Execute Modify File Sx": the firmware alone, the flash writer not started, the button usable again after.
TEST(GenerateFirmwareForm, BuildFirmwareOnlyLeavesTheFlashWriterAlone) {
    Program p;
    p.form.Show();
    p.form.BuildFirmwareOnly();
    EXPECT_TRUE(fs::exists(p.Firmware()));
    EXPECT_TRUE(p.shell.starts.empty());
    EXPECT_TRUE(p.prompter.all.empty());
    // The build-only button is enabled again after the build, and also after the failed build
    // below.
    EXPECT_TRUE(p.form.buildOnlyEnabled);

    fs::remove(p.dir / "PROJECTS/Demo/bin/bank1.bin");
    p.form.BuildFirmwareOnly();
    EXPECT_EQ(p.prompter.messages, std::vector<std::string>{"File bank1.bin Not Found,Abort Procedure"});
    EXPECT_TRUE(p.shell.starts.empty());
    EXPECT_TRUE(p.form.buildOnlyEnabled);
}

TEST(GenerateFirmwareForm, BankNotPlacedIsMarkedRed) {
    // Keeping 96 characters keeps the header and bank 1's record only, so bank 2 is marked red.
    Program p(kTemplate.substr(0, 96) + "S9030000FC\r\n");
    p.form.Show();
    p.form.ExecuteUpdateFirmware();
    EXPECT_FALSE(p.form.banks[0].red);
    EXPECT_TRUE(p.form.banks[1].red);
    // The next build starts with no red mark left from this one.
    WriteText(p.dir / "MASTER/KS40913RT.sx", kTemplate);
    // BuildFirmwareFile clears the red marks before it builds.
    p.form.BuildFirmwareFile();
    EXPECT_FALSE(p.form.banks[1].red);
}

// The real process start, with a flash writer that records the bytes it received; Wait polls it as the
// window's timer does.
class ProcessShell : public RecordingShell {
public:
    // Records the start as the recording shell does, then starts the program for real; an
    // exception becomes the returned error text, and empty text means the program started.
    std::string StartProgram(const fs::path& program, const std::string& argument,
                             const fs::path& workingFolder,
                             std::function<void(const ProgramEnd&)> ended) override {
        RecordingShell::StartProgram(program, argument, workingFolder, ended);
        try {
            started = std::make_unique<WatchedProgram>(program, argument, workingFolder);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
    void Wait() {
        // Polls up to 1000 times 10 ms, about ten seconds, and hands the end to the callback
        // recorded for the last start.
        for (int i = 0; i < 1000; ++i) {
            if (std::optional<ProgramEnd> end = started->Poll()) {
                starts.back().ended(*end);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        FAIL() << "the flash writer did not end";
    }
    std::unique_ptr<WatchedProgram> started;
};

TEST(GenerateFirmwareForm, FlashWriterReceivesTheArgumentByteForByte) {
    Program p;
    ProcessShell shell;
    GenerateFirmwareForm form(p.workspace, p.prompter, p.chooser, shell);
    // The fake writer replaces FlashWrite.exe; it runs in MASTER, where received.bin is looked
    // for.
    fs::copy_file(ZANTOR_FAKE_FLASH_WRITE, p.dir / "FlashWrite.exe", fs::copy_options::overwrite_existing);
    form.Show();
    form.portIndex = 7;
    form.ExecuteUpdateFirmware();
    ASSERT_TRUE(p.prompter.all.empty()) << p.prompter.all.front();
    fs::path received = p.dir / "MASTER/received.bin";
    shell.Wait();
    EXPECT_TRUE(p.prompter.all.empty()) << "a writer that ends well is not reported";
    ASSERT_TRUE(fs::exists(received));
    std::string expected = "\"" + p.Firmware().string() + "\"";
    // The expected bytes are the quoted path, 0xB6 and the port index 7.
    expected.push_back('\xB6');
    expected.push_back('7');
    EXPECT_EQ(ReadText(received), expected);
    EXPECT_TRUE(fs::exists(p.Firmware()));
}

// The real writer failing: its exit status and what it printed on stdout and stderr reach the user.
TEST(GenerateFirmwareForm, ARealFlashWriterFailingIsReportedWithItsLastLines) {
    Program p;
    ProcessShell shell;
    GenerateFirmwareForm form(p.workspace, p.prompter, p.chooser, shell);
    fs::copy_file(ZANTOR_FAKE_FLASH_WRITE, p.dir / "FlashWrite.exe", fs::copy_options::overwrite_existing);
    std::string printed;
    for (int i = 1; i <= 12; ++i)
        printed += "line " + std::to_string(i) + "\n";
    // The expected report below has exit status 3 and the lines of fail.txt, thirteen in all.
    WriteText(p.dir / "MASTER/fail.txt", printed + "COM1: no answer\n");
    form.Show();
    form.target = "Device 1";
    form.ExecuteUpdateFirmware();
    ASSERT_TRUE(p.prompter.all.empty());
    shell.Wait();
    ASSERT_EQ(p.prompter.errors.size(), 1u);
    std::string expected =
        "FlashWrite.exe ended with exit status 3 while writing \"" + p.Firmware().string() +
        "\" into Device 1 on COM1; Device 1 may not hold the new firmware.\nIts last lines:";
    for (int i = 4; i <= 12; ++i)
        expected += "\nline " + std::to_string(i);
    EXPECT_EQ(p.prompter.errors[0], expected + "\nCOM1: no answer");
}

TEST(WatchedProgram, AProgramThatCannotStartSaysWhy) {
    TempDir dir;
    WriteText(dir / "not-executable", "");
    for (const fs::path& program : {dir / "missing", dir / "not-executable"}) {
        SCOPED_TRACE(program);
        // A missing file and a file that cannot be executed both throw AppError.
        EXPECT_THROW(WatchedProgram(program, "x", dir.path()), AppError);
    }
    // LastLines drops the carriage returns and the trailing empty lines and keeps at most the
    // given count: "a\r\nb\n\n" with 5 gives "a\nb".
    EXPECT_EQ(LastLines("a\r\nb\n\n", 5), "a\nb");
    EXPECT_EQ(LastLines("a\nb\nc", 2), "b\nc");
    EXPECT_EQ(LastLines("", 2), "");
}
