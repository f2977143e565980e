/*
 * Tests the SDO editor through EditorFixture, which gives it a project folder, a prompter that
 * collects what it says and a file chooser with a set answer. Load reads sdo.xml rows into two
 * grids: bit 0 of conf picks the grid, and bit 4 shows as the first of the eight values GridRow
 * compares. Save rebuilds conf from the grid and that first value, then writes the filled rows of
 * grid 0 followed by those of grid 1. Export writes both grids to sdo.csv, and Import,
 * ImportRecords and ImportSheet refill the grids from workbook records once ClearForImport has
 * emptied them.
 */
#include "canopen/SdoForm.h"

#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace zantor {
namespace {

using Fixture = test::EditorFixture<SdoForm>;

// Builds one sdo.xml row with the given conf, IndexA and SubindexA, and fixed single letters for
// every other attribute.
std::string SdoRow(const std::string& conf, const std::string& indexA, const std::string& subA) {
    return "<row conf=\"" + conf + "\" IndexA=\"" + indexA + "\" SubindexA=\"" + subA +
           "\" devIDB=\"d\" IndexB=\"ib\" SubindexB=\"sb\" nbyteB=\"n\" mnemonico=\"m\"/>";
}

TEST(SdoForm, LoadSortsEntriesIntoTheirDirectionByConfBitZero) {
    Fixture f;
    f.WriteRows(SdoRow("17", "1", "2") + SdoRow("2", "3", "4") +
                "<row conf=\"16\" IndexA=\"5\" SubindexA=\"6\" devIDB=\"7\" IndexB=\"8\" SubindexB=\"9\" "
                "nbyteB=\"10\"/>" +
                SdoRow("1", "0x2000", "0"));
    f.form.Load();
    EXPECT_TRUE(f.prompter.all.empty());
    // A grid has kEntryRows rows even when the file holds few; its last row, 1499, carries the
    // label 1499 in table column 0, which lies outside the eight values GridRow compares.
    EXPECT_EQ(f.form.table(0).RowCount(), SdoForm::kEntryRows);
    EXPECT_EQ(f.form.table(0).Cell(1499, 0), "1499");
    // Bits other than 0 and 4 are not kept: conf 2 shows as direction 0 with RW 0.
    EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"0", "3", "4", "d", "ib", "sb", "n", "m"}));
    EXPECT_EQ(f.GridRow(0, 1), (std::vector<std::string>{"1", "5", "6", "7", "8", "9", "10", ""}))
        << "an older file without mnemonico reads on";
    // Only two entries have direction 0, so row 2 of grid 0 stays empty.
    EXPECT_TRUE(f.form.table(0).RowIsEmpty(2));
    EXPECT_EQ(f.GridRow(1, 0), (std::vector<std::string>{"1", "1", "2", "d", "ib", "sb", "n", "m"}));
    EXPECT_EQ(f.GridRow(1, 1)[1], "0x2000");

    // Save writes grid 0 and then grid 1, and rebuilds conf as 16 for a first value of 1 plus 1
    // for grid 1. The conf 2 row therefore comes back as 0, and the older row gains an empty
    // mnemonico.
    f.form.Save();
    EXPECT_EQ(test::ReadText(f.file()),
              "<sdo>"
              "<row conf=\"0\" IndexA=\"3\" SubindexA=\"4\" devIDB=\"d\" IndexB=\"ib\" SubindexB=\"sb\" "
              "nbyteB=\"n\" "
              "mnemonico=\"m\"/>"
              "<row conf=\"16\" IndexA=\"5\" SubindexA=\"6\" devIDB=\"7\" IndexB=\"8\" SubindexB=\"9\" "
              "nbyteB=\"10\" "
              "mnemonico=\"\"/>"
              "<row conf=\"17\" IndexA=\"1\" SubindexA=\"2\" devIDB=\"d\" IndexB=\"ib\" SubindexB=\"sb\" "
              "nbyteB=\"n\" "
              "mnemonico=\"m\"/>"
              "<row conf=\"1\" IndexA=\"0x2000\" SubindexA=\"0\" devIDB=\"d\" IndexB=\"ib\" SubindexB=\"sb\" "
              "nbyteB=\"n\" mnemonico=\"m\"/>"
              "</sdo>");
}

