/*
 * Tests the PDO table editor, which loads rpdodef into two grids, one per direction, and writes
 * both back as one file. Each row's en_bypass holds the direction and a flag: 2, 3 and 6 put a row
 * in grid 0, and 0 and 1 put it in grid 1, with the low bit as the flag. A save writes grid 0
 * first, each grid ordered by numeric cobid. Export writes a worksheet whose third column joins
 * direction and flag as two digits, and import reads that column back in its own sense.
 */
#include "canopen/PdoForm.h"
#include "platform/AppError.h"

#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace zantor {
namespace {

using Fixture = test::EditorFixture<PdoForm>;

// Builds one rpdodef row in the attribute order the save writes, so a saved file can be compared
// with these rows as plain text.
std::string PdoRow(const std::string& cobid, const std::string& enBypass, const std::string& tag = "x") {
    return "<row cobid=\"" + cobid + "\" id_dev_orig=\"" + tag + "\" en_bypass=\"" + enBypass +
           "\" posind=\"p\" n_tpdo=\"n\"/>";
}

TEST(PdoForm, AMissingFileLeavesBothGridsAtTheirEntryRows) {
    Fixture f;
    // More PDOs than rows grow the grid of their direction.
    std::string rows;
    // Twelve rows, all with en_bypass 2, land in grid 0, more than its entry rows, so that grid
    // grows to 12.
    for (int i = 0; i < 12; ++i)
        rows += PdoRow(std::to_string(i), "2");
    f.WriteRows(rows);
    f.form.Load();
    ASSERT_EQ(f.form.table(0).RowCount(), 12u);
    std::filesystem::remove(f.file());
    // Reloading with the file gone resets both grids to kEntryRows empty rows; the grown rows are
    // not kept.
    f.form.Load();
    for (std::size_t direction = 0; direction < PdoForm::kDirectionCount; ++direction) {
        EXPECT_EQ(f.form.table(direction).RowCount(), PdoForm::kEntryRows);
        EXPECT_TRUE(f.form.table(direction).RowIsEmpty(0));
    }
}

TEST(PdoForm, EnBypassCarriesTheDirectionAndTheFlag) {
    Fixture f;
    f.WriteRows(PdoRow("1", "1", "a") + PdoRow("2", "3", "b") + PdoRow("3", "6", "c") +
                PdoRow("4", "0", "d"));
    f.form.Load();
    EXPECT_TRUE(f.prompter.all.empty());
    // Traced: en_bypass 3 and 6 go to grid 0 with flags 1 and 0, while 1 and 0 go to grid 1 with
    // flags 1 and 0.
    EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"2", "b", "1", "p", "n"}));
    EXPECT_EQ(f.GridRow(0, 1), (std::vector<std::string>{"3", "c", "0", "p", "n"}));
    EXPECT_EQ(f.GridRow(1, 0), (std::vector<std::string>{"1", "a", "1", "p", "n"}));
    EXPECT_EQ(f.GridRow(1, 1), (std::vector<std::string>{"4", "d", "0", "p", "n"}));
    f.form.Save();
    // Grid 0 is written first as 2 plus its flag, so 6 comes back as 2. Grid 1 writes the flag
    // alone.
    EXPECT_EQ(test::ReadText(f.file()), "<rpdodef>" + PdoRow("2", "3", "b") + PdoRow("3", "2", "c") +
                                            PdoRow("1", "1", "a") + PdoRow("4", "0", "d") + "</rpdodef>");
}

