/*
 * Tests the EMCY editor. It keeps two lists of entries, each entry holding eleven texts, an enable
 * flag and a bypass value, and each list is shown through page fields, a selection and an option.
 * A file row stores the texts as attributes and packs the flag, bypass and list into one
 * bypass_set number. Load splits rows into the lists in file order and shows each list's first
 * entry; Ok saves list 0 then list 1, each ordered by identifier value. New, Modify, Delete and
 * Select work on a page's fields and selection, while Export and Import go through CSV and
 * workbook records whose twelfth column is bypass_set.
 */
#include "canopen/EmcyForm.h"
#include "canopen/TableTransfer.h"

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace zantor {
namespace {

using Texts = std::array<std::string, TClEmcy::TextCount>;

// An EMCY editor with the helpers of its page fields.
struct Fixture : test::EditorFixture<EmcyForm> {
    // Returns one list's identifier texts in list order: file order after Load, insertion order
    // after New.
    std::vector<std::string> Ids(std::size_t list) const {
        std::vector<std::string> ids;
        for (const TClEmcy& e : form.page(list).entries)
            ids.push_back(e.texts[TClEmcy::id_dev]);
        return ids;
    }
    // Types a new entry into a page's fields and presses "New EMCY".
    bool Add(std::size_t list, const std::string& id, int option = 0, bool enable = false) {
        EmcyForm::Page& page = form.page(list);
        // Clearing every field first leaves the other texts empty, which New stores as "0". The
        // result is whatever New returns.
        page.fields = {};
        page.fields[TClEmcy::id_dev] = id;
        page.option = option;
        page.enableChecked = enable;
        return form.New(list);
    }
};

// A row as the program writes it: the eleven texts, then bypass_set.
std::string Row(const Texts& texts, const std::string& bypassSet) {
    // Each text goes into the attribute that kAttributes names at its position, with bypass_set
    // last, in a self-closing element.
    std::string row = "<row";
    for (std::size_t t = 0; t < texts.size(); ++t)
        row += std::string(" ") + EmcyForm::kAttributes[t] + "=\"" + texts[t] + "\"";
    return row + " bypass_set=\"" + bypassSet + "\"/>";
}

// Sets all eleven texts to mask, then puts id in place of the identifier text.
Texts Same(const std::string& id, const std::string& mask) {
    Texts texts;
    texts.fill(mask);
    texts[TClEmcy::id_dev] = id;
    return texts;
}

// Builds a workbook record for sheet row sheetRow. The default twelve columns are the eleven texts
// plus bypass_set.
workbook::Record Record(std::size_t sheetRow, std::vector<std::optional<std::string>> cells,
                        std::size_t columnCount = 12) {
    return {sheetRow, columnCount, std::move(cells)};
}

TEST(EmcyForm, BypassSetPacksTheFlagTheOptionAndTheList) {
    // bypass_set holds enable in bit 0, bypass in bits 1 to 4 and the list in bit 5. So 49 = 32 +
    // 16 + 1 gives list 1, bypass 8, enabled, and 18 = 16 + 2 gives list 0, bypass 9, not enabled.
    // Higher bits are dropped: 64 decodes as all zero, and -1 decodes as all set and writes back
    // as 63.
    struct Case {
        std::int32_t value;
        canopen::DecodedBypassSet decoded;
        std::int32_t written; // by an entry of that list, flag and option
    } const cases[] = {
        {49, {true, 8, 1}, 49},  {33, {true, 0, 1}, 33},  {64, {false, 0, 0}, 0},
        {18, {false, 9, 0}, 18}, {31, {true, 15, 0}, 31}, {-1, {true, 15, 1}, 63},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(canopen::DecodeBypassSet(c.value), c.decoded);
        // Round trip: an entry holding the decoded flag and bypass, written for the decoded list,
        // gives back the value keeping only its six low bits.
        TClEmcy entry;
        entry.enable = c.decoded.enable;
        entry.bypass = c.decoded.bypass;
        EXPECT_EQ(canopen::BypassSet(entry, c.decoded.list), c.written);
    }
}

TEST(EmcyForm, ReadsBothListsAndWritesThemBackUnchanged) {
    Fixture f;
    const std::string rows[] = {
        Row(Same("3", "0x1F"), "3"),     // From CAN 0, ticked, option 1
        Row(Same("5", "0"), "49"),       // From CAN 1, ticked, "Manu3"
        Row(Same("12", "31"), "18"),     // bypass 9, shown by no option
        Row(Same("4", ""), "64"),        // empty texts read as "0"; bit 6 ignored
        Row(Same("7", "65535"), "0x21"), // hexadecimal bypass_set
    };
    // All five rows go into one file in this order, and Load splits them by the list bit.
    f.WriteRows(rows[0] + rows[1] + rows[2] + rows[3] + rows[4]);
    f.form.Load();
    EXPECT_TRUE(f.prompter.all.empty());
    // Load keeps each list in file order; sorting happens only on save.
    EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"3", "12", "4"}));
    EXPECT_EQ(f.Ids(1), (std::vector<std::string>{"5", "7"}));
    // bypass_set 64 has only bit 6 set, so this entry is in list 0, not enabled, with bypass 0.
    // Its empty texts were read as "0".
    const TClEmcy& emptyRow = f.form.page(0).entries[2];
    EXPECT_EQ(emptyRow.texts, Same("4", "0"));
    EXPECT_FALSE(emptyRow.enable);
    // 18 decodes to bypass 9 and 49 to bypass 8.
    EXPECT_EQ(f.form.page(0).entries[1].bypass, 9);
    EXPECT_EQ(f.form.page(1).entries[0].bypass, 8);

    // The first entry of each list is shown.
    EXPECT_EQ(f.form.page(0).selected, 0u);
    // bypass_set 3 sets the flag and bypass 1, which the page shows as the tick and option 1.
    EXPECT_EQ(f.form.page(0).fields, Same("3", "0x1F"));
    EXPECT_TRUE(f.form.page(0).enableChecked);
    EXPECT_EQ(f.form.page(0).option, 1);
    // Option 8 comes from the bypass 8 of the list-1 entry whose bypass_set is 49.
    EXPECT_EQ(f.form.page(1).option, 8);

    ASSERT_TRUE(f.form.Ok());
    // Ok writes list 0 before list 1, each by identifier value: 3, 4, 12, then 5, 7. The row with
    // empty texts is written with "0" texts and bypass_set 0, and the hexadecimal 0x21 comes back
    // as decimal 33.
    EXPECT_EQ(test::ReadText(f.file()), "<emcydef>" + rows[0] + Row(Same("4", "0"), "0") + rows[2] + rows[1] +
                                            Row(Same("7", "65535"), "33") + "</emcydef>");
}

