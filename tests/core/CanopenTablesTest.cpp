// What every CANopen table editor does alike, as one table of cases over the registry of editors.

#include "app/ProjectForms.h"
#include "canopen/TableRegistry.h"
#include "platform/AppError.h"

#include "EditorFixture.h"
#include "TableSamples.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <vector>

namespace zantor {
namespace {

using test::ReadText;
using test::RegistryEditor;
using test::WriteText;

// The attribute names of the first row of a file, in their order.
std::vector<std::string> FirstRowAttributes(const std::string& xml) {
    std::vector<std::string> names;
    // Cuts out the text from the first "<row" up to the next "/>", so only the first row's
    // attributes are scanned. The file must hold a "<row"; without one, find gives npos and substr
    // throws std::out_of_range.
    const std::string row = xml.substr(xml.find("<row"), xml.find("/>", xml.find("<row")) - xml.find("<row"));
    // Captures any name that follows whitespace and is followed by =". The element name "row" has
    // no =" after it, so it is not captured: <row a="1" b="2" gives a, b.
    const std::regex attribute(R"(\s([A-Za-z_0-9]+)=")");
    for (auto it = std::sregex_iterator(row.begin(), row.end(), attribute); it != std::sregex_iterator();
         ++it)
        names.push_back((*it)[1]);
    return names;
}

// Replaces every occurrence. The search resumes after the inserted text, so a replacement that
// contains `from` is not rescanned. For example, ("<book> of <book>", "<book>", "x") gives "x of
// x".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// Writes the sample's other files before the table's own file, so they are all in place when the
// editor is later loaded.
void WriteWithNeighbours(const RegistryEditor& e, const test::TableSample& sample, const std::string& text) {
    for (const auto& [file, content] : sample.neighbours)
        WriteText(e.File(file), content);
    WriteText(e.file(), text);
}

// Checks that the registry and the samples pair up one to one. For each kind, the sample's file
// matches the kind's file name, the editor's path is that file inside the project folder, and the
// form reports the kind's name.
TEST(CanopenTables, EveryTableHasASampleAndItsFileInTheProject) {
    // Equal counts, together with a Sample lookup for every kind, mean no table lacks a sample.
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
        // gtest streams the message only when the check fails, so front() is only reached on a
        // non-empty list.
        EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
        EXPECT_EQ(e.form->EntryCount(), 4u);
        ASSERT_TRUE(e.form->Ok());
        const std::string saved = ReadText(e.file());
        // The saved attribute order must match the sample's order, not just its set of attributes.
        EXPECT_EQ(FirstRowAttributes(saved), sample.attributes);
        // rfind with start 0 is a starts-with test: the saved text must open with the bare root
        // element <name>.
        EXPECT_EQ(saved.rfind("<" + std::string(kind.name) + ">", 0), 0u) << saved.substr(0, 40);
    }
}

// One ProjectForms holds every table editor. Each editor is loaded with 3 rows, and then a new
// project "B" is created, which must still write each table as its empty root.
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
    forms.newProject.text = "B";
    // The last message, if any, explains a refused creation.
    ASSERT_TRUE(forms.newProject.Ok()) << (f.prompter.all.empty() ? "" : f.prompter.all.back());
    for (const canopen::TableKind& kind : canopen::Tables())
        EXPECT_EQ(ReadText(f.dir / "B" / kind.fileName), "<" + std::string(kind.name) + "/>");
}

// An editor that was never loaded has no rows. Its Save writes the bare root <name/>, and reading
// that back gives no message, 0 entries and a whole read.
TEST(CanopenTables, AnEditorNeverLoadedSavesTheEmptyRootAndLoadsItWithoutAWord) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        RegistryEditor e(kind);
        for (const auto& [file, content] : sample.neighbours)
            WriteText(e.File(file), content);
        EXPECT_TRUE(e.form->Save());
        EXPECT_EQ(ReadText(e.file()), "<" + std::string(kind.name) + "/>");
        e.form->Load();
        EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
        EXPECT_EQ(e.form->EntryCount(), 0u);
        EXPECT_TRUE(e.form->LoadedWhole());
    }
}