TEST(PdoForm, SaveOrdersByCobidAndKeepsEveryFilledRow) {
    Fixture f;
    f.form.Load();
    f.Put(0, 0, {"0x200", "a", "1", "p", "n"});
    f.Put(0, 1, {"0x180", "b", "0", "p", "n"});
    // A gap, then rows that the gap no longer drops.
    f.Put(0, 3, {"0x300", "c", "yes", "p", "n"});
    // Rows after an empty grid row are still saved. "yes" and an empty flag both count as flag 0,
    // giving en_bypass 2 in grid 0 and 0 in grid 1.
    f.Put(0, 9, {"0xA00000", "big", "", "p", "n"});
    f.Put(1, 0, {"384", "first", "1", "p", "n"});
    // 0x180 and 384 are the same number. At equal cobids the later grid row is written first, so
    // "second" precedes "first".
    f.Put(1, 1, {"0x180", "second", "", "p", "n"});
    f.form.Save();
    EXPECT_EQ(test::ReadText(f.file()), "<rpdodef>" + PdoRow("0x180", "2", "b") + PdoRow("0x200", "3", "a") +
                                            PdoRow("0x300", "2", "c") + PdoRow("0xA00000", "2", "big") +
                                            PdoRow("0x180", "0", "second") + PdoRow("384", "1", "first") +
                                            "</rpdodef>");
    // PdoFileOrder returns input positions in write order. -1 sorts first, and of the two 5s, at
    // positions 0 and 4, position 4 comes first, the same tie rule as above.
    EXPECT_EQ(canopen::PdoFileOrder({5, -1, 0x999999, 0x1FFFFFFF, 5, 0}),
              (std::vector<std::size_t>{1, 5, 4, 0, 2, 3}));
}

// A cobid that is no integer is refused alike by every table editor; an empty one is said so, and the
// row named is the grid row, wherever the filled rows stand.
TEST(PdoForm, AnEmptyCobidStopsTheSaveNamingItsGridRow) {
    Fixture f;
    test::WriteText(f.file(), "<rpdodef/>");
    f.form.Load();
    f.Put(1, 0, {"1", "ok"});
    // The filled rows are grid rows 0 and 4 of grid 1. The message names row 4 and that grid's
    // title, not the row's place among the filled rows.
    f.Put(1, 4, {"", "bad"});
    EXPECT_FALSE(f.form.Ok());
    EXPECT_EQ(f.prompter.errors,
              std::vector<std::string>{"The cobid of row 4 of \"PDO From Can1 to Can0\" is empty."});
    EXPECT_EQ(test::ReadText(f.file()), "<rpdodef/>") << "nothing is written";
}

TEST(PdoForm, ExportWritesTheWorksheetForm) {
    Fixture f;
    f.form.Load();
    f.Put(0, 0, {"0x181", "5", "1", "2", "3"});
    f.Put(1, 2, {"0x201", "6", "0", "", ""});
    f.form.Export();
    const std::vector<std::string> lines = test::CrLfLines(test::ReadText(f.dir / "rpdodef.csv"));
    ASSERT_EQ(lines.size(), 22u);
    EXPECT_EQ(lines[0], "cobid,id_dev_orig,00,posind,n_tpdo,");
    // The third column is the direction digit, then the flag digit: grid 0 with flag 1 gives 01,
    // an empty grid 0 row gives 00, and grid 1 with flag 0 gives 10.
    EXPECT_EQ(lines[1], "0x181,5,01,2,3,");
    EXPECT_EQ(lines[2], ",,00,,,");
    EXPECT_EQ(lines[11], "cobid,id_dev_orig,10,posind,n_tpdo,");
    EXPECT_EQ(lines[14], "0x201,6,10,,,");
}

TEST(PdoForm, ImportReadsTheDirectionFromColumnThreeInTheWorksheetSense) {
    Fixture f;
    f.form.Load();
    // Builds a five-field sheet record whose third field holds the worksheet's direction value, or
    // nothing.
    auto record = [](std::size_t row, const char* cobid, std::optional<std::string> v) {
        return workbook::Record{row, 5, {cobid, "dev", std::move(v), "p", "n"}};
    };
    const std::vector<workbook::Record> records = {
        record(2, "0x181", "0"),  record(3, "0x182", "01"), record(4, "0x201", "10"),
        record(5, "0x202", "11"), record(6, "0x203", "3"),  record(7, "0x204", std::nullopt),
    };
    // "0", "01", "10" and "11" give direction and flag digit by digit. "3" lands in grid 1 with
    // flag 1, whereas en_bypass 3 in a file puts a row in grid 0. The record with no third field
    // stops the import at sheet row 7, after five were taken.
    canopen::ImportReport report = canopen::ImportRecords(records, f.form);
    EXPECT_EQ(report.taken, 5u);
    EXPECT_EQ(report.stopRow, 7u);
    EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"0x181", "dev", "0", "p", "n"}));
    EXPECT_EQ(f.GridRow(0, 1)[2], "1");
    EXPECT_EQ(f.GridRow(1, 0), (std::vector<std::string>{"0x201", "dev", "0", "p", "n"}));
    EXPECT_EQ(f.GridRow(1, 1)[2], "1");
    EXPECT_EQ(f.GridRow(1, 2), (std::vector<std::string>{"0x203", "dev", "1", "p", "n"}));
    // ClearForImport empties the grids, so the row that "3" filled is empty again.
    f.form.ClearForImport();
    EXPECT_TRUE(f.form.table(1).RowIsEmpty(2));
}