TEST(EmcyForm, ShowingAnEntryBeyondTheOptionsKeepsTheOptionShown) {
    Fixture f;
    // bypass_set 16, 18 and 30 give bypass 8, 9 and 15, none of them enabled.
    f.WriteRows(Row(Same("1", "0"), "16") + Row(Same("2", "0"), "18") + Row(Same("3", "0"), "30"));
    f.form.Load();
    // The first entry's bypass 8 is shown as option 8.
    EXPECT_EQ(f.form.page(0).option, 8);
    for (std::size_t entry : {1u, 2u}) {
        // Selecting the entries with bypass 9 and 15 loads their fields but leaves option 8 shown,
        // since neither value is shown by an option.
        f.form.Select(0, entry);
        EXPECT_EQ(f.form.page(0).option, 8);
        EXPECT_EQ(f.form.page(0).fields[TClEmcy::id_dev], std::to_string(entry + 1));
    }
}

// What a stopped read says and keeps is alike for every table editor; the EMCY editor also shows the
// first entry of each list it kept.
TEST(EmcyForm, AReadThatStopsShowsTheFirstEntryOfEachListKept) {
    Fixture f;
    // The comment between rows stops the read with one message. The two rows before it fall into
    // list 0 and list 1 by bypass_set 0 and 32.
    f.WriteRows(Row(Same("1", "0"), "0") + Row(Same("2", "0"), "32") + "<!-- x -->" +
                Row(Same("9", "0"), "0"));
    f.form.Load();
    ASSERT_EQ(f.prompter.messages.size(), 1u);
    for (std::size_t list : {0u, 1u}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(f.form.page(list).selected, 0u);
        // Each list selects and shows its own first entry: id 1 in list 0 and id 2 in list 1.
        EXPECT_EQ(f.form.page(list).fields[TClEmcy::id_dev], std::to_string(list + 1));
    }
}

TEST(EmcyForm, AMissingFileClearsTheFieldsAndTheSelection) {
    Fixture f;
    f.WriteRows(Row(Same("1", "0"), "0"));
    f.form.Load();
    // The second Load finds no file, so the entries, the typed field and the selection are all
    // cleared.
    std::filesystem::remove(f.file());
    f.form.page(0).fields[TClEmcy::mask_eq_ec] = "typed";
    f.form.Load();
    EXPECT_TRUE(f.form.page(0).entries.empty());
    EXPECT_EQ(f.form.page(0).fields, Texts{});
    EXPECT_FALSE(f.form.page(0).selected);
}