TEST(CanopenTables, AMissingFileEmptiesTheEditorWithItsOwnWordOrNone) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        RegistryEditor e(kind);
        WriteWithNeighbours(e, sample, test::SampleFile(sample, 3));
        e.form->Load();
        ASSERT_EQ(e.form->EntryCount(), 3u);
        // Removing the file after a full load shows that Load clears the earlier rows instead of
        // keeping them.
        std::filesystem::remove(e.file());
        e.form->Load();
        // Some tables say nothing when their file is missing; an empty sample.notFound stands for
        // that case.
        EXPECT_EQ(e.prompter.all,
                  sample.notFound.empty() ? std::vector<std::string>{} : std::vector{sample.notFound});
        EXPECT_EQ(e.form->EntryCount(), 0u);
        EXPECT_TRUE(e.form->LoadedWhole()) << "a missing file counts as read";
    }
}

// What the editor saves when it holds the first n rows of the sample.
std::string SavedFromFirstRows(const canopen::TableKind& kind, std::size_t n) {
    // Used as the expected result after "Yes" below: the file a clean read of the first n rows
    // produces when saved. The EXPECT inside is recorded against the calling test.
    const test::TableSample& sample = test::Sample(kind.name);
    RegistryEditor e(kind);
    WriteWithNeighbours(e, sample, test::SampleFile(sample, n));
    e.form->Load();
    EXPECT_TRUE(e.form->Ok());
    return ReadText(e.file());
}

// Each Stop breaks only the third row in one way. The read must stop there with one message, keep
// rows 1 and 2, and report a partial read. "OK" then asks before overwriting: "No" leaves the
// broken file as it is, and "Yes" writes exactly what a clean two-row file would save.
TEST(CanopenTables, AReadThatStopsNamesTheRowKeepsTheRowsBeforeAndOkAsksBeforeOverwriting) {
    struct Stop {
        const char* name;
        // Row 3 of the file, from the start of a row of the sample.
        std::function<std::string(const test::TableSample&, const std::string& row)> third;
        // Why the read stopped, after "Row 3 of <table>: ".
        std::function<std::string(const test::TableSample&)> reason;
    };
    const Stop stops[] = {
        {"a required attribute missing",
         [](const test::TableSample& s, const std::string& row) {
             return test::WithAttribute(row, s.requiredAttribute, std::nullopt) + "/>";
         },
         [](const test::TableSample& s) {
             return "the attribute \"" + std::string(s.requiredAttribute) + "\" is missing";
         }},
        {"an integer that is none",
         [](const test::TableSample& s, const std::string& row) {
             return test::WithAttribute(row, s.integerAttribute, "1a") + "/>";
         },
         [](const test::TableSample&) { return std::string("'1a' is not a valid integer value"); }},
        {"an empty integer",
         [](const test::TableSample& s, const std::string& row) {
             return test::WithAttribute(row, s.integerAttribute, "") + "/>";
         },
         [](const test::TableSample&) { return std::string("'' is not a valid integer value"); }},
        {"a comment by hand",
         [](const test::TableSample&, const std::string& row) { return "<!-- by hand -->" + row + "/>"; },
         [](const test::TableSample&) { return std::string("it is not an element"); }},
        {"text between rows",
         [](const test::TableSample&, const std::string& row) { return "x" + row + "/>"; },
         [](const test::TableSample&) { return std::string("it is not an element"); }},
    };
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const test::TableSample& sample = test::Sample(kind.name);
        // Computed once per kind, before the stops, from a file with only two valid rows.
        const std::string firstTwo = SavedFromFirstRows(kind, 2);
        for (const Stop& stop : stops) {
            SCOPED_TRACE(std::string(kind.name) + ", " + stop.name);
            // row() gives a row without its closing "/>", so each row is closed here. The third
            // row is closed by its Stop, which may put something before it.
            const std::string file =
                test::Rooted(sample, sample.row(0, "text") + "/>" + sample.row(1, "text") + "/>" +
                                         stop.third(sample, sample.row(2, "text")));
            RegistryEditor e(kind);
            WriteWithNeighbours(e, sample, file);
            e.form->Load();
            // The message is built as the sample's readError, a newline, the file's path in
            // quotes, then "Row 3 of <table>: " and the reason.
            EXPECT_EQ(e.prompter.all,
                      std::vector<std::string>{sample.readError + "\nError in reading file \"" +
                                               e.file().string() + "\". Row 3 of " + kind.name + ": " +
                                               stop.reason(sample)});
            EXPECT_EQ(e.form->EntryCount(), 2u);
            EXPECT_FALSE(e.form->LoadedWhole());

            // answers queues the prompter's replies in order; one false means this "OK" is
            // refused.
            e.prompter.answers = {false};
            EXPECT_FALSE(e.form->Ok()) << "the window stays open";
            ASSERT_EQ(e.prompter.confirmations.size(), 1u);
            EXPECT_NE(e.prompter.confirmations[0].find("row 3 is the first row that was not read"),
                      std::string::npos)
                << e.prompter.confirmations[0];
            EXPECT_EQ(ReadText(e.file()), file) << "No keeps the file as it is";

            // The question is asked again on the next "OK", because the partial read still stands.
            e.prompter.answers = {true};
            EXPECT_TRUE(e.form->Ok());
            EXPECT_EQ(ReadText(e.file()), firstTwo) << "Yes writes the rows read, as they were";
            // After the save, the file holds only the two good rows, so a new read is whole.
            e.form->Load();
            EXPECT_TRUE(e.form->LoadedWhole());
        }
    }
}