TEST(SdoForm, SaveWritesEveryFilledRowSortedByIndexAndSubindex) {
    Fixture f;
    f.form.Load();
    // Rows 0-2, a gap, row 4 and the very last row: all are entries.
    f.Put(0, 0, {"1", "0x10001", "5", "a"});
    f.Put(0, 1, {"0", "1", "5", "b"});
    // A first value of " 1", "" or "word" comes out as conf 0 in the expected text, while "1"
    // gives 16.
    f.Put(0, 2, {" 1", "idx", "0", "c"});
    f.Put(0, 4, {"", "0x2000", "1", "d"});
    f.Put(0, 1499, {"word", "8192", "0", "e"});
    f.Put(1, 7, {"1", "2", "3"});
    // Within grid 0, "idx" is no integer and comes first. 0x10001 and 1, both with subindex 5,
    // stand level and keep their row order. 8192 and 0x2000 are one index, ordered by subindex 0
    // then 1. The grid 1 row follows as conf 17, with its absent cells written empty.
    f.form.Save();
    EXPECT_EQ(
        test::ReadText(f.file()),
        "<sdo>"
        "<row conf=\"0\" IndexA=\"idx\" SubindexA=\"0\" devIDB=\"c\" IndexB=\"\" SubindexB=\"\" nbyteB=\"\" "
        "mnemonico=\"\"/>"
        "<row conf=\"16\" IndexA=\"0x10001\" SubindexA=\"5\" devIDB=\"a\" IndexB=\"\" SubindexB=\"\" "
        "nbyteB=\"\" "
        "mnemonico=\"\"/>"
        "<row conf=\"0\" IndexA=\"1\" SubindexA=\"5\" devIDB=\"b\" IndexB=\"\" SubindexB=\"\" nbyteB=\"\" "
        "mnemonico=\"\"/>"
        "<row conf=\"0\" IndexA=\"8192\" SubindexA=\"0\" devIDB=\"e\" IndexB=\"\" SubindexB=\"\" nbyteB=\"\" "
        "mnemonico=\"\"/>"
        "<row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"d\" IndexB=\"\" SubindexB=\"\" "
        "nbyteB=\"\" "
        "mnemonico=\"\"/>"
        "<row conf=\"17\" IndexA=\"2\" SubindexA=\"3\" devIDB=\"\" IndexB=\"\" SubindexB=\"\" nbyteB=\"\" "
        "mnemonico=\"\"/>"
        "</sdo>");
}

TEST(SdoForm, MoreEntriesThanRowsAreAllKept) {
    Fixture f;
    std::string rows;
    // These are 1600 entries of direction 1, 100 more than a grid's 1500 rows. The grid grows to
    // hold them, and a save and reload keeps the last one, IndexA 1599 in table column 2.
    for (int i = 0; i < 1600; ++i)
        rows += SdoRow("1", std::to_string(i), "0");
    f.WriteRows(rows);
    f.form.Load();
    EXPECT_EQ(f.form.table(1).RowCount(), 1600u);
    f.form.Save();
    f.form.Load();
    EXPECT_EQ(f.form.table(1).Cell(1599, 2), "1599");
    EXPECT_TRUE(f.prompter.all.empty());
}

TEST(SdoForm, ExportWritesBothGridsTitleRowsIncluded) {
    Fixture f;
    f.form.Load();
    f.Put(1, 0, {"1", "0x2000", "1", "5", "0x6000", "2", "4", "speed, left"});
    f.form.Export();
    const std::vector<std::string> lines = test::CrLfLines(test::ReadText(f.dir / "sdo.csv"));
    ASSERT_EQ(lines.size(), 3002u);
    EXPECT_EQ(lines[0], "0,Index,Subindex,devID,Index,Subindex,nbyte,mnemonico,");
    // An empty row still carries its conf: 0 in grid 0 and 1 in grid 1. Each line ends with a
    // comma, and a cell that holds a comma is quoted.
    EXPECT_EQ(lines[1], "0,,,,,,,,");
    EXPECT_EQ(lines[1501], "1,Index,Subindex,devID,Index,Subindex,nbyte,mnemonico,");
    EXPECT_EQ(lines[1502], "17,0x2000,1,5,0x6000,2,4,\"speed, left\",");
    EXPECT_EQ(lines[1503], "1,,,,,,,,");
}

workbook::Record Record(std::size_t sheetRow, std::vector<std::optional<std::string>> cells) {
    return {sheetRow, 8, std::move(cells)};
}