TEST(EmcyForm, SaveOrdersEachListByIdentifierValue) {
    // Each case adds its identifiers to list 1 in the given order and expects them in written
    // order after Ok and Load. Order is by numeric value, not text. Among the equal values 16,
    // 0x10 and $10, the one added later comes first. Leading blanks and a plus sign still read as
    // numbers.
    struct Case {
        const char* name;
        std::vector<std::string> ids; // in list order
        std::vector<std::string> written;
    } const cases[] = {
        {"by value, not by text", {"10", "9", "100"}, {"9", "10", "100"}},
        {"equal values: the later first", {"16", "0x10", "3", "$10"}, {"3", "$10", "0x10", "16"}},
        {"beyond 999999, after the others in order",
         {"2000000", "999999", "1000000", "5", "0x7FFFFFFF", "-1"},
         {"-1", "5", "999999", "1000000", "2000000", "0x7FFFFFFF"}},
        {"blank-led and signed", {" 8", "+7", "0"}, {"0", "+7", " 8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const std::string& id : c.ids)
            ASSERT_TRUE(f.Add(1, id));
        // The other list comes first, ordered alike.
        ASSERT_TRUE(f.Add(0, "2"));
        ASSERT_TRUE(f.Add(0, "1"));
        // Ok saves in order and Load reads that order back, so Ids shows what was written.
        ASSERT_TRUE(f.form.Ok());
        f.form.Load();
        EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(f.Ids(1), c.written);
    }
}

TEST(EmcyForm, AnEmptyTableExportsAnEmptyFile) {
    Fixture f;
    // With no entries the export still writes the file, and it holds no text, not even a line end.
    f.form.Export();
    EXPECT_EQ(test::ReadText(f.dir / "emcydef.csv"), "");
}

TEST(EmcyForm, NewAndModifyKeepTheIdentifiersOfAListDistinct) {
    Fixture f;
    // The steps run in order on one form, so each sees what the earlier accepted steps left. A
    // refused step shows "Index Not Valid" once and changes nothing.
    struct Step {
        const char* name;
        std::size_t list;
        bool modify;
        std::string id;
        bool accepted;
    } const steps[] = {
        {"new", 0, false, "5", true},
        {"empty", 0, false, "", false},
        {"repeated", 0, false, "5", false},
        {"another text of the same value", 0, false, "05", true},
        {"the same in the other list", 1, false, "5", true},
        // Only the save asks for an integer.
        {"no integer", 1, false, "node7", true},
        {"modify keeping its own identifier", 0, true, "05", true},
        {"modify to another entry's identifier", 0, true, "5", false},
        {"modify to empty", 0, true, "", false},
        {"modify to a free identifier", 0, true, "6", true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        f.prompter.messages.clear();
        EmcyForm::Page& page = f.form.page(s.list);
        page.fields[TClEmcy::id_dev] = s.id;
        // Identifiers are compared as text within one list only. So "05" is allowed beside "5",
        // the other list does not count, and an empty text is refused. Modify works on the entry
        // New last selected, "05", and may keep that entry's own identifier.
        EXPECT_EQ(s.modify ? f.form.Modify(s.list) : f.form.New(s.list), s.accepted);
        EXPECT_EQ(f.prompter.messages,
                  s.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Index Not Valid"});
    }
    EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"5", "6"}));
    EXPECT_EQ(f.Ids(1), (std::vector<std::string>{"5", "node7"}));
}

TEST(EmcyForm, NewTakesTheFieldsAndSelectsTheEntry) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "1"));
    EmcyForm::Page& page = f.form.page(0);
    // Empty fields become "0" in the stored entry but stay empty in the fields. The tick and
    // option 3 become the entry's flag and bypass.
    page.fields = Same("9", "");
    page.fields[TClEmcy::enmask_eq_m3] = "0xFF";
    page.enableChecked = true;
    page.option = 3;
    ASSERT_TRUE(f.form.New(0));
    // New selects the entry it added, here the second one.
    EXPECT_EQ(page.selected, 1u);
    TClEmcy expected{Same("9", "0"), true, 3};
    expected.texts[TClEmcy::enmask_eq_m3] = "0xFF";
    EXPECT_EQ(page.entries[1], expected);
    // The fields keep what was typed, empty ones included.
    EXPECT_EQ(page.fields[TClEmcy::mask_eq_ec], "");

    // Modify replaces the selected entry in its place.
    page.fields = Same("9", "7");
    page.enableChecked = false;
    page.option = 0;
    // Modify writes to the selected entry, so the count and the entry's position stay the same.
    ASSERT_TRUE(f.form.Modify(0));
    EXPECT_EQ(page.entries[1], (TClEmcy{Same("9", "7"), false, 0}));
    EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"1", "9"}));
}