// The opposite of the stop case: after a whole read, "OK" writes without asking.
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

// The key is accepted when read but refused at save. Both Ok (a shown error) and Save (an AppError
// thrown) leave the file byte for byte as it was.
TEST(CanopenTables, AKeyThatIsNoIntegerRefusesTheSaveAndKeepsTheFile) {
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const test::TableSample& sample = test::Sample(kind.name);
        if (sample.badKeyRow.empty()) continue; // any key orders
        SCOPED_TRACE(kind.name);
        RegistryEditor e(kind);
        // Two valid rows with empty text, followed by the sample's bad-key row.
        const std::string file =
            test::Rooted(sample, sample.row(0, "") + "/>" + sample.row(1, "") + "/>" + sample.badKeyRow);
        WriteWithNeighbours(e, sample, file);
        e.form->Load();
        EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
        EXPECT_FALSE(e.form->Ok());
        EXPECT_EQ(e.prompter.errors, std::vector<std::string>{sample.badKeyError});
        EXPECT_EQ(ReadText(e.file()), file);
        EXPECT_THROW(e.form->Save(), AppError);
        EXPECT_EQ(ReadText(e.file()), file);
    }
}

// A workbook the import cannot take is said, and the editor keeps what it held.
TEST(CanopenTables, AnImportThatCannotBeginIsSaidAndChangesNothing) {
    // ZANTOR_FIXTURES is the folder of fixture files given to the build. Each case starts from a
    // saved three-row table and checks that a failed or cancelled import changes neither the rows
    // nor the file.
    const std::filesystem::path folder = std::filesystem::path(ZANTOR_FIXTURES) / "workbook";
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> workbook;
        // The one text shown, from its start; nothing when empty. <book> stands for the workbook's path.
        std::string told;
    } const cases[] = {
        {"a workbook without the table's sheet", folder / "no_sdo_sheet.xls",
         "The workbook \"<book>\" has no sheet named \"<table>\", so nothing was imported."},
        {"a file that is no workbook", folder / "not_a_workbook.xls", "Cannot read the workbook <book>: "},
        {"a workbook the reader cannot open", folder / "directory_outside_file.xls",
         "Cannot read the workbook <book>: "},
        {"a .csv whose quoted field is not closed", folder / "quote_not_closed.csv",
         "Cannot read the workbook <book>: Line 2: a quoted field is not closed"},
        {"a cancelled dialog", std::nullopt, ""},
    };
    for (const canopen::TableKind& kind : canopen::Tables()) {
        const test::TableSample& sample = test::Sample(kind.name);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(kind.name) + ", " + c.name);
            RegistryEditor e(kind);
            WriteWithNeighbours(e, sample, test::SampleFile(sample, 3));
            e.form->Load();
            ASSERT_TRUE(e.form->Ok());
            const std::string saved = ReadText(e.file());
            e.chooser.fileAnswer = c.workbook;
            // Import returns true whenever a workbook was chosen, even when reading it fails; it
            // returns false only for a cancelled dialog.
            EXPECT_EQ(e.form->Import(), c.workbook.has_value());
            if (c.told.empty()) {
                EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
            } else {
                // Fills in the workbook path and table name. Only the start of the message is
                // compared, because the reader's own wording may follow the ": ".
                const std::string told =
                    Replaced(Replaced(c.told, "<book>", c.workbook->string()), "<table>", kind.name);
                ASSERT_EQ(e.prompter.all.size(), 1u);
                EXPECT_EQ(e.prompter.all[0].substr(0, told.size()), told);
            }
            EXPECT_EQ(e.form->EntryCount(), 3u);
            ASSERT_TRUE(e.form->Ok());
            // Saving again must reproduce the file exactly, which shows the rows were untouched.
            EXPECT_EQ(ReadText(e.file()), saved);
        }
    }
}