TEST(SdoForm, ImportPutsEachRecordIntoItsDirection) {
    Fixture f;
    f.form.Load();
    f.Put(0, 3, {"1", "stale"});
    f.form.ClearForImport();
    EXPECT_TRUE(f.form.table(0).RowIsEmpty(3)) << "the clear step empties the grids";
    // Rows 2 to 4 go in by conf, and an absent cell reads as empty. Row 5 has no conf and stops
    // the import there, so row 6 is never read and taken counts 3.
    const std::vector<workbook::Record> records = {
        Record(2, {"17", "0x2000", "1", "5", "0x6000", "2", "4", "m"}),
        Record(3, {"0", "8192", std::nullopt, "5"}),
        Record(4, {"16", "1"}),
        Record(5, {std::nullopt, "lost"}),
        Record(6, {"0", "after the stop"}),
    };
    canopen::ImportReport report = canopen::ImportRecords(records, f.form);
    EXPECT_EQ(report.taken, 3u);
    EXPECT_EQ(report.stopRow, 5u);
    EXPECT_EQ(report.stopReason, "Column 1 is empty; it needs an integer");
    EXPECT_EQ(f.GridRow(1, 0), (std::vector<std::string>{"1", "0x2000", "1", "5", "0x6000", "2", "4", "m"}));
    EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"0", "8192", "", "5", "", "", "", ""}));
    // conf 16 lands in grid 0, with its first value 1.
    EXPECT_EQ(f.GridRow(0, 1)[0], "1");
    EXPECT_TRUE(f.form.table(0).RowIsEmpty(2));
}

// What the export writes besides the entries is passed over wherever it stands; a row holding anything
// more is an entry, and so is row 1 when it reads as one.
TEST(SdoForm, ImportPassesOverTheExportsTitleLinesAndBlankRowsOnly) {
    const std::vector<std::string> title = {"1",     "Index",    "Subindex", "devID",
                                            "Index", "Subindex", "nbyte",    "mnemonico"};
    // These are the same title words but with a mnemonico of "note", so the row is an entry and
    // not the export's title line.
    std::vector<std::optional<std::string>> notTitle(title.begin(), title.end());
    notTitle[7] = "note";
    // Sheet rows 2 to 4 are what the export writes besides entries: a title line and bare conf 0
    // and 1 rows. Rows 5 to 7 hold more than that and are entries. columnNames, set per case,
    // stands for the sheet's first row.
    workbook::Worksheet sheet{"sdo",
                              {"17", "0x2000", "1"},
                              {
                                  Record(2, {title.begin(), title.end()}),
                                  Record(3, {"0"}),
                                  Record(4, {"1"}),
                                  Record(5, {"16"}),
                                  Record(6, {"0", std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, "m"}),
                                  Record(7, notTitle),
                              }};
    // Only a first row that reads as an entry adds one, which makes 4. The export's grid 0 title,
    // other words or no row at all add nothing, and none of them stops the import.
    struct Case {
        std::vector<std::string> firstRow;
        std::size_t entries;
    } const cases[] = {
        {{"17", "0x2000", "1"}, 4},
        {{"0", "Index", "Subindex", "devID", "Index", "Subindex", "nbyte", "mnemonico"}, 3},
        {{"conf", "IndexA"}, 3},
        {{}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.firstRow.empty() ? "" : c.firstRow[0]);
        Fixture f;
        f.form.Load();
        sheet.columnNames = c.firstRow;
        const canopen::ImportReport report = canopen::ImportSheet(sheet, f.form);
        EXPECT_TRUE(report.Complete());
        EXPECT_EQ(report.records, c.entries);
        EXPECT_EQ(f.form.EntryCount(), c.entries);
        EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"1", "", "", "", "", "", "", ""}));
        EXPECT_EQ(f.GridRow(0, 1)[7], "m");
        // When the first row is an entry, it fills grid 1 row 0 without a mnemonico, and the note
        // row moves down to row 1.
        EXPECT_EQ(f.GridRow(1, 0)[7], c.entries == 4 ? "" : "note");
    }
}

TEST(SdoForm, AWorkbookImportsAlikeAsXlsAndXlsx) {
    for (const char* name : {"sdo_pdo_import.xls", "sdo_pdo_import.xlsx"}) {
        SCOPED_TRACE(name);
        Fixture f;
        f.form.Load();
        f.chooser.fileAnswer = std::filesystem::path(ZANTOR_FIXTURES) / "workbook" / name;
        // The chooser answers with the fixture workbook. The .xls and the .xlsx copy must fill the
        // grids alike, say nothing, and leave sdo.xml unwritten.
        EXPECT_TRUE(f.form.Import());
        EXPECT_TRUE(f.prompter.all.empty()) << f.prompter.all.front();
        EXPECT_EQ(f.GridRow(1, 0),
                  (std::vector<std::string>{"1", "0x2001", "0", "5", "0x6000", "1", "4", "speed"}));
        EXPECT_EQ(f.GridRow(0, 0), (std::vector<std::string>{"0", "8192", "1", "5", "24577", "0", "2", ""}));
        EXPECT_EQ(f.GridRow(0, 1),
                  (std::vector<std::string>{"1", "0x2002", "2", "6", "0x6002", "3", "1", "flag"}));
        EXPECT_TRUE(f.form.table(0).RowIsEmpty(2));
        EXPECT_FALSE(std::filesystem::exists(f.file())) << "only OK writes the file";
    }
}

} // namespace
} // namespace zantor