TEST(EmcyForm, DeleteLeavesNoSelectionAndModifyAndDeleteThenWait) {
    Fixture f;
    for (const char* id : {"1", "2", "3"})
        ASSERT_TRUE(f.Add(0, id));
    // Deleting the selected entry "2" leaves list 0 with no selection.
    f.form.Select(0, 1);
    ASSERT_TRUE(f.form.Delete(0));
    EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"1", "3"}));
    EXPECT_FALSE(f.form.page(0).selected);
    EXPECT_EQ(f.form.page(0).fields[TClEmcy::id_dev], "2"); // the fields keep their content
    // With nothing selected, Delete and Modify return false and change nothing. Modify does not
    // append instead.
    EXPECT_FALSE(f.form.Delete(0));
    f.form.page(0).fields[TClEmcy::id_dev] = "8";
    EXPECT_FALSE(f.form.Modify(0));
    EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"1", "3"}));
    // New still checks the identifier.
    f.form.page(0).fields[TClEmcy::id_dev] = "3";
    // New needs no selection but refuses "3", which list 0 already holds. Its message is the only
    // one, so the refused Delete and Modify showed none.
    EXPECT_FALSE(f.form.New(0));
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{"Index Not Valid"});
}

TEST(EmcyForm, ExportWritesEachListInItsOrderWithBypassSet) {
    Fixture f;
    // Option 8 ticked on list 1 packs to 49 (32 + 16 + 1). Option 1 unticked on list 0 gives 2,
    // and option 0 ticked gives 1.
    ASSERT_TRUE(f.Add(1, "5", 8, true));
    ASSERT_TRUE(f.Add(0, "9", 1, false));
    ASSERT_TRUE(f.Add(0, "2", 0, true));
    // Entry 0 is "9", since New appends without sorting. Its third text becomes 0x1F.
    f.form.page(0).entries[0].texts[TClEmcy::mask_eq_er] = "0x1F";
    f.form.Export();
    // Export writes list 0 then list 1 in entry order, not by value. Each entry is one line of the
    // eleven texts and bypass_set, with a trailing comma and a CR LF ending.
    EXPECT_EQ(test::ReadText(f.dir / "emcydef.csv"), "9,0,0x1F,0,0,0,0,0,0,0,0,2,\r\n"
                                                     "2,0,0,0,0,0,0,0,0,0,0,1,\r\n"
                                                     "5,0,0,0,0,0,0,0,0,0,0,49,\r\n");
}

