// What every CANopen table editor does alike, as one table of cases over the registry of editors.

#include "app/ProjectForms.h"
#include "canopen/TableRegistry.h"

#include "EditorFixture.h"
#include "TableSamples.h"

#include <gtest/gtest.h>

#include <regex>

namespace zantor {
namespace {

using test::ReadText;
using test::RegistryEditor;
using test::WriteText;

// The attribute names of the first row of a file, in their order.
std::vector<std::string> FirstRowAttributes(const std::string& xml) {
    std::vector<std::string> names;
    const std::string row = xml.substr(xml.find("<row"), xml.find("/>", xml.find("<row")) - xml.find("<row"));
    const std::regex attribute(R"(\s([A-Za-z_0-9]+)=")");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), attribute); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[1]);
    return names;
}

void WriteWithNeighbours(const RegistryEditor& e, const test::TableSample& sample, const std::string& text) {
    for (const auto& [file, content] : sample.neighbours)
        WriteText(e.File(file), content);
    WriteText(e.file(), text);
}

TEST(CanopenTables, EveryTableHasASampleAndItsFileInTheProject) {
    ASSERT_EQ(canopen::Tables().size(), test::TableSamples().size());
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        EXPECT_EQ(kind.fileName, std::string(sample.file));
        RegistryEditor e(kind);
        EXPECT_EQ(e.file(), e.File(sample.file));
        EXPECT_EQ(e.form->TableName(), std::string(kind.name));
    }
}

TEST(CanopenTables, SavedRowsCarryTheFileAttributesInTheirOrder) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        RegistryEditor e(kind);
        WriteWithNeighbours(e, sample, test::SampleFile(sample, 4));
        e.form->Load();
        EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
        EXPECT_EQ(e.form->EntryCount(), 4u);
        ASSERT_TRUE(e.form->Ok());
        const std::string saved = ReadText(e.file());
        EXPECT_EQ(FirstRowAttributes(saved), sample.attributes);
        EXPECT_EQ(saved.rfind("<" + std::string(kind.name) + ">", 0), 0u) << saved.substr(0, 40);
    }
}

TEST(CanopenTables, ANewProjectHoldsOnlyEmptyRootsWhateverWasShownBefore) {
    test::ProjectFixture f;
    ProjectForms forms(f.workspace, f.prompter, f.chooser);
    // Every editor shown on a project with entries, then cancelled.
    for (const canopen::TableKind& kind : canopen::Tables())
        WriteText(f.File(kind.fileName), test::SampleFile(test::Sample(kind.name), 3));
    for (const canopen::TableKind& kind : canopen::Tables()) {
        forms.table(kind.name).Load();
        ASSERT_EQ(forms.table(kind.name).EntryCount(), 3u) << kind.name;
    }
    forms.newProject.destinationFolder = f.dir.path().string();
    forms.newProject.Edit1 = "B";
    ASSERT_TRUE(forms.newProject.Ok()) << (f.prompter.all.empty() ? "" : f.prompter.all.back());
    for (const canopen::TableKind& kind : canopen::Tables())
        EXPECT_EQ(ReadText(f.dir / "B" / kind.fileName), "<" + std::string(kind.name) + "/>");
}

TEST(CanopenTables, AReadThatStopsKeepsTheEarlierRowsAndOkAsksBeforeOverwriting) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        // A comment by hand after the first of three rows stops the read there.
        const std::string file = test::SampleFile(sample, 3, "text", "", "<!-- by hand -->");
        RegistryEditor e(kind);
        WriteWithNeighbours(e, sample, file);
        e.form->Load();
        EXPECT_EQ(e.form->EntryCount(), 1u);
        EXPECT_FALSE(e.form->LoadedWhole());
        ASSERT_FALSE(e.prompter.messages.empty());
        EXPECT_NE(e.prompter.messages.back().find(sample.file), std::string::npos)
            << e.prompter.messages.back();

        e.prompter.answers = {false};
        EXPECT_FALSE(e.form->Ok()) << "the window stays open";
        ASSERT_EQ(e.prompter.confirmations.size(), 1u);
        EXPECT_NE(e.prompter.confirmations[0].find("row 2 is the first row that was not read"),
                  std::string::npos)
            << e.prompter.confirmations[0];
        EXPECT_EQ(ReadText(e.file()), file) << "No keeps the file as it is";

        e.prompter.answers = {true};
        EXPECT_TRUE(e.form->Ok());
        e.form->Load();
        EXPECT_EQ(e.form->EntryCount(), 1u) << "Yes writes what was read";
        EXPECT_TRUE(e.form->LoadedWhole());
    }
}

TEST(CanopenTables, AWholeReadSavesWithoutAQuestion) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        RegistryEditor e(kind);
        WriteWithNeighbours(e, sample, test::SampleFile(sample, 2));
        e.form->Load();
        EXPECT_TRUE(e.form->LoadedWhole());
        EXPECT_TRUE(e.form->Ok());
        EXPECT_TRUE(e.prompter.confirmations.empty());
    }
}

TEST(CanopenTables, AKeyThatIsNoIntegerRefusesTheSaveAndKeepsTheFile) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const test::TableSample& sample = test::Sample(kind.name);
        if (sample.badKeyRow.empty()) continue; // any key orders
        SCOPED_TRACE(kind.name);
        RegistryEditor e(kind);
        const std::string file = "<" + std::string(kind.name) + ">" + sample.row(0, "") + "/>" +
                                 sample.badKeyRow + "</" + kind.name + ">";
        WriteWithNeighbours(e, sample, file);
        e.form->Load();
        EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
        EXPECT_FALSE(e.form->Ok());
        ASSERT_EQ(e.prompter.errors.size(), 1u);
        EXPECT_NE(e.prompter.errors[0].find("is not a valid integer value"), std::string::npos)
            << e.prompter.errors[0];
        EXPECT_EQ(ReadText(e.file()), file);
    }
}

} // namespace
} // namespace zantor
