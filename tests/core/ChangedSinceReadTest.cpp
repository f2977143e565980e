// An editor's "OK" over a file another program wrote while the window was open: it says so and asks,
// and "No" keeps the other program's file.

#include "canopen/StoredPdoForm.h"
#include "canopen/TableRegistry.h"
#include "cobid/CobIdForm.h"
#include "platform/Ports.h"
#include "settings/CommunicationForm.h"
#include "workspace/FileStamp.h"

#include "EditorFixture.h"
#include "TableSamples.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zantor {
namespace {

using test::ReadText;
using test::WriteText;

// A prompter that lets something happen while its question is open.
struct PromptingWhile : test::RecordingPrompter {
    std::function<void()> whileAsked;
    bool Confirm(const std::string& text) override {
        if (whileAsked) whileAsked();
        return RecordingPrompter::Confirm(text);
    }
};

struct Project;

// One editor over a project: what its window reads, what another program writes, and its "OK".
struct Editor {
    std::string name;
    std::filesystem::path file;
    std::string before;     // the file the window reads
    std::string otherWrite; // what another program writes while it is open
    std::function<void()> load;
    std::function<bool()> ok;
    // The other files it reads, as they stand when it opens.
    std::vector<std::pair<std::string, std::string>> neighbours = {};

    void Open(const Project& project) const;
};

std::string CobIds(const std::string& original, const std::string& modified) {
    return "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"" + original + "\" Mod_CobID=\"" + modified +
           "\" Desc=\"\"/></Can0_to_Can1><Can1_to_Can0/></CanCanCobID>";
}

struct Project : test::ProjectFixture {
    PromptingWhile asking;
    std::vector<std::unique_ptr<canopen::EditorBase>> tables;
    CobIdForm cobid{workspace, asking, chooser};
    CommunicationForm communication{workspace, asking};

    Project() { workspace.SetCommunication(0, true); }