// A table's export, taken as it is or opened in a spreadsheet program and saved in each of its formats,
// imports back into the very file it was exported from.
TEST(CanopenTables, TheExportImportsBackIntoTheFileItCameFrom) {
    // The project folder holds a table file and its neighbours. Exporting it must give the stored
    // .csv, and each stored workbook format must import back into the same bytes.
    const std::filesystem::path trip = std::filesystem::path(ZANTOR_FIXTURES) / "workbook/round_trip";
    for (const canopen::TableKind& kind : canopen::Tables()) {
        RegistryEditor e(kind);
        for (const auto& file : std::filesystem::directory_iterator(trip / "project"))
            std::filesystem::copy_file(file.path(), e.File(file.path().filename().string()));
        const std::string sample = ReadText(e.file());
        // Counts "<row " occurrences, searching from one past each match, to get the number of
        // entries the import must bring back.
        std::size_t rows = 0;
        for (std::size_t at = sample.find("<row "); at != std::string::npos;
             at = sample.find("<row ", at + 1))
            ++rows;
        e.form->Load();
        e.form->Export();
        EXPECT_EQ(ReadText(canopen::ExportFile(e.dir.path(), kind.name)),
                  ReadText(trip / (std::string(kind.name) + ".csv")))
            << kind.name << ": the export the fixtures were made from";
        for (const char* format : {".csv", ".xls", ".xlsx", ".ods"}) {
            SCOPED_TRACE(std::string(kind.name) + format);
            // The editor starts empty, so only the import can bring the entries back.
            WriteText(e.file(), "<" + std::string(kind.name) + "/>");
            // Loads the empty root so the editor holds no rows, then puts the sample back on disk
            // as the file the import's save is compared with.
            e.form->Load();
            WriteText(e.file(), sample);
            // Clears earlier messages so the check below sees only this import's.
            e.prompter.all.clear();
            e.chooser.fileAnswer = trip / (std::string(kind.name) + format);
            ASSERT_TRUE(e.form->Import());
            // The last open dialog offers every format the import reads.
            EXPECT_EQ(e.chooser.opens.back().filter, "File EXCEL (*.xls *.xlsx *.ods *.csv)");
            EXPECT_TRUE(e.prompter.all.empty()) << e.prompter.all.front();
            EXPECT_EQ(e.form->EntryCount(), rows);
            ASSERT_TRUE(e.form->Ok());
            EXPECT_EQ(ReadText(e.file()), sample);
            // The neighbour files must also be unchanged after the import and save, not just the
            // table's file.
            for (const auto& file : std::filesystem::directory_iterator(trip / "project"))
                EXPECT_EQ(ReadText(e.File(file.path().filename().string())), ReadText(file.path()))
                    << file.path().filename();
        }
    }
}

} // namespace
} // namespace zantor
