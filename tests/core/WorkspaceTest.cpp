/*
 * Exercises how the workspace starts up, reopens and opens projects and keeps its settings file,
 * how the main form's commands depend on an open project, and how the data folder holding MASTER,
 * PROJECTS and the settings file is chosen. Most cases build a temporary program folder, write a
 * settings file and project files into it, run RestoreWorkspace or the StartUp helper, and then
 * check the project name, folder, caption and the values read from pargen.xml. The recording
 * prompter, chooser and shell capture every message, error, folder browse and opened address, so
 * each case can assert on exactly what the user would have seen. The DataFolder cases pass a
 * DataFolderFacts record to ChooseDataFolder and compare the path it returns.
 */
#include "workspace/Workspace.h"
#include "TestSupport.h"
#include "app/MainForm.h"
#include "app/ProjectForms.h"
#include "cobid/CobIdFile.h"
#include "cobid/CobIdForm.h"
#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "settings/StartupSettings.h"
#include "workspace/DataFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

namespace fs = std::filesystem;
using namespace zantor;
using zantor::test::ReadText;
using zantor::test::TempDir;
using zantor::test::WriteText;

namespace {

// The start-up as the main window's creation runs it: the workspace, then the project's settings.
void StartUp(Workspace& w, const fs::path& exe) {
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    test::RecordingShell shell;
    // Going through MainForm rather than calling Workspace directly also reads pargen.xml of the
    // reopened project, which is where the network type and the flag come from.
    MainForm(w, prompter, chooser, shell).RestoreWorkspace(exe.string());
    // Start-up must not prompt at all, so any case that would raise a dialog during start-up fails
    // here instead of passing silently.
    EXPECT_TRUE(prompter.all.empty());
}

// With no settings file the project name is empty, so PROJECTS itself serves as the project folder
// and every project file resolves directly beneath it.
TEST(Workspace, FirstStartInAnEmptyFolder) {
    TempDir exe;
    Workspace w;
    StartUp(w, exe.path());

    EXPECT_TRUE(fs::is_directory(exe / "MASTER"));
    EXPECT_TRUE(fs::is_directory(exe / "PROJECTS"));
    EXPECT_EQ(w.ProjectName(), "");
    EXPECT_EQ(w.Caption(), kBaseCaption);
    EXPECT_EQ(w.ProjectFolder(), (exe / "PROJECTS").string());
    EXPECT_EQ(w.Files().pargen(), exe / "PROJECTS" / "pargen.xml");
    EXPECT_EQ(w.Files().cobid(), exe / "PROJECTS" / "CanCanCobID.xml");
    EXPECT_EQ(w.NetworkTypeValue(), 0);
    // The flag starts off; a missing pargen.xml is the one shown way it becomes true during
    // start-up.
    EXPECT_TRUE(w.Positive()) << "no pargen.xml sets the flag";

    w.SaveLastProject();
    // Saving writes the empty name verbatim under [lastproj], so the next start takes the same
    // first-start path.
    EXPECT_EQ(ReadText(exe / kSettingsFileName), "[lastproj]\nprojectname=\n");
}

// The stored name is normalised to begin with "/" and to use "/" as its separator, and that
// normalised form is both displayed and written back.
TEST(Workspace, ReopensTheLastProject) {
    struct Case {
        const char* stored;
        bool folderExists;
        const char* name;
        bool reopened;
    } cases[] = {
        {"Plant1", true, "/Plant1", true},   // the separator is put in front
        {"/Plant1", true, "/Plant1", true},  //
        {"\\Plant1", true, "/Plant1", true}, // written on Windows
        {"\\Area\\Plant1", true, "/Area/Plant1", true},
        {"/Plant1", false, "/Plant1", false}, // deleted: no project, the name is kept
        {"", false, "", false},
    };
    for (const Case& c : cases) {
        TempDir exe;
        if (c.folderExists)
            fs::create_directories(exe.path() / "PROJECTS" / fs::path(c.name).relative_path());
        WriteText(exe / kSettingsFileName, std::string("[lastproj]\nprojectname=") + c.stored + "\n");
        Workspace w;
        w.RestoreWorkspace(exe.path());
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(w.ProjectName(), c.name);
        std::string projects = (exe / "PROJECTS").string();
        // When reopened, the folder is PROJECTS followed by the name, e.g. ".../PROJECTS" +
        // "/Area/Plant1"; when the folder is missing it falls back to PROJECTS while keeping the
        // name.
        EXPECT_EQ(w.ProjectFolder(), c.reopened ? projects + c.name : projects);
        EXPECT_EQ(w.Caption(), std::string(kBaseCaption) + (c.reopened ? c.name : ""));
        // The spreadsheet start folder follows the project folder in every case, including the
        // fallback to PROJECTS.
        EXPECT_EQ(w.SpreadsheetFolder(), w.ProjectFolder());
        w.SaveLastProject();
        // Because the name survives even when its folder is missing, a deleted project is still
        // named in the settings file after the next save.
        EXPECT_EQ(ReadLastProjectName(w.SettingsFile()), c.name);
    }
}

// The third value of PargenText is Type and the fourth is Positive, matching the hand-indented
// case; only "1" (also " 1") sets the flag, while Type reads "0x1" as 1 and "abc" as 0.
TEST(Workspace, ReadsNetworkTypeAndFlagFromTheReopenedProject) {
    struct Case {
        std::string file;
        int networkType;
        bool positive;
    } cases[] = {
        {test::PargenText({"5", "5", "1", "1", "0", "0"}), 1, true},
        {test::PargenText({"5", "5", "0", "0", "0", "0"}), 0, false},
        {test::PargenText({"5", "5", "0", "2", "0", "0"}), 0, false},
        {test::PargenText({"5", "5", "0", "yes", "0", "0"}), 0, false},
        {test::PargenText({"5", "5", "0x1", " 1", "0", "0"}), 1, true},
        {test::PargenText({"5", "5", "abc", "1", "0", "0"}), 0, true}, // an invalid type reads as 0
        {test::PargenText({"5", "5", "1"}), 1, false},     // three elements: the flag keeps its value
        {"<ParametriGenerali><Boud0>5</Boud0>", 0, false}, // not well-formed: both keep theirs
        {"<ParametriGenerali>\n  <Boud0>5</Boud0>\n  <Boud1>5</Boud1>\n  <Type>1</Type>\n  "
         "<Positive>1</Positive>\n"
         "</ParametriGenerali>",
         1, true}, // indented by hand
    };
    for (const Case& c : cases) {
        TempDir exe;
        // The project is called P and sits directly under PROJECTS; the settings line below names
        // it so that start-up reopens it.
        WriteText(exe / "PROJECTS/P/pargen.xml", c.file);
        WriteText(exe / kSettingsFileName, "[lastproj]\nprojectname=/P\n");
        Workspace w;
        StartUp(w, exe.path());
        SCOPED_TRACE(c.file);
        EXPECT_EQ(w.NetworkTypeValue(), c.networkType);
        // When an element is missing or the file is malformed, the defaults stay in place: type 0
        // and flag off.
        EXPECT_EQ(w.Positive(), c.positive);
    }
}

// Saving replaces only projectname; comments, other sections and the other keys of [lastproj] must
// all survive the rewrite.
TEST(Workspace, SettingsFileKeepsEverythingElse) {
    TempDir exe;
    WriteText(exe / kSettingsFileName,
              "; written by hand\n[window]\nleft=10\n\n; last one\n[lastproj]\nprojectname=/Old\nother=1\n");
    Workspace w;
    w.RestoreWorkspace(exe.path());
    // The name contains a backslash and a "%20", and both are written exactly as given, with
    // neither normalising nor escaping.
    w.OpenNewProject("/New\\Odd%20name", (exe / "PROJECTS/New").string());
    w.SaveLastProject();
    std::string text = ReadText(exe / kSettingsFileName);
    EXPECT_NE(text.find("; written by hand"), std::string::npos);
    EXPECT_NE(text.find("left=10"), std::string::npos);
    EXPECT_NE(text.find("; last one"), std::string::npos);
    EXPECT_NE(text.find("other=1"), std::string::npos);
    EXPECT_NE(text.find("projectname=/New\\Odd%20name"), std::string::npos) << text;
}

// A chosen folder counts as a project when it holds any of pargen.xml, CanCanCobID.xml or
// emcyword.xml; a bin subfolder, an empty folder and PROJECTS itself are all refused.
TEST(Workspace, OpenProject) {
    struct Case {
        const char* chosen; // beneath PROJECTS
        const char* expectedName;
        bool refused; // the folder holds no project file: said, and the open project stays
    } cases[] = {
        {"Area/Plant1", "/Area/Plant1", false},
        {"Plant1", "/Plant1", false},
        {"Plant2", "/Plant2", false}, // a table file is enough
        {"Plant1/bin", "/Plant1", true},
        {"Empty", "/Plant1", true},
        {"", "/Plant1", true}, // the PROJECTS folder itself
    };
    for (const Case& c : cases) {
        TempDir exe;
        WriteText(exe / "PROJECTS/Area/Plant1/pargen.xml", test::PargenText({"5", "5", "0", "0", "0", "0"}));
        WriteText(exe / "PROJECTS/Plant1/CanCanCobID.xml", "<CanCanCobID/>");
        WriteText(exe / "PROJECTS/Plant1/bin/bank1.bin", "x");
        WriteText(exe / "PROJECTS/Plant2/emcyword.xml", "<emcyword/>");
        fs::create_directories(exe / "PROJECTS/Empty");
        WriteText(exe / kSettingsFileName, "[lastproj]\nprojectname=/Plant1\n");
        Workspace w;
        w.RestoreWorkspace(exe.path());
        test::RecordingChooser chooser;
        test::RecordingPrompter prompter;
        std::string projects = (exe / "PROJECTS").string();
        // An empty chosen entry stands for PROJECTS itself, with no trailing "/" added.
        const std::string chosen = *c.chosen ? projects + "/" + c.chosen : projects;
        chooser.folderAnswer = fs::path(chosen);
        w.OpenProject(chooser, prompter);
        SCOPED_TRACE(c.chosen);
        // A refusal produces exactly one kNoProjectFile message quoting the chosen path; an
        // accepted folder produces no message.
        EXPECT_EQ(prompter.messages, c.refused
                                         ? std::vector<std::string>{FormatText(kNoProjectFile, {chosen})}
                                         : std::vector<std::string>{});
        // There is exactly one browse, always rooted at PROJECTS and carrying the fixed title,
        // whichever project is open.
        ASSERT_EQ(chooser.browses.size(), 1u);
        EXPECT_EQ(chooser.browses[0].root, exe / "PROJECTS");
        EXPECT_EQ(chooser.browses[0].title, "Select directory of project");
        EXPECT_EQ(w.ProjectName(), c.expectedName);
        EXPECT_EQ(w.Caption(), std::string(kBaseCaption) + c.expectedName);
        // The file paths follow the name that ends up open, so after a refusal they still point
        // into /Plant1.
        EXPECT_EQ(w.Files().pargen(), fs::path(projects + c.expectedName + "/pargen.xml"));
        EXPECT_EQ(w.Files().sdopdo(), fs::path(projects + c.expectedName + "/sdopdo.xml"));
    }
}

TEST(Workspace, OpenProjectCancelled) {
    TempDir exe;
    Workspace w;
    w.RestoreWorkspace(exe.path());
    test::RecordingChooser chooser; // answers cancel

    // A project created in this run keeps its folder and gains the separator.
    fs::create_directories(exe / "PROJECTS/Plant2");
    // The name is given without a leading separator; a cancelled OpenProject adds the separator,
    // as the check below shows.
    w.OpenNewProject("Plant2", (exe / "PROJECTS/Plant2").string());
    test::RecordingPrompter prompter;
    w.OpenProject(chooser, prompter);
    // The browse starts preselected on the current project folder.
    EXPECT_EQ(chooser.browses.back().selected, exe / "PROJECTS/Plant2");
    EXPECT_EQ(w.ProjectFolder(), (exe / "PROJECTS/Plant2").string());
    EXPECT_EQ(w.ProjectName(), "/Plant2");

    // Its folder deleted meanwhile: no valid project is left, and the guard refuses.
    fs::remove_all(exe / "PROJECTS/Plant2");
    w.OpenProject(chooser, prompter);
    // Once the folder is gone, the browse starts on an empty path and the cancel clears the
    // folder, the name and the caption suffix.
    EXPECT_EQ(chooser.browses.back().selected, fs::path());
    EXPECT_EQ(w.ProjectFolder(), "");
    EXPECT_EQ(w.ProjectName(), "");
    EXPECT_EQ(w.Caption(), kBaseCaption);
    // With an empty folder, each file is simply "/" followed by its name, as
    // FilesAreTheProjectFolderAndTheName expects.
    EXPECT_EQ(w.Files().pargen(), fs::path("/pargen.xml"));
    EXPECT_FALSE(w.ProjectValid());
    // Clearing the project happens silently; only the later CheckProjectValid tells the user.
    EXPECT_TRUE(prompter.all.empty());

    test::RecordingShell shell;
    MainForm form(w, prompter, chooser, shell);
    EXPECT_FALSE(form.CheckProjectValid());
    EXPECT_EQ(prompter.messages, std::vector<std::string>{"Project not valid"});
}

// Each file is the project folder + "/" + its name, whatever the folder's text: the paths the user sees in
// messages never change with the way they are built.
TEST(Workspace, FilesAreTheProjectFolderAndTheName) {
    // The empty, trailing-separator and root cases show that the text is joined as it stands, e.g.
    // "rel/Plant1/" yields "rel/Plant1//pargen.xml".
    for (const std::string folder : {"/x/PROJECTS/Plant1", "", "rel/Plant1/", "/"}) {
        SCOPED_TRACE("folder \"" + folder + "\"");
        Workspace w;
        w.OpenFolder(folder);
        const layout::ProjectFiles files = w.Files();
        // The bin entry of the file set and BinFolder must both give the same folder + "/bin".
        const std::pair<fs::path, const char*> expected[] = {
            {files.pargen(), "pargen.xml"},
            {files.sdo(), "sdo.xml"},
            {files.emcydef(), "emcydef.xml"},
            {files.emcyword(), "emcyword.xml"},
            {files.rpdodef(), "rpdodef.xml"},
            {files.sdopdo(), "sdopdo.xml"},
            {files.cobid(), "CanCanCobID.xml"},
            {files.file("other.xml"), "other.xml"},
            {files.bin(), "bin"},
            {w.BinFolder(), "bin"},
        };
        // Compared as text, since paths compare equal across doubled separators.
        for (const auto& [path, name] : expected)
            EXPECT_EQ(path.string(), folder + "/" + name);
    }
}

// A folder the caller holds is named, captioned and made the spreadsheet start folder as "Open project" does
// with a chosen one; the communication values stay.
TEST(Workspace, OpenFolder) {
    // OpenFolder derives the name by stripping the PROJECTS prefix: projects + "/Area/Plant1"
    // gives "/Area/Plant1", and PROJECTS itself gives "" while remaining valid; only an empty
    // folder is invalid.
    TempDir exe;
    const std::string projects = (exe / "PROJECTS").string();
    struct Case {
        std::string folder;
        const char* name;
        bool valid;
    } const cases[] = {
        {projects + "/Area/Plant1", "/Area/Plant1", true},
        {projects, "", true},
        {"", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        Workspace w;
        w.RestoreWorkspace(exe.path());
        // These values are set before OpenFolder, so finding them unchanged afterwards proves that
        // OpenFolder does not reread pargen.xml.
        w.SetCommunication(1, false);
        w.OpenFolder(c.folder);
        EXPECT_EQ(w.ProjectFolder(), c.folder);
        EXPECT_EQ(w.ProjectName(), c.name);
        EXPECT_EQ(w.Caption(), std::string(kBaseCaption) + c.name);
        EXPECT_EQ(w.SpreadsheetFolder(), c.folder);
        EXPECT_EQ(w.ProjectValid(), c.valid);
        EXPECT_EQ(w.Network(), NetworkType::Can20B);
        EXPECT_FALSE(w.Positive());
    }
}

// Only 0 and 1 map to a network type; any other value leaves Network empty while keeping the raw
// number.
TEST(Workspace, NetworkOnlyForZeroAndOne) {
    struct Case {
        int value;
        std::optional<NetworkType> network;
    } const cases[] = {
        {0, NetworkType::Can20A}, {1, NetworkType::Can20B}, {2, std::nullopt},
        {-1, std::nullopt},       {7, std::nullopt},
    };
    for (const Case& c : cases) {
        Workspace w;
        w.SetCommunication(c.value, true);
        EXPECT_EQ(w.Network(), c.network) << c.value;
        EXPECT_EQ(w.NetworkTypeValue(), c.value) << "kept as read, for the messages that quote it";
        EXPECT_TRUE(w.Positive());
    }
}

// A command takes both values or neither, and hears why not; start-up passes over the same files.
TEST(Workspace, OpenProjectForCommand) {
    struct Case {
        std::optional<std::string> file; // pargen.xml; nothing: no file
        const char* message;             // the start of the returned message; empty: the values were taken
        int networkType;
        bool positive;
    } const cases[] = {
        {std::nullopt, "", 0, true},
        {test::PargenText({"5", "5", "1", "1", "0", "0"}), "", 1, true},
        {test::PargenText({"5", "5", "0", "0", "0", "0"}), "", 0, false},
        {test::PargenText({"5", "5", "abc", "1", "0", "0"}), "", 0, true}, // an invalid type reads as 0
        {test::PargenText({"5", "5", "1"}), "Error in reading file", 7, false},
        {"<ParametriGenerali><Boud0>5</Boud0>", "Error in reading file", 7, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.value_or("no file"));
        TempDir dir;
        const std::string folder = (dir / "P").string();
        fs::create_directories(folder);
        if (c.file) WriteText(dir / "P/pargen.xml", *c.file);
        Workspace w;
        // The values are seeded with 7/false so each case can tell whether the command took the
        // file's values or left both untouched.
        w.SetCommunication(7, false);
        // A command either takes both values, or takes none and returns a message: a partial or
        // malformed file returns "Error in reading file..." and keeps 7/false, while a missing
        // file gives 0/true as at first start.
        const std::string message = OpenProjectForCommand(w, folder);
        EXPECT_EQ(message.substr(0, std::strlen(c.message)), c.message) << message;
        EXPECT_EQ(message.empty(), !*c.message) << message;
        // The folder and the pargen path are set even when a message is returned.
        EXPECT_EQ(w.ProjectFolder(), folder);
        EXPECT_EQ(w.Files().pargen().string(), folder + "/pargen.xml");
        EXPECT_EQ(w.NetworkTypeValue(), c.networkType);
        EXPECT_EQ(w.Positive(), c.positive);
    }
}

TEST(MainForm, CloseReportsAnUnwritableSettingsFileAndStillCloses) {
    TempDir exe;
    Workspace w;
    w.RestoreWorkspace(exe.path());
    // A directory at the settings path makes the write fail without needing to change any
    // permissions.
    fs::create_directories(exe / kSettingsFileName); // a folder where the file should go
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    test::RecordingShell shell;
    MainForm form(w, prompter, chooser, shell);
    // The call returns normally, and that is what lets the close continue, after exactly one error
    // naming the settings file.
    form.SaveLastProject();
    ASSERT_EQ(prompter.errors.size(), 1u);
    EXPECT_NE(prompter.errors[0].find(kSettingsFileName), std::string::npos);
}

TEST(MainForm, CaptionAfterTheNewProjectDialogAndTheProductPage) {
    TempDir exe;
    Workspace w;
    w.RestoreWorkspace(exe.path());
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    test::RecordingShell shell;
    MainForm form(w, prompter, chooser, shell);
    fs::create_directories(exe / "PROJECTS/Plant2");
    w.OpenNewProject("Plant2", (exe / "PROJECTS/Plant2").string());
    // OpenNewProject leaves the caption and the spreadsheet start folder alone; both change only
    // once NewProjectClosed runs.
    EXPECT_EQ(form.Caption(), kBaseCaption) << "the caption waits for the dialog to close";
    EXPECT_EQ(w.SpreadsheetFolder(), (exe / "PROJECTS").string());
    form.NewProjectClosed();
    EXPECT_EQ(form.Caption(), std::string(kBaseCaption) + "Plant2");
    EXPECT_EQ(w.SpreadsheetFolder(), (exe / "PROJECTS/Plant2").string());
    // A later dialog cancelled (or failed) leaves the project open, and the caption naming it.
    form.NewProjectClosed();
    EXPECT_EQ(form.Caption(), std::string(kBaseCaption) + "Plant2");
    EXPECT_EQ(w.ProjectName(), "Plant2");

    form.OpenProductPage();
    // Exactly one fixed address is handed to the shell, and nothing else.
    EXPECT_EQ(shell.urls,
              std::vector<std::string>{"https://www.quorvane.example/HOME/default.asp?frompg=KB40913RT"});
}

// The status text tells the cases apart: "--" after a successful build, "---" when refused before
// any file work, and "Wait.." left behind when the build fails part way.
TEST(MainForm, BuildDevice) {
    struct Case {
        const char* what;
        bool projectFolder;
        bool cobIdFile;
        const char* type; // the Type of pargen.xml
        bool showsWindow;
        const char* status;
        const char* reported; // a text the error names; nullptr: no error
    } cases[] = {
        {"builds and goes on to the window", true, true, "0", true, "--", nullptr},
        {"no valid project: refused before any file work", false, true, "0", false, "---", nullptr},
        {"a failing build is reported and stops", true, false, "0", false, "Wait..", "CanCanCobID.xml"},
        {"a Type the device cannot use stops the build", true, true, "7", false, "Wait..", "holds Type 7"},
    };
    for (const Case& c : cases) {
        TempDir exe;
        fs::create_directories(exe / "PROJECTS/P/bin");
        WriteText(exe / "PROJECTS/P/pargen.xml", test::PargenText({"5", "5", c.type, "0", "0", "0"}));
        // A single COB-ID row is enough for the build to find and read the file.
        if (c.cobIdFile) WriteCobIdFile(exe / "PROJECTS/P/CanCanCobID.xml", {{"0x100", "", "a"}}, {});
        WriteText(exe / kSettingsFileName, "[lastproj]\nprojectname=/P\n");
        Workspace w;
        w.RestoreWorkspace(exe.path());
        test::RecordingPrompter prompter;
        test::RecordingChooser chooser;
        test::RecordingShell shell;
        MainForm form(w, prompter, chooser, shell);
        if (!c.projectFolder) {
            fs::remove_all(exe / "PROJECTS/P");
            // Removing the folder and then cancelling the browse leaves no valid project, just as
            // OpenProjectCancelled shows.
            w.OpenProject(chooser, prompter); // cancelled: no valid project
        }
        BankSet banks;
        int repaints = 0;
        SCOPED_TRACE(c.what);
        // The callback counts repaints; a refused build must never call it.
        EXPECT_EQ(form.BuildDevice(Device::One(), banks, [&] { ++repaints; }), c.showsWindow);
        EXPECT_EQ(form.status, c.status);
        // bank1.bin and bankg.c appear in the bin folder only when the build succeeds; a failure
        // must not leave either file behind.
        EXPECT_EQ(fs::exists(exe / "PROJECTS/P/bin/bank1.bin"), c.showsWindow);
        EXPECT_EQ(fs::exists(exe / "PROJECTS/P/bin/bankg.c"), c.showsWindow);
        if (!c.projectFolder) {
            EXPECT_EQ(prompter.messages, std::vector<std::string>{"Project not valid"});
            EXPECT_EQ(repaints, 0);
        }
        if (c.reported) {
            ASSERT_EQ(prompter.errors.size(), 1u);
            EXPECT_NE(prompter.errors[0].find(c.reported), std::string::npos) << prompter.errors[0];
        } else {
            EXPECT_TRUE(prompter.errors.empty());
        }
    }
}

// Without an open project (a first start, or the last project's folder gone) the PROJECTS folder stands in
// for one: every command that would read or write project files says so and leaves that folder as it was.
TEST(MainForm, CommandsWithoutAnOpenProjectWriteNothing) {
    // The two ways of having no open project are an empty stored name and a stored name whose
    // folder does not exist.
    for (const char* stored : {"", "/Gone"}) {
        SCOPED_TRACE(std::string("settings name \"") + stored + "\"");
        TempDir exe;
        WriteText(exe / kSettingsFileName, std::string("[lastproj]\nprojectname=") + stored + "\n");
        Workspace w;
        StartUp(w, exe.path());
        // ProjectOpen stays false even though PROJECTS serves as the folder, which is unlike
        // ProjectValid in the OpenFolder case.
        ASSERT_FALSE(w.ProjectOpen());
        test::RecordingPrompter prompter;
        test::RecordingChooser chooser;
        test::RecordingShell shell;
        MainForm form(w, prompter, chooser, shell);
        ProjectForms forms(w, prompter, chooser);
        CobIdForm cobId(w, prompter, chooser);
        // Every refusal is this single text, whether it arrives as a message or as an error.
        const std::vector<std::string> refused{kOpenProjectFirst};

        struct Command {
            const char* name;
            std::function<bool()> run; // true when the command went ahead
            bool asError;              // the refusal comes as an error box
        };
        BankSet banks;
        // The first two refuse through a plain message; the confirm and OK actions refuse through
        // an error box, with RunReported turning the failure into the returned false.
        std::vector<Command> commands = {
            {"Set Communication / Set CobID Access", [&] { return form.CheckProjectOpen(); }, false},
            {"Update Device 0", [&] { return form.BuildDevice(Device::Zero(), banks, {}); }, false},
            {"communication OK",
             [&] { return RunReported(prompter, [&] { forms.communication.Confirm(); }); }, true},
            {"COB-ID OK", [&] { return cobId.Ok().accepted; }, true},
        };
        for (const auto& table : forms.tables) {
            canopen::EditorBase* editor = table.get();
            // The editor pointer is captured by value because the local variable goes out of scope
            // at the end of each loop iteration.
            commands.push_back({editor->TableName(), [editor] { return editor->Ok(); }, true});
            commands.push_back({"export",
                                [&, editor] { return RunReported(prompter, [editor] { editor->Export(); }); },
                                true});
        }
        for (const Command& c : commands) {
            SCOPED_TRACE(c.name);
            // Resetting the prompter lets each command's one prompt be checked on its own.
            prompter = {};
            EXPECT_FALSE(c.run());
            EXPECT_EQ(c.asError ? prompter.errors : prompter.messages, refused);
            EXPECT_EQ(prompter.all.size(), 1u);
        }
        // PROJECTS is still empty, so none of the refused commands wrote a file.
        EXPECT_TRUE(fs::is_empty(exe / "PROJECTS"));

        // The same commands go ahead once a project is open.
        WriteText(exe / "PROJECTS/P/pargen.xml", test::PargenText({"5", "5", "0", "0", "0", "0"}));
        // Giving P a pargen.xml and opening it makes ProjectOpen true, after which COB-ID OK goes
        // ahead and writes CanCanCobID.xml.
        w.OpenFolder((exe / "PROJECTS/P").string());
        EXPECT_TRUE(w.ProjectOpen());
        EXPECT_TRUE(form.CheckProjectOpen());
        EXPECT_TRUE(cobId.Ok().accepted);
        EXPECT_TRUE(fs::exists(exe / "PROJECTS/P/CanCanCobID.xml"));
    }
}

} // namespace

// The order is: an explicit folder wins; then a writable program folder that is not installed;
// then an absolute XDG folder + "/zantor"; then HOME/.local/share/zantor; and finally the program
// folder itself.
TEST(DataFolder, ChosenFromTheFacts) {
    ZANTOR_SKIP_ON_WINDOWS("its cases are POSIX paths; LocalAppDataComesBeforeTheXdgFolders has both");
    struct Case {
        const char* what;
        std::string explicitFolder;
        bool writable, installed;
        std::string xdg, home;
        fs::path expected;
    } cases[] = {
        {"portable copy", "", true, false, "/x", "/h", "/opt/z"},
        {"read-only folder, XDG", "", false, false, "/x", "/h", "/x/zantor"},
        {"read-only folder, HOME", "", false, false, "", "/h", "/h/.local/share/zantor"},
        {"relative XDG is ignored", "", false, false, "x", "/h", "/h/.local/share/zantor"},
        {"installed, though writable (root)", "", true, true, "", "/h", "/h/.local/share/zantor"},
        {"no home at all", "", false, true, "", "", "/opt/z"},
        {"explicit wins", "/d/", false, true, "/x", "/h", "/d"},
        {"explicit, normalised", "/d/a/../b", true, false, "", "", "/d/b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fields are, in order: program folder, explicit folder, writable, installed, XDG
        // folder and home.
        DataFolderFacts facts{"/opt/z", c.explicitFolder, c.writable, c.installed, c.xdg, c.home};
        EXPECT_EQ(ChooseDataFolder(facts), c.expected);
    }
    // A relative --data-dir is taken from the current folder.
    EXPECT_EQ(ChooseDataFolder({"/opt/z", "rel"}), fs::current_path() / "rel");
}

// A Windows program whose folder the user cannot write (under Program Files) keeps its files in
// %LOCALAPPDATA%\zantor; a portable copy stays beside itself.
TEST(DataFolder, LocalAppDataComesBeforeTheXdgFolders) {
    // All the paths are built from the temporary directory so that they are absolute on every
    // platform.
    const fs::path base = fs::temp_directory_path();
    const std::string local = (base / "Local").string(), xdg = (base / "xdg").string();
    struct Case {
        const char* what;
        bool writable;
        std::string localAppData;
        fs::path expected;
    } cases[] = {
        {"portable copy", true, local, base / "exe"},
        {"read-only program folder", false, local, base / "Local" / "zantor"},
        {"relative LOCALAPPDATA is ignored", false, "Local", base / "xdg" / "zantor"},
        {"no LOCALAPPDATA (Linux)", false, "", base / "xdg" / "zantor"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The seventh field is the local application-data folder, checked before XDG, and it only
        // counts when absolute and when the program folder is not writable.
        DataFolderFacts facts{base / "exe", "", c.writable, false, xdg, "", c.localAppData};
        EXPECT_EQ(ChooseDataFolder(facts), c.expected);
    }
}

// A layout counts as installed when a share/zantor folder sits beside the bin folder's parent,
// e.g. usr/bin finds usr/share/zantor; ProgramFilesFolder then returns that folder, otherwise the
// bin folder itself.
TEST(DataFolder, InstalledLayoutFindsItsSharedFiles) {
    TempDir root;
    fs::create_directories(root / "usr/bin");
    fs::create_directories(root / "dist");
    EXPECT_FALSE(IsInstalledLayout(root / "usr/bin"));
    EXPECT_EQ(ProgramFilesFolder(root / "usr/bin"), root / "usr/bin");
    fs::create_directories(root / "usr/share/zantor");
    EXPECT_TRUE(IsInstalledLayout(root / "usr/bin"));
    EXPECT_EQ(ProgramFilesFolder(root / "usr/bin"), root / "usr/share/zantor");
    // dist has no share/zantor beside its parent, so it does not count as installed.
    EXPECT_FALSE(IsInstalledLayout(root / "dist")) << "a portable copy is no bin folder";
}

TEST(DataFolder, WorkspaceKeepsItsFoldersAndSettingsThere) {
    TempDir root;
    const fs::path exe = root / "usr/bin", data = root / "home/.local/share/zantor";
    fs::create_directories(exe);
    Workspace w;
    // The trailing "/" is dropped, as the DataFolder check below shows, and the missing parent
    // folders are created during start-up.
    w.UseDataFolder(data.string() + "/");
    StartUp(w, exe);

    // First start: the folder is made with its parents, and nothing lands beside the program.
    EXPECT_EQ(w.DataFolder(), data);
    EXPECT_TRUE(fs::is_directory(data / "MASTER"));
    EXPECT_TRUE(fs::is_directory(data / "PROJECTS"));
    EXPECT_EQ(w.MasterFolder(), data / "MASTER");
    EXPECT_EQ(w.ProjectFolder(), (data / "PROJECTS").string());
    // The program folder stays empty, so nothing is written beside the program when a data folder
    // is in use.
    EXPECT_TRUE(fs::is_empty(exe));
    w.SaveLastProject();
    EXPECT_TRUE(fs::is_regular_file(data / kSettingsFileName));

    // The next start reopens the project named in the data folder's settings file.
    fs::create_directories(data / "PROJECTS/Plant1");
    WriteText(data / kSettingsFileName, "[lastproj]\nprojectname=Plant1\n");
    Workspace again;
    // This overload takes a path rather than a string, and it leads to the same settings file.
    again.UseDataFolder(data);
    StartUp(again, exe);
    EXPECT_EQ(again.ProjectFolder(), (data / "PROJECTS/Plant1").string());
    // The stored "Plant1" is shown with the separator added, just as in ReopensTheLastProject.
    EXPECT_EQ(again.Caption(), std::string(kBaseCaption) + "/Plant1");

    // Without a data folder they stay beside the program, as a portable copy keeps them.
    Workspace portable;
    StartUp(portable, exe);
    // Without UseDataFolder the data folder is the program folder itself, so PROJECTS is created
    // beside the program.
    EXPECT_EQ(portable.DataFolder(), exe);
    EXPECT_TRUE(fs::is_directory(exe / "PROJECTS"));
}