    std::vector<Editor> Editors() {
        std::vector<Editor> editors;
        for (const canopen::TableKind& kind : canopen::Tables()) {
            const test::TableSample& sample = test::Sample(kind.name);
            canopen::EditorBase* form = tables.emplace_back(kind.makeForm(workspace, asking, chooser)).get();
            editors.push_back({kind.name, form->FilePath(), test::SampleFile(sample, 2),
                               test::SampleFile(sample, 1, "imported"), [form] { form->Load(); },
                               [form] { return form->Ok(); }, sample.neighbours});
        }
        editors.push_back({"CanCanCobID", workspace.Files().cobid(), CobIds("1", "2"), CobIds("7", "8"),
                           [this] { cobid.FormShow(); }, [this] { return cobid.Ok().accepted; }});
        editors.push_back(
            {"pargen", workspace.Files().pargen(), test::PargenText({"1", "1", "0", "1", "0", "0"}),
             test::PargenText({"2", "2", "0", "1", "0", "0"}), [this] { communication.Load(); },
             [this] {
                 // As the window runs it: a failure is shown.
                 bool confirmed = false;
                 return RunReported(asking, [&] { confirmed = communication.Confirm(); }) && confirmed;
             }});
        return editors;
    }
};

void Editor::Open(const Project& project) const {
    for (const auto& [name, content] : neighbours)
        WriteText(project.File(name), content);
    WriteText(file, before);
    load();
}

TEST(ChangedSinceRead, OkOverAFileAnotherProgramWroteAsksAndNoKeepsThatFile) {
    Project p;
    p.workspace.OpenFolder(p.dir.path().string());
    for (const Editor& e : p.Editors()) {
        SCOPED_TRACE(e.name);
        p.asking.confirmations.clear();
        e.Open(p);
        // Nothing changed: nothing to ask.
        ASSERT_TRUE(e.ok());
        EXPECT_TRUE(p.asking.confirmations.empty());

        e.Open(p);
        WriteText(e.file, e.otherWrite);
        p.asking.answers = {false};
        EXPECT_FALSE(e.ok());
        ASSERT_EQ(p.asking.confirmations.size(), 1u);
        EXPECT_EQ(p.asking.confirmations[0], ChangeGuard::Question(e.file));
        EXPECT_EQ(ReadText(e.file), e.otherWrite) << "No keeps the file";

        // Asked again at the next "OK"; Yes writes the window's content.
        p.asking.answers = {true};
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(p.asking.confirmations.size(), 2u);
        EXPECT_NE(ReadText(e.file), e.otherWrite);
        // What it wrote is what it shows: the next "OK" asks nothing.
        EXPECT_TRUE(e.ok());
        EXPECT_EQ(p.asking.confirmations.size(), 2u);
    }
}

TEST(ChangedSinceRead, AFileChangedAgainWhileTheQuestionIsOpenIsNotOverwritten) {
    Project p;
    p.workspace.OpenFolder(p.dir.path().string());
    for (const Editor& e : p.Editors()) {
        SCOPED_TRACE(e.name);
        p.asking.errors.clear();
        p.asking.confirmations.clear();
        e.Open(p);
        WriteText(e.file, e.otherWrite);
        const std::string third = e.otherWrite + " ";
        p.asking.whileAsked = [&] { WriteText(e.file, third); };
        p.asking.answers = {true};
        EXPECT_FALSE(e.ok());
        p.asking.whileAsked = nullptr;
        EXPECT_EQ(ReadText(e.file), third);
        EXPECT_EQ(p.asking.confirmations.size(), 1u);
        ASSERT_EQ(p.asking.errors.size(), 1u);
        EXPECT_NE(p.asking.errors[0].find("was changed by another program again"), std::string::npos)
            << p.asking.errors[0];
    }
}

TEST(ChangedSinceRead, ASaveIntoAnotherProjectAsksNothingOfTheFileReadBefore) {
    // As project creation saves the default files with editors that showed another project.
    Project p;
    p.workspace.OpenFolder(p.dir.path().string());
    const std::vector<Editor> editors = p.Editors();
    for (const Editor& e : editors)
        e.Open(p);
    for (const Editor& e : editors)
        WriteText(e.file, e.otherWrite);
    test::TempDir other;
    p.workspace.OpenFolder(other.path().string());
    for (const Editor& e : editors) {
        SCOPED_TRACE(e.name);
        EXPECT_TRUE(e.ok());
    }
    EXPECT_TRUE(p.asking.confirmations.empty());
    EXPECT_TRUE(p.asking.errors.empty());
}

TEST(ChangedSinceRead, StoredEntriesAreNotWrittenOverAPdoTableChangedSinceTheLoad) {
    // The entries name their PDOs by place in rpdodef.xml; another PDO put first moves every place.
    test::EditorFixture<StoredPdoForm> f;
    auto pdo = [](const char* cobid) {
        return std::string("<row cobid=\"") + cobid +
               "\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/>";
    };
    WriteText(f.File("sdo.xml"), "<sdo/>");
    WriteText(f.File("rpdodef.xml"), "<rpdodef>" + pdo("0x181") + "</rpdodef>");
    const std::string stored =
        "<sdopdo><row index=\"0x2000\" subindex=\"0\" nrpdo=\"1\" poscomp=\"0\"/></sdopdo>";
    WriteText(f.file(), stored);
    f.form.Load();
    WriteText(f.File("rpdodef.xml"), "<rpdodef>" + pdo("0x180") + pdo("0x181") + "</rpdodef>");
    EXPECT_FALSE(f.form.Ok());
    ASSERT_EQ(f.prompter.errors.size(), 1u);
    EXPECT_NE(f.prompter.errors[0].find("rpdodef.xml\" was changed since this window read it"),
              std::string::npos)
        << f.prompter.errors[0];
    EXPECT_EQ(ReadText(f.file()), stored);
    // Shown again, it sees the PDOs as they are and may save.
    f.form.Load();
    EXPECT_TRUE(f.form.Ok());
}

TEST(ChangedSinceRead, AFileRemovedOrCreatedSinceTheReadCountsAsChanged) {
    test::TempDir dir;
    const std::filesystem::path file = dir / "a.xml";
    const FileStamp missing = StampFile(file);
    WriteText(file, "<a/>");
    const FileStamp one = StampFile(file);
    WriteText(file, "<b/>");
    EXPECT_NE(missing, one);
    EXPECT_NE(one, StampFile(file)) << "same size, other bytes";
    WriteText(file, "<a/>");
    EXPECT_EQ(one, StampFile(file));
    std::filesystem::remove(file);
    EXPECT_EQ(missing, StampFile(file));
}

} // namespace
} // namespace zantor