// A spreadsheet program gives the export's flag field "00" back as 0, so the title lines and the lines of
// empty grid rows are known by the flag's value.
TEST(PdoForm, ImportPassesOverTheExportsTitleAndBlankLinesAsASpreadsheetGivesThem) {
    Fixture f;
    f.form.Load();
    // Rows 3 to 5 have the shapes a spreadsheet gives the export's blank and title lines, and they
    // are passed over. Only rows 2 and 6 count as records.
    const workbook::Worksheet sheet{"rpdodef",
                                    {"cobid", "id_dev_orig", "0", "posind", "n_tpdo"},
                                    {
                                        {2, 5, {"0x181", "1", "1", "0", "1"}},
                                        {3, 5, {std::nullopt, std::nullopt, "0"}},
                                        {4, 5, {"cobid", "id_dev_orig", "10", "posind", "n_tpdo"}},
                                        {5, 5, {std::nullopt, std::nullopt, "10"}},
                                        {6, 5, {std::nullopt, "2", "10"}}, // an entry without its cobid
                                    }};
    const canopen::ImportReport report = canopen::ImportSheet(sheet, f.form);
    EXPECT_EQ(report.records, 2u);
    EXPECT_EQ(report.taken, 2u);
    EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"0x181", "1", "1", "0", "1"}));
    EXPECT_TRUE(f.form.table(0).RowIsEmpty(1));
    // Without savedAtOnce, the entry that lacks its cobid is still taken into the grid, with its
    // cobid cell left empty.
    EXPECT_EQ(f.GridRow(1, 0), (std::vector<std::string>{"", "2", "0", "", ""}));
    EXPECT_TRUE(f.form.table(1).RowIsEmpty(1));

    // Saved at once, that entry stops the import at its sheet row rather than the save at a grid row.
    f.form.ClearForImport();
    // With savedAtOnce, the same entry is refused during the import at sheet row 6, so only the
    // first of the two records is taken.
    const canopen::ImportReport atOnce = canopen::ImportSheet(sheet, f.form, {.savedAtOnce = true});
    EXPECT_EQ(
        canopen::ImportMessage(atOnce, "rpdodef.xlsx", "rpdodef"),
        "The import stopped at sheet row 6: Column 1 is empty; it needs an integer. 1 of 2 records were "
        "taken.");
}

TEST(PdoForm, AWorkbookImportsAlikeAsXlsAndXlsx) {
    // The same workbook in both formats must fill the grids alike. Each cobid keeps the text it
    // had in the sheet, whether hex or decimal such as 641.
    for (const char* name : {"sdo_pdo_import.xls", "sdo_pdo_import.xlsx"}) {
        SCOPED_TRACE(name);
        Fixture f;
        f.form.Load();
        f.chooser.fileAnswer = std::filesystem::path(ZANTOR_FIXTURES) / "workbook" / name;
        EXPECT_TRUE(f.form.Import());
        EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"File XML not found"});
        EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"0x181", "1", "0", "2", "3"}));
        EXPECT_EQ(f.GridRow(0, 1), (std::vector<std::string>{"0x182", "2", "1", "4", "5"}));
        EXPECT_EQ(f.GridRow(1, 0), (std::vector<std::string>{"641", "3", "0", "6", "7"}));
        EXPECT_EQ(f.GridRow(1, 1), (std::vector<std::string>{"0x282", "4", "1", "8", "9"}));
        EXPECT_EQ(f.GridRow(1, 2), (std::vector<std::string>{"0x283", "5", "1", "0", "0"}));
    }
}

} // namespace
} // namespace zantor
