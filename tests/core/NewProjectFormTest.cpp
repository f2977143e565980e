#include "app/NewProjectForm.h"
#include "TestSupport.h"
#include "settings/CommunicationForm.h"
#include "workspace/Workspace.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace zantor;
using zantor::test::ReadText;
using zantor::test::TempDir;

namespace {

struct Fixture {
    TempDir exe;
    Workspace workspace;
    test::RecordingPrompter prompter;
    CommunicationForm communication{workspace, prompter};
    NewProjectForm form{workspace, prompter};

    Fixture() {
        workspace.RestoreWorkspace(exe.path());
        form.AddDefaultFileWriter([this] { communication.Confirm(); });
    }
    // What the main window does for "New project", then OK with the typed name.
    bool CreateWith(const std::string& name) {
        form.destinationFolder = workspace.ProjectsFolder().string();
        form.Show();
        form.text = name;
        return form.Ok();
    }
    fs::path projects() const { return exe / "PROJECTS"; }
};

TEST(NewProjectForm, Names) {
    struct Case {
        const char* name;
        const char* existing; // folder made beneath PROJECTS before
        bool closes;
        std::vector<std::string> messages;
        const char* createdFolder; // beneath PROJECTS; nullptr: nothing created
    };
    const std::string separator = NewProjectForm::kNameHoldsSeparator;
    const std::string notText = NewProjectForm::kNameNotText, edges = NewProjectForm::kNameEdgeSpaces;
    const Case cases[] = {
        {"Plant2", nullptr, true, {}, "Plant2"},
        {"Plant2", "Plant2", false, {"Name project not valid because directory already exists"}, nullptr},
        {"", nullptr, false, {"Name project not valid"}, nullptr},
        // A separator is refused before trying, whether or not the folder could be made.
        {"Area/Plant3", "Area", false, {separator}, nullptr},
        {"Area\\Plant3", "Area", false, {separator}, nullptr}, // typed with Windows separators
        {"Area/Plant3", nullptr, false, {separator}, nullptr},
        {"../Outside", nullptr, false, {separator}, nullptr},
        {"A/../../Outside", "A", false, {separator}, nullptr},
        {"/tmp/Outside", nullptr, false, {separator}, nullptr},
        {"..", nullptr, false, {"Name project not valid"}, nullptr},
        {"Plant 4", nullptr, true, {}, "Plant 4"},
        // A name nobody could tell apart, type again or keep in a text file is refused.
        {"   ", nullptr, false, {"Name project not valid"}, nullptr},
        {" Plant 4", nullptr, false, {edges}, nullptr},
        {"Plant 4 ", nullptr, false, {edges}, nullptr},
        {"bad\xff\xfe", nullptr, false, {notText}, nullptr},
        {"Plant\n4", nullptr, false, {notText}, nullptr},
        {"Plant\t4", nullptr, false, {notText}, nullptr},
        {"Plant\x7f", nullptr, false, {notText}, nullptr},
        {"Pl\xc3\xa4nt", nullptr, true, {}, "Pl\xc3\xa4nt"},
    };
    for (const Case& c : cases) {
        Fixture f;
        if (c.existing) fs::create_directories(f.projects() / c.existing);
        SCOPED_TRACE(c.name);
        EXPECT_EQ(f.CreateWith(c.name), c.closes);
        EXPECT_EQ(f.prompter.messages, c.messages);
        EXPECT_FALSE(fs::exists(f.exe.path().parent_path() / "Outside"));
        if (c.createdFolder) {
            fs::path folder = f.projects() / c.createdFolder;
            EXPECT_TRUE(fs::is_directory(folder / "bin"));
            EXPECT_EQ(f.workspace.ProjectFolder(), folder.string());
            EXPECT_EQ(f.workspace.ProjectName(), c.createdFolder) << "no leading separator";
            EXPECT_EQ(f.workspace.Files().pargen(), folder / "pargen.xml");
            EXPECT_TRUE(fs::exists(folder / "pargen.xml"));
            EXPECT_FALSE(fs::exists(folder / "CanCanCobID.xml"));
        } else {
            // Compared as paths: on Windows the workspace joins its folders with "/", which is a separator
            // there too.
            EXPECT_EQ(fs::path(f.workspace.ProjectFolder()), f.projects()) << "the open project is unchanged";
        }
    }
}

TEST(NewProjectForm, AFolderThatCannotBeMadeIsSaidAndKeepsTheDialogOpen) {
    Fixture f;
    f.form.destinationFolder = (f.exe / "missing").string();
    f.form.Show();
    f.form.text = "Plant3";
    EXPECT_FALSE(f.form.Ok());
    EXPECT_EQ(f.prompter.errors,
              std::vector<std::string>{"Cannot create folder \"" + (f.exe / "missing/Plant3").string() +
                                       "\". No such file or directory"});
    // Compared as paths: on Windows the workspace joins its folders with "/", which is a separator there too.
    EXPECT_EQ(fs::path(f.workspace.ProjectFolder()), f.projects()) << "the open project is unchanged";
}

TEST(NewProjectForm, BothEmptyShowsBothMessagesInOrder) {
    Fixture f;
    f.form.destinationFolder = "";
    f.form.Show();
    EXPECT_FALSE(f.form.Ok());
    EXPECT_EQ(f.prompter.messages,
              (std::vector<std::string>{"directory destination not valid", "Name project not valid"}));
}

TEST(NewProjectForm, WritesTheUnconfirmedCommunicationValues) {
    Fixture f;
    // Changed in the communication window, then "Cancel": the values stay in its controls.
    f.communication.values.type = 1;
    f.communication.values.boud0 = 2;
    ASSERT_TRUE(f.CreateWith("Plant5"));
    EXPECT_EQ(ReadText(f.projects() / "Plant5/pargen.xml"), test::PargenText({"2", "5", "1", "0", "0", "0"}));
    EXPECT_EQ(f.workspace.NetworkTypeValue(), 1) << "creation confirms the communication values";
}

TEST(NewProjectForm, AFailingDefaultFileIsReportedAndKeepsTheDialogOpen) {
    Fixture f;
    f.form.AddDefaultFileWriter(
        [] { throw std::runtime_error("Cannot create file \"x/sdo.xml\". Disk full"); });
    bool laterWriterRan = false;
    f.form.AddDefaultFileWriter([&] { laterWriterRan = true; });
    EXPECT_FALSE(f.CreateWith("Plant6"));
    EXPECT_EQ(f.prompter.errors, std::vector<std::string>{"Cannot create file \"x/sdo.xml\". Disk full"});
    EXPECT_FALSE(laterWriterRan);
    // All or nothing: a full disk leaves no half project that would refuse its own name.
    EXPECT_FALSE(fs::exists(f.projects() / "Plant6"));
    // Compared as paths: on Windows the workspace joins its folders with "/", which is a separator there too.
    EXPECT_EQ(fs::path(f.workspace.ProjectFolder()), f.projects()) << "the open project is unchanged";

    f.prompter.errors.clear();
    EXPECT_FALSE(f.form.Ok());
    EXPECT_TRUE(f.prompter.messages.empty());
    EXPECT_EQ(f.prompter.errors, std::vector<std::string>{"Cannot create file \"x/sdo.xml\". Disk full"});
}

TEST(NewProjectForm, ModesAndCancel) {
    Fixture f;
    EditXmlPrompt editXml;
    editXml.text = "<node>";
    editXml.Show();
    EXPECT_EQ(editXml.Caption(), "Edit XML");
    EXPECT_FALSE(editXml.LabelVisible());
    EXPECT_EQ(editXml.text, "<node>") << "the caller's text stays";
    EXPECT_TRUE(editXml.Ok());
    EXPECT_TRUE(fs::is_empty(f.projects()));

    f.form.text = "left from before";
    f.form.Show();
    EXPECT_EQ(f.form.Caption(), "New project");
    EXPECT_TRUE(f.form.LabelVisible());
    EXPECT_EQ(f.form.text, "");
    f.form.text = "Plant7";
    EXPECT_TRUE(f.form.Cancel());
    EXPECT_TRUE(fs::is_empty(f.projects())) << "Cancel creates nothing";
}

} // namespace