TEST(EmcyForm, ImportTakesColumnsByPositionAndNamesTheRowWhereItStops) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "old"));
    // ClearForImport removes the entry "old", so only imported records remain.
    f.form.ClearForImport();
    // Record 2 has a thirteenth column, which is ignored. Record 3 has an empty identifier yet is
    // taken. Record 4 has no bypass_set, so the import stops there and record 5 never reaches list
    // 0.
    const std::vector<workbook::Record> records = {
        Record(2, {"5", "0xFF", std::nullopt, "1", "2", "3", "4", "5", "6", "7", "8", "49", "ignored"}, 13),
        Record(3, {"", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "18"}),
        Record(4, {"6", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", std::nullopt}),
        Record(5, {"7", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "0"}),
    };
    // The report gives the count of records taken and the sheet row where taking stopped.
    const canopen::ImportReport report = canopen::ImportRecords(records, f.form);
    EXPECT_EQ(report.taken, 2u);
    EXPECT_EQ(report.stopRow, 4u);
    EXPECT_EQ(canopen::ImportMessage(report, "book.xls", "emcydef"),
              "The import stopped at sheet row 4: Column 12 is empty; it needs an integer. 2 of 4 records "
              "were taken.");
    // 49 sends the first record to list 1 with bypass 8 and the tick; 18 sends the second to list
    // 0 with bypass 9.
    ASSERT_EQ(f.form.page(1).entries.size(), 1u);
    // Empty cells stay empty; they are not read as "0" as the file's are.
    EXPECT_EQ(f.form.page(1).entries[0],
              (TClEmcy{{"5", "0xFF", "", "1", "2", "3", "4", "5", "6", "7", "8"}, true, 8}));
    EXPECT_EQ(f.Ids(0), std::vector<std::string>{""});
    EXPECT_EQ(f.form.page(0).entries[0].bypass, 9);

    // Too few columns stop the import too.
    f.form.ClearForImport();
    // A sheet of eleven columns stops before any record is taken, since bypass_set would be in
    // column 12.
    EXPECT_EQ(canopen::ImportRecords({Record(2, {"1", "2"}, 11)}, f.form).stopReason,
              "The sheet has no column 12");
}

TEST(EmcyForm, ImportsTheSheetOfARealWorkbookAndSavesItInOrder) {
    // The same sheet, stored as .xls and as .xlsx, must import alike.
    const std::filesystem::path folder = std::filesystem::path(ZANTOR_FIXTURES) / "workbook";
    for (const char* book : {"emcy.xls", "emcy_openpyxl.xlsx"}) {
        SCOPED_TRACE(book);
        Fixture f;
        // fileAnswer is the path the chooser returns when Import asks for a file. A nullopt
        // answer, as in the next test, is a cancelled dialog.
        f.chooser.fileAnswer = folder / book;
        ASSERT_TRUE(f.form.Import());
        // The streamed prompter.all[0] is evaluated only when the check fails, that is, when all
        // has at least one element.
        EXPECT_TRUE(f.prompter.all.empty()) << f.prompter.all[0];
        ASSERT_EQ(f.form.page(0).entries.size(), 2u);
        ASSERT_EQ(f.form.page(1).entries.size(), 1u);
        EXPECT_EQ(f.form.page(0).entries[0],
                  (TClEmcy{{"5", "65535", "255", "0", "0", "0", "65535", "255", "0", "0", "0"}, true, 1}));
        // Empty workbook cells stay empty in the entry, and "x" is kept as text with no number
        // check.
        EXPECT_EQ(f.form.page(1).entries[0],
                  (TClEmcy{{"0x10", "0xFF00", "", "x", "", "", "0x1F", "", "", "", ""}, true, 8}));
        // The first entry of each list is shown.
        EXPECT_EQ(f.form.page(1).selected, 0u);
        EXPECT_EQ(f.form.page(1).fields[TClEmcy::mask_eq_m1], "x");

        ASSERT_TRUE(f.form.Ok());
        f.form.Load();
        // After Ok and Load, list 0 comes back ordered by value, and the empty text in list 1
        // reads back as "0", as the file reader turns empty texts into "0".
        EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"5", "12"}));
        EXPECT_EQ(f.form.page(1).entries[0].texts[TClEmcy::mask_eq_er], "0");
    }
}

// What an import that cannot begin says is alike for every table editor; the EMCY editor also keeps its
// page fields and selection.
TEST(EmcyForm, AnImportThatCannotBeginKeepsTheFieldsAndTheSelection) {
    const std::filesystem::path folder = std::filesystem::path(ZANTOR_FIXTURES) / "workbook";
    struct Case {
        const char* name;
        std::optional<std::filesystem::path> file;
        bool imported;
    } const cases[] = {
        {"a workbook without the sheet", folder / "sdo.xls", true},
        {"a file that is no workbook", folder / "not_a_workbook.xls", true},
        {"a cancelled dialog", std::nullopt, false},
    };
    // Each case starts with two entries in list 0 and one in list 1; the last New on list 0
    // selected entry 1. Import's result differs only for the cancelled dialog, and in none of the
    // three cases do the entries, the selection or the typed field change.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        ASSERT_TRUE(f.Add(0, "1"));
        ASSERT_TRUE(f.Add(0, "2"));
        ASSERT_TRUE(f.Add(1, "1"));
        f.form.page(0).fields[TClEmcy::mask_eq_m1] = "typed";
        f.chooser.fileAnswer = c.file;
        EXPECT_EQ(f.form.Import(), c.imported);
        EXPECT_EQ(f.Ids(0), (std::vector<std::string>{"1", "2"}));
        EXPECT_EQ(f.Ids(1), std::vector<std::string>{"1"});
        EXPECT_EQ(f.form.page(0).selected, 1u);
        EXPECT_EQ(f.form.page(0).fields[TClEmcy::mask_eq_m1], "typed");
    }
}

} // namespace
} // namespace zantor
