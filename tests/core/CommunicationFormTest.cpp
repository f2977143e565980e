/*
 * Drives CommunicationForm against a real Workspace opened on a temporary PROJECTS/P folder, with
 * a RecordingPrompter collecting the messages the form shows. Load reads the project's pargen file
 * into form.values and reports problems only through the prompter. Confirm copies type and
 * positive into the workspace before it writes the six settings back, yet a project locked
 * elsewhere stops it before either happens. The tests cover the written element order, how odd
 * file texts are read, and what survives a failed write or a busy project.
 */
#include "settings/CommunicationForm.h"
#include "TestSupport.h"
#include "platform/AppError.h"
#include "platform/ProjectLock.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

namespace fs = std::filesystem;
using namespace zantor;
using zantor::test::ReadText;
using zantor::test::TempDir;
using zantor::test::WriteText;

namespace {

// Members are built in declaration order, so workspace and prompter exist before form takes
// references to them.
struct Fixture {
    TempDir exe;
    Workspace workspace;
    test::RecordingPrompter prompter;
    CommunicationForm form{workspace, prompter};

    Fixture() {
        fs::create_directories(exe / "PROJECTS/P");
        workspace.RestoreWorkspace(exe.path());
        workspace.OpenFolder((exe / "PROJECTS/P").string());
        // Every test starts from network type 0 and positive false, so a later 1 or true can only
        // come from Confirm.
        workspace.SetCommunication(0, false);
    }
    fs::path pargen() const { return workspace.Files().pargen(); }
};

TEST(CommunicationForm, DefaultsWriteTheFixedElementOrder) {
    Fixture f;
    f.form.Confirm();
    // With nothing loaded, the defaults give both baud indexes 5 and every other setting 0,
    // written as Boud0, Boud1, Type, Positive, Baud_Dip_C0, Baud_Dip_C1.
    EXPECT_EQ(ReadText(f.pargen()), test::PargenText({"5", "5", "0", "0", "0", "0"}));
}

TEST(CommunicationForm, LoadShowsTheFileButOnlyConfirmChangesTheProcessValues) {
    Fixture f;
    WriteText(f.pargen(), test::PargenText({"6", "2", "1", "1", "1", "0"}));
    f.form.Load();
    EXPECT_TRUE(f.prompter.all.empty());
    EXPECT_EQ(f.form.values, (CommunicationSettings{6, 2, 1, true, true, false}));
    EXPECT_FALSE(f.form.baud0Enabled()) << "the dip switch greys out its list";
    EXPECT_TRUE(f.form.baud1Enabled());
    // After Load the workspace still holds the fixture's 0 and false, although the file says type
    // 1 and positive 1.
    EXPECT_EQ(f.workspace.NetworkTypeValue(), 0);
    EXPECT_FALSE(f.workspace.Positive());

    f.form.Confirm();
    EXPECT_EQ(f.workspace.NetworkTypeValue(), 1);
    EXPECT_TRUE(f.workspace.Positive());
    EXPECT_EQ(ReadText(f.pargen()), test::PargenText({"6", "2", "1", "1", "1", "0"}))
        << "the greyed list still writes its index";
}

TEST(CommunicationForm, LoadCases) {
    // Non-default values, so a case that must leave form.values alone shows it by still matching
    // these.
    const CommunicationSettings before{3, 4, 1, true, true, true};
    struct Case {
        const char* what;
        std::string file; // empty: no file
        CommunicationSettings expected;
        std::vector<std::string> messages;
    } cases[] = {
        {"baud index out of the list",
         test::PargenText({"5", "12", "0", "0", "0", "0"}),
         {5, -1, 0, false, false, false},
         {}},
        {"negative type selects nothing",
         test::PargenText({"0", "8", "-1", "2", "yes", "1"}),
         {0, 8, -1, false, false, true},
         {}},
        {"type above one is CAN 2.0B",
         test::PargenText({"0", "0", "7", "1", "0", "0"}),
         {0, 0, 1, true, false, false},
         {}},
        {"invalid type reads as 0",
         test::PargenText({"0", "0", "B", "1", "0", "0"}),
         {0, 0, 0, true, false, false},
         {}},
        {"hexadecimal texts",
         test::PargenText({"$5", "0x6", "x1", "0x1", "1", "1"}),
         {5, 6, 1, true, true, true},
         {}},
        {"non-numeric Boud0 changes nothing",
         test::PargenText({"fast", "0", "0", "0", "0", "0"}),
         before,
         {"Error in reading file XML"}},
        {"fewer than six elements",
         test::PargenText({"1", "2", "0", "0"}),
         {1, 2, 0, false, true, true},
         {"Error in reading file XML"}},
        {"not well-formed", "<ParametriGenerali><Boud0>1</Boud0>", before, {"Error in reading file XML"}},
        {"missing file", "", before, {"File XML not found"}},
        {"indented by hand",
         "<ParametriGenerali>\n <Boud0>1</Boud0>\n <Boud1>2</Boud1>\n <Type>1</Type>\n"
         " <Positive>0</Positive>\n <Baud_Dip_C0>0</Baud_Dip_C0>\n <Baud_Dip_C1>1</Baud_Dip_C1>\n"
         "</ParametriGenerali>\n",
         {1, 2, 1, false, false, true},
         {}},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (!c.file.empty()) WriteText(f.pargen(), c.file);
        // Failing loads keep all of these. 'fewer than six elements' keeps only Baud_Dip_C0 and
        // Baud_Dip_C1 true, because the four elements read before the error were applied.
        f.form.values = before;
        f.form.Load();
        SCOPED_TRACE(c.what);
        // Readings that raise no message: Boud1 12 becomes -1 (no baud selected), Type 7 becomes
        // 1, Type B becomes 0, and Positive 2 or Baud_Dip_C0 'yes' read as false.
        EXPECT_EQ(f.form.values, c.expected);
        EXPECT_EQ(test::FirstLines(f.prompter.messages), c.messages);
        // A reading error names the file on the line after the message.
        for (const std::string& m : f.prompter.messages) {
            if (m.starts_with("Error in reading file XML")) {
                EXPECT_NE(m.find("\nError in reading file \"" + f.pargen().string() + "\". "),
                          std::string::npos)
                    << m;
            }
        }
        // No Load case, failing or not, moves the workspace's network type off the fixture's 0.
        EXPECT_EQ(f.workspace.NetworkTypeValue(), 0);
    }
}

TEST(CommunicationForm, NoSelectionIsWrittenAsMinusOne) {
    Fixture f;
    WriteText(f.pargen(), test::PargenText({"5", "12", "0", "0", "0", "0"}));
    f.form.Load();
    f.form.Confirm();
    // The out-of-range 12, loaded as -1, is written back as -1 rather than 12.
    EXPECT_EQ(ReadText(f.pargen()), test::PargenText({"5", "-1", "0", "0", "0", "0"}));
}

TEST(CommunicationForm, AFailedWriteIsReportedAfterTheProcessValuesWereSet) {
    Fixture f;
    fs::create_directories(f.pargen()); // something that cannot be replaced by a file
    f.form.values.type = 1;
    f.form.values.positive = true;
    try {
        f.form.Confirm();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("Cannot create file \"" + f.pargen().string() + "\""),
                  std::string::npos)
            << e.what();
    }
    // Confirm stored type 1 and positive true in the workspace before the write threw, and they
    // are not rolled back.
    EXPECT_EQ(f.workspace.NetworkTypeValue(), 1);
    EXPECT_TRUE(f.workspace.Positive());
    EXPECT_TRUE(fs::is_directory(f.pargen()));
}

TEST(CommunicationForm, ABusyProjectKeepsTheFileAndTheProcessValues) {
    Fixture f;
    WriteText(f.pargen(), test::PargenText({"5", "5", "0", "0", "0", "0"}));
    std::promise<void> taken, release;
    // Another writer holds the project past the form's patience.
    std::thread other([&] {
        const ProjectLock lock(f.workspace.ProjectFolder());
        taken.set_value();
        release.get_future().wait();
    });
    // taken is set only once the lock is held, so Confirm below always meets a held project.
    taken.get_future().wait();
    f.form.values.type = 1;
    f.form.values.positive = true;
    EXPECT_THROW(f.form.Confirm(), AppError);
    // The lock is released only after Confirm has thrown, so it is held through the whole attempt.
    release.set_value();
    other.join();
    // Unlike a failed write, a busy project stops Confirm before the workspace values change, and
    // the file keeps its old text.
    EXPECT_EQ(f.workspace.NetworkTypeValue(), 0);
    EXPECT_FALSE(f.workspace.Positive());
    EXPECT_EQ(ReadText(f.pargen()), test::PargenText({"5", "5", "0", "0", "0", "0"}));
}

} // namespace
