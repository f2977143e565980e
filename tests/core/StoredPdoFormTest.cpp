/*
 * Tests the stored-PDO editor, which reads three project files. sdo.xml gives each side its SDO
 * access pairs, chosen by conf bit 0. rpdodef.xml gives each side its PDOs, chosen by en_bypass
 * bit 1. sdopdo.xml gives the stored entries, each tied to a PDO through nrpdo. Load comes before
 * the page commands, and each of the two pages keeps its own selection, edits and clipboard;
 * ValidateStoredSdo guards NewEntry and ModifyEntry, Ok checks the entries before Save writes
 * sdopdo.xml, and Export, ImportRecords and Import move the same entries through CSV and
 * workbooks.
 */
#include "canopen/StoredPdoForm.h"
#include "canopen/TableTransfer.h"
#include "platform/AppError.h"

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace zantor {
namespace {

// The folder of the workbook test data, given to the build as ZANTOR_FIXTURES.
const std::filesystem::path kFixtures = ZANTOR_FIXTURES;
using Form = StoredPdoForm;
using Sdos = std::vector<TClSdo>;

// sdo.xml rows: conf, IndexA, SubindexA; the other attributes as the SDO editor writes them.
std::string SdoXml(const std::vector<std::array<const char*, 3>>& rows) {
    std::string s = "<sdo>";
    for (const auto& [conf, index, subindex] : rows)
        s += std::string("<row conf=\"") + conf + "\" IndexA=\"" + index + "\" SubindexA=\"" + subindex +
             "\" devIDB=\"5\" IndexB=\"0x1000\" SubindexB=\"0\" nbyteB=\"2\" mnemonico=\"m\"/>";
    return s + "</sdo>";
}

// rpdodef.xml rows: cobid, en_bypass (bit 1 set for side Can1).
std::string PdoXml(const std::vector<std::array<const char*, 2>>& rows) {
    std::string s = "<rpdodef>";
    for (const auto& [cobid, enBypass] : rows)
        s += std::string("<row cobid=\"") + cobid + "\" id_dev_orig=\"1\" en_bypass=\"" + enBypass +
             "\" posind=\"0\" n_tpdo=\"1\"/>";
    return s + "</rpdodef>";
}

// sdopdo.xml rows: index, subindex, nrpdo, poscomp.
std::string StoredXml(const std::vector<std::array<const char*, 4>>& rows) {
    std::string s = "<sdopdo>";
    for (const auto& [index, subindex, nrpdo, poscomp] : rows)
        s += std::string("<row index=\"") + index + "\" subindex=\"" + subindex + "\" nrpdo=\"" + nrpdo +
             "\" poscomp=\"" + poscomp + "\"/>";
    return s + "</sdopdo>";
}

// Two PDOs on side Can0 (en_bypass bit 1 clear), one on side Can1, interleaved as a file may hold them.
const std::string kTwoAndOnePdos = PdoXml({{"0x181", "0"}, {"0x201", "3"}, {"0x182", "1"}});

// A stored-PDO editor over the three files it reads.
struct Fixture : test::EditorFixture<Form> {
    // Leaves the files unwritten and the form unloaded, for tests that write, load or reset on
    // their own.
    Fixture() = default;
    // Writes the three texts and loads at once, so the form starts from exactly these files.
    Fixture(const std::string& sdo, const std::string& pdo, const std::string& stored) {
        Write(sdo, pdo, stored);
        form.Load();
    }
    // An empty text leaves the file out.
    void Write(const std::string& sdo, const std::string& pdo, const std::string& stored) {
        // Pairs each text, held by pointer to the caller's string, with its file in the workspace.
        const std::pair<const std::string*, std::filesystem::path> files[] = {
            {&sdo, workspace.Files().sdo()},
            {&pdo, workspace.Files().rpdodef()},
            {&stored, workspace.Files().sdopdo()}};
        for (const auto& [text, path] : files) {
            // The old file is removed first, so an empty text leaves no file behind from an
            // earlier write.
            std::filesystem::remove(path);
            if (!text->empty()) test::WriteText(path, *text);
        }
    }
    std::string Saved() const { return test::ReadText(workspace.Files().sdopdo()); }
    // at throws on a PDO position the side does not have, which fails the test instead of reading
    // past the list.
    Sdos Entries(std::size_t side, std::size_t pdo) const { return form.pdos(side).at(pdo).sdos; }
};

TEST(StoredPdoForm, LoadTakesThePdosTheAccessIndexesAndTheEntriesAndSaveWritesThemBack) {
    // In save order already, so the round trip gives the same bytes; texts keep their form.
    const std::string stored = StoredXml({
        {"-1", "0", "2", "0"},
        {"0x1000", "$A", "2", "136"},
        {"8193", "1", "1", "52"},
        {"0x2000", "0", "129", "17"},
    });
    // Side Can0 gets the access pairs of conf 0 and conf 2, which both have bit 0 clear, and Can1
    // gets conf 17. Stored rows with nrpdo 1 and 2 go to the first and second PDO of Can0, and
    // nrpdo 129 goes to the first PDO of Can1.
    Fixture f(SdoXml({{"0", "0x2000", "1"}, {"17", "0x3000", "2"}, {"2", "$2001", "0"}}), kTwoAndOnePdos,
              stored);
    EXPECT_TRUE(f.prompter.all.empty());
    // PDO labels are the cobid texts, in file order within each side. 0x201 stands between the two
    // Can0 PDOs in the file but lands on Can1.
    EXPECT_EQ(f.form.PdoLabels(0), (std::vector<std::string>{"0x181", "0x182"}));
    EXPECT_EQ(f.form.PdoLabels(1), (std::vector<std::string>{"0x201"}));
    // A PDO's number is its position on its side plus one: 0x182 is second on Can0, so its number
    // is 2.
    EXPECT_EQ(f.form.pdos(0)[1].number, 2);
    EXPECT_EQ(f.form.pdos(1)[0].number, 1);
    EXPECT_EQ(f.form.sdoAccess(0), (Sdos{{"0x2000", "1", ""}, {"$2001", "0", ""}}));
    EXPECT_EQ(f.form.sdoAccess(1), (Sdos{{"0x3000", "2", ""}}));
    // Entries keep their texts as read, "$A" and "-1" included, with poscomp as the third value.
    EXPECT_EQ(f.Entries(0, 0), (Sdos{{"8193", "1", "52"}}));
    EXPECT_EQ(f.Entries(0, 1), (Sdos{{"-1", "0", "0"}, {"0x1000", "$A", "136"}}));
    EXPECT_EQ(f.Entries(1, 0), (Sdos{{"0x2000", "0", "17"}}));
    // No PDO is selected after a load.
    EXPECT_EQ(f.form.page(0).pdo, -1);
    EXPECT_TRUE(f.form.page(1).sdoLabels.empty());

    // The stored text is already in save order: Can0 entries ascending by index (-1, 0x1000,
    // 8193), then Can1's. Save must therefore give back the same bytes.
    f.form.Save();
    EXPECT_EQ(f.Saved(), stored);
    f.form.Load();
    EXPECT_EQ(f.Entries(0, 1), (Sdos{{"-1", "0", "0"}, {"0x1000", "$A", "136"}}));
}

TEST(StoredPdoForm, NrpdoNamesTheSideAndThePdo) {
    // Row 1 and row 3 attach to PDO 1 of side Can0; row 2 is the case. Side Can0 has three PDOs.
    const std::string pdos =
        PdoXml({{"0x181", "0"}, {"0x182", "0"}, {"0x183", "0"}, {"0x201", "2"}, {"0x202", "2"}});
    // placed holds the side and position an nrpdo reaches. readError marks values that are no PDO
    // number at all. dropped marks numbers whose PDO the side does not have.
    struct Case {
        const char* nrpdo;
        std::optional<std::pair<std::size_t, std::size_t>> placed; // side, PDO position
        bool readError;                                            // stops before row 3
        bool dropped;
    } const cases[] = {
        {"2", std::pair{0u, 1u}, false, false}, {"130", std::pair{1u, 1u}, false, false},
        {"3", std::pair{0u, 2u}, false, false}, {"0x81", std::pair{1u, 0u}, false, false},
        {"0", std::nullopt, true, false},       {"128", std::nullopt, true, false},
        {"256", std::nullopt, true, false},     {"two", std::nullopt, true, false},
        {"5", std::nullopt, false, true},       {"131", std::nullopt, false, true},
    };
    // An nrpdo below 128 names a Can0 PDO, and from 129 on it names a Can1 PDO, 128 more than the
    // number. So 130 is Can1's second PDO at position 1, and 0x81 = 129 is its first. 0, 128, 256
    // and "two" fail the read. 5 names a fifth Can0 PDO and 131 a third Can1 PDO, and neither is
    // listed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.nrpdo);
        Fixture f(
            SdoXml({}), pdos,
            StoredXml(
                {{"0x1000", "0", "1", "0"}, {"0x2000", "7", c.nrpdo, "52"}, {"0x3000", "0", "1", "0"}}));
        std::vector<std::string> messages;
        // A read error gives one message. A dropped row gives another, which names the row and its
        // nrpdo.
        if (c.readError) messages.push_back(Form::kSdoPdoReadError);
        if (c.dropped)
            messages.push_back("Stored entries that name a PDO rpdodef.xml does not list are not shown, and "
                               "\"OK\" will leave them out of sdopdo.xml: row 2 (nrpdo " +
                               std::string(c.nrpdo) + ").");
        EXPECT_EQ(test::FirstLines(f.prompter.messages), messages);
        // After its first line, the read error's text names the file and row 2.
        if (c.readError) {
            EXPECT_NE(f.prompter.messages[0].find("sdopdo.xml\". Row 2 of sdopdo: "), std::string::npos)
                << f.prompter.messages[0];
        }
        // A read error stops the file at row 2, so row 3 is lost. Otherwise rows 1 and 3 both
        // attach to Can0's first PDO.
        const Sdos first =
            c.readError ? Sdos{{"0x1000", "0", "0"}} : Sdos{{"0x1000", "0", "0"}, {"0x3000", "0", "0"}};
        EXPECT_EQ(f.Entries(0, 0), first);
        // Counting the entries on both sides shows that a dropped row is held nowhere, not even
        // under another PDO.
        std::size_t held = 0;
        for (std::size_t side = 0; side < Form::kSideCount; ++side)
            for (const TClPdo& pdo : f.form.pdos(side))
                held += pdo.sdos.size();
        EXPECT_EQ(held, first.size() + (c.placed ? 1 : 0));
        if (c.placed) {
            EXPECT_EQ(f.Entries(c.placed->first, c.placed->second), (Sdos{{"0x2000", "7", "52"}}));
        }
    }
}

TEST(StoredPdoForm, EachFileHasItsOwnMessagesAndLoadGoesOn) {
    const std::string sdo = SdoXml({{"0", "0x2000", "1"}, {"1", "0x3000", "0"}});
    const std::string stored = StoredXml({{"0x1000", "0", "1", "0"}, {"0x1001", "0", "129", "0"}});
    // Each case gives the three file texts, the expected first lines of the messages, a detail to
    // find in the first message, and the counts left on Can0: access pairs, PDOs and their
    // entries.
    struct Case {
        const char* what;
        std::string sdo, pdo, stored;
        std::vector<std::string> firstLines;
        const char* detail; // on the line after the reading error, behind the file's name
        std::size_t access0, pdos0, entries0;
    } const cases[] = {
        {"all there", sdo, kTwoAndOnePdos, stored, {}, nullptr, 1, 2, 1},
        {"no sdo.xml", "", kTwoAndOnePdos, stored, {Form::kSdoNotFound}, nullptr, 0, 2, 1},
        {"no sdopdo.xml", sdo, kTwoAndOnePdos, "", {Form::kSdoPdoNotFound}, nullptr, 1, 2, 0},
        {"nothing there",
         "",
         "",
         "",
         {Form::kSdoNotFound, Form::kPdoNotFound, Form::kSdoPdoNotFound},
         nullptr,
         0,
         0,
         0},
        {"sdo.xml conf no integer at row 2",
         SdoXml({{"0", "0x2000", "1"}, {"x", "0x2001", "0"}, {"0", "0x2002", "0"}}),
         kTwoAndOnePdos,
         stored,
         {Form::kSdoReadError},
         "sdo.xml\". Row 2 of sdo: 'x' is not a valid integer value",
         1,
         2,
         1},
        {"sdo.xml without SubindexA",
         "<sdo><row conf=\"0\" IndexA=\"1\"/></sdo>",
         kTwoAndOnePdos,
         stored,
         {Form::kSdoReadError},
         "Row 1 of sdo: the attribute \"SubindexA\" is missing",
         0,
         2,
         1},
        {"rpdodef.xml not well-formed at its second PDO",
         sdo,
         "<rpdodef><row cobid=\"0x181\" en_bypass=\"0\"/><row cobid=",
         stored,
         {Form::kPdoReadError,
          "Stored entries that name a PDO rpdodef.xml does not list are not shown, and "
          "\"OK\" will leave them out of sdopdo.xml: row 1 (nrpdo 1), row 2 (nrpdo 129)."},
         "rpdodef.xml",
         1,
         0,
         0},
        {"rpdodef.xml with a comment between PDOs",
         sdo,
         "<rpdodef><row cobid=\"0x181\" en_bypass=\"0\"/><!-- x --><row cobid=\"0x182\" "
         "en_bypass=\"0\"/></rpdodef>",
         stored,
         {Form::kPdoReadError, "Stored entries that name a PDO rpdodef.xml does not list are not shown, and "
                               "\"OK\" will leave them out of sdopdo.xml: row 2 (nrpdo 129)."},
         "Row 2 of rpdodef: it is not an element",
         1,
         1,
         1},
        {"sdopdo.xml without poscomp",
         sdo,
         kTwoAndOnePdos,
         "<sdopdo><row index=\"1\" subindex=\"0\" nrpdo=\"1\"/></sdopdo>",
         {Form::kSdoPdoReadError},
         "Row 1 of sdopdo: the attribute \"poscomp\" is missing",
         1,
         2,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Loaded first with every file, so nothing of that load may be left behind.
        Fixture f(sdo, kTwoAndOnePdos, stored);
        // Rewriting the files and loading again must replace everything, so each count reflects
        // only this second load.
        f.Write(c.sdo, c.pdo, c.stored);
        f.form.Load();
        // conf "x" at row 2 leaves the one pair read before it. An rpdodef.xml that is not
        // well-formed leaves no PDOs, so both stored rows are dropped. A comment as row 2 of
        // rpdodef.xml keeps only 0x181: the nrpdo 1 row still lands there, while the nrpdo 129 row
        // is dropped.
        EXPECT_EQ(test::FirstLines(f.prompter.messages), c.firstLines);
        if (c.detail) {
            ASSERT_FALSE(f.prompter.messages.empty());
            EXPECT_NE(f.prompter.messages[0].find(c.detail), std::string::npos) << f.prompter.messages[0];
        }
        EXPECT_EQ(f.form.sdoAccess(0).size(), c.access0);
        EXPECT_EQ(f.form.pdos(0).size(), c.pdos0);
        std::size_t entries = 0;
        for (const TClPdo& pdo : f.form.pdos(0))
            entries += pdo.sdos.size();
        EXPECT_EQ(entries, c.entries0);
    }
}

// Side Can0: access pair (0x2000, 1); PDO 0x181 holds (8192, 2), PDO 0x182 holds (0x2100, 0).
// Side Can1: access pair (0x3000, 0), no stored entry.
Fixture ValidationFixture() {
    // conf 16 and conf 17 differ only in bit 0, which puts one access pair on each side; 8192 is
    // the same index as 0x2000.
    return Fixture(SdoXml({{"16", "0x2000", "1"}, {"17", "0x3000", "0"}}), kTwoAndOnePdos,
                   StoredXml({{"8192", "2", "1", "0"}, {"0x2100", "0", "2", "0"}}));
}

TEST(StoredPdoForm, ValidateStoredSdoRefusesPairsTakenOnItsSide) {
    // pdo and entry name the entry being modified, and -1 stands for a new one. 0x2000 with 2 is
    // stored under Can0's first PDO, so only pdo 0, entry 0 may keep that pair.
    struct Case {
        std::size_t side;
        const char* index;
        const char* subindex;
        int pdo, entry;
        const char* message; // nullptr: accepted
    } const cases[] = {
        {0, "8192", "1", -1, -1, Form::kSdoExists},        // 0x2000 and 8192 are one index
        {0, "  +0x2000", "0x1", -1, -1, Form::kSdoExists}, // any integer form
        {1, "0x2000", "1", -1, -1, nullptr},               // the access pair of the other side
        {1, "$3000", "0", -1, -1, Form::kSdoExists},
        {0, "0x2000", "2", -1, -1, Form::kNotValid}, // stored under the first PDO
        {0, "0x2100", "0", -1, -1, Form::kNotValid}, // under the second PDO: one pair per side
        {0, "0x2000", "2", 0, 0, nullptr},           // modifying that entry itself
        {0, "0x2000", "2", 1, 0, Form::kNotValid},   // modifying another entry into it
        {1, "0x2100", "0", -1, -1, nullptr},         // stored on the other side only
        {0, "0x2000", "3", -1, -1, nullptr},
        {0, "0x2001", "1", -1, -1, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << " " << c.index << " " << c.subindex << " " << c.pdo);
        Fixture f = ValidationFixture();
        // Every text here is an integer, so an accepted pair gives no message, and a refused one
        // gives exactly one message and never an error.
        EXPECT_EQ(f.form.ValidateStoredSdo(c.side, c.index, c.subindex, c.pdo, c.entry),
                  c.message == nullptr);
        EXPECT_EQ(f.prompter.messages,
                  c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
        EXPECT_TRUE(f.prompter.errors.empty());
    }
}

TEST(StoredPdoForm, ValidateStoredSdoRefusesWhatIsNoNumberAndSaysWhere) {
    struct Case {
        const char* what;
        std::string sdo, stored;
        const char* index;
        const char* subindex;
        int pdo, entry;
        const char* error; // nullptr: accepted
    } const cases[] = {
        // Refused even with nothing to compare with, since such an entry could never be saved.
        {"typed index", SdoXml({}), StoredXml({}), "abc", "0", -1, -1,
         "'abc' is not a valid integer value\nType an integer as the SDO index on page \"Can0\"; nothing was "
         "stored."},
        {"empty subindex", SdoXml({}), StoredXml({}), "1", "", -1, -1,
         "'' is not a valid integer value\nType an integer as the SDO subindex on page \"Can0\"; nothing was "
         "stored."},
        {"access entry", SdoXml({{"0", "0x10", "0"}, {"0", "idx", "0"}}), StoredXml({}), "1", "0", -1, -1,
         "'idx' is not a valid integer value\nThe SDO access entry with index \"idx\" and subindex \"0\" in "
         "\"Set SDO Access\" holds no number pair to compare with; correct it first. Nothing was stored."},
        {"stored entry", SdoXml({}), StoredXml({{"1", "0", "1", "0"}, {"2", "?", "2", "0"}}), "2", "0", -1,
         -1,
         "'?' is not a valid integer value\nThe entry Sdo0 of PDO 0x182 on page \"Can0\" holds no number "
         "pair "
         "to compare with; correct it first. Nothing was stored."},
        // A subindex is only needed when the index matches.
        {"stored entry of another index", SdoXml({}), StoredXml({{"2", "?", "2", "0"}}), "3", "0", -1, -1,
         nullptr},
        // The entry being modified is not compared, so a bad one can be mended.
        {"the entry being modified", SdoXml({}), StoredXml({{"x", "0", "2", "0"}}), "2", "0", 1, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(c.sdo, kTwoAndOnePdos, c.stored);
        // Texts that are no integer are reported as errors and never as messages. The first line
        // names the text that failed to parse, and the second says where it stands.
        EXPECT_EQ(f.form.ValidateStoredSdo(0, c.index, c.subindex, c.pdo, c.entry), c.error == nullptr);
        EXPECT_EQ(f.prompter.errors,
                  c.error ? std::vector<std::string>{c.error} : std::vector<std::string>{});
        EXPECT_TRUE(f.prompter.messages.empty());
    }
}

TEST(StoredPdoForm, PageCommandsEditTheSelectedPdosEntries) {
    Fixture f = ValidationFixture();
    Form::Page& page = f.form.page(0);

    // Nothing to add to before a PDO is chosen.
    page.index = "0x5000";
    page.subindex = "0";
    EXPECT_FALSE(f.form.NewEntry(0));
    EXPECT_TRUE(f.prompter.all.empty());

    // Choosing a PDO clears the edits, so the msb set before it reads 0 afterwards.
    page.msb = 5;
    f.form.SelectPdo(0, 0);
    EXPECT_EQ(page.pdo, 0);
    EXPECT_EQ(page.sdoLabels, std::vector<std::string>{"Sdo0"});
    EXPECT_EQ(page.index, "");
    EXPECT_EQ(page.msb, 0);

    // "B3" into the high byte and "B4" into the low byte make poscomp 52, shown so again.
    page.index = "0x5000";
    page.subindex = "1";
    page.msb = 3;
    page.lsb = 4;
    // poscomp is msb * 16 + lsb, here 3 * 16 + 4 = 52, stored as text. The new entry becomes the
    // selected one, at position 1.
    ASSERT_TRUE(f.form.NewEntry(0));
    EXPECT_EQ(page.sdoLabels, (std::vector<std::string>{"Sdo0", "Sdo1"}));
    EXPECT_EQ(page.entry, 1);
    EXPECT_EQ(f.Entries(0, 0).back(), (TClSdo{"0x5000", "1", "52"}));
    // Selecting the entry again splits 52 back into 3 and 4.
    f.form.SelectPdo(0, 0);
    f.form.SelectEntry(0, 1);
    EXPECT_EQ(page.index, "0x5000");
    EXPECT_EQ(page.subindex, "1");
    EXPECT_EQ(std::pair(page.msb, page.lsb), std::pair(3, 4));

    // The same pair again is refused; modifying the entry with its own pair is not.
    EXPECT_FALSE(f.form.NewEntry(0));
    EXPECT_EQ(f.prompter.messages, std::vector<std::string>{Form::kNotValid});
    // Changing lsb to 8 gives 3 * 16 + 8 = 56. The entry being modified is the selected one, so
    // its own pair passes.
    page.lsb = 8;
    ASSERT_TRUE(f.form.ModifyEntry(0));
    EXPECT_EQ(f.Entries(0, 0).back(), (TClSdo{"0x5000", "1", "56"}));
    // 8192 with 1 is Can0's access pair, so the change is refused and the entry keeps 0x5000.
    page.index = "8192";
    page.subindex = "1";
    EXPECT_FALSE(f.form.ModifyEntry(0)); // an access pair of the side
    EXPECT_EQ(f.Entries(0, 0).back().index, "0x5000");

    // Delete: the others keep their labels until the PDO is chosen again.
    f.form.SelectEntry(0, 0);
    // After a delete no entry is selected, so Delete and Modify refuse until one is chosen.
    ASSERT_TRUE(f.form.DeleteEntry(0));
    EXPECT_EQ(page.sdoLabels, std::vector<std::string>{"Sdo1"});
    EXPECT_EQ(page.entry, -1);
    EXPECT_EQ(f.Entries(0, 0), (Sdos{{"0x5000", "1", "56"}}));
    EXPECT_FALSE(f.form.DeleteEntry(0));
    EXPECT_FALSE(f.form.ModifyEntry(0));
    page.index = "0x5001";
    // A new label counts from the entry's position in the list. The new entry is second, so it is
    // Sdo1 too, and two labels read Sdo1 until SelectPdo numbers them again.
    ASSERT_TRUE(f.form.NewEntry(0));
    EXPECT_EQ(page.sdoLabels, (std::vector<std::string>{"Sdo1", "Sdo1"}));
    f.form.SelectPdo(0, 0);
    EXPECT_EQ(page.sdoLabels, (std::vector<std::string>{"Sdo0", "Sdo1"}));

    // The other page was never touched.
    EXPECT_EQ(f.form.page(1).pdo, -1);
    EXPECT_TRUE(f.form.pdos(1)[0].sdos.empty());
}

TEST(StoredPdoForm, AnEntryWhosePoscompTheGroupsCannotShowShowsNone) {
    // A group shows 0 to 8: 136 is 8 * 16 + 8, and 0x18 = 24 is 1 * 16 + 8. By contrast, 9, 144 =
    // 9 * 16 and 264 = 16 * 16 + 8 each put a group past 8, while -1, an empty text and "B3" are
    // no such number. Those cases show 0 and 0 and give one message.
    struct Case {
        const char* poscomp;
        int msb, lsb;
        bool told;
    } const cases[] = {
        {"0", 0, 0, false}, {"136", 8, 8, false}, {"0x18", 1, 8, false}, {"17", 1, 1, false},
        {"9", 0, 0, true},  {"144", 0, 0, true},  {"264", 0, 0, true},   {"-1", 0, 0, true},
        {"", 0, 0, true},   {"B3", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.poscomp);
        Fixture f(SdoXml({}), kTwoAndOnePdos, StoredXml({{"1", "2", "1", c.poscomp}}));
        f.form.page(0).msb = 2;
        f.form.SelectPdo(0, 0);
        f.form.SelectEntry(0, 0);
        EXPECT_EQ(f.form.page(0).index, "1");
        EXPECT_EQ(std::pair(f.form.page(0).msb, f.form.page(0).lsb), std::pair(c.msb, c.lsb));
        EXPECT_EQ(f.prompter.messages.size(), c.told ? 1u : 0u);
    }
}

TEST(StoredPdoForm, CopyAndPasteUseTheClipboardOfTheirPage) {
    Fixture f = ValidationFixture();
    Form::Page& can0 = f.form.page(0);
    Form::Page& can1 = f.form.page(1);

    // Before any copy there is nothing to paste, and the edits stay as typed.
    can0.index = "typed";
    can0.msb = 2;
    EXPECT_FALSE(f.form.PasteEntry(0));
    EXPECT_EQ(f.prompter.messages,
              std::vector<std::string>{"Nothing to paste on page \"Can0\": \"Copy SDO\" an entry first."});
    EXPECT_EQ(can0.index, "typed");
    EXPECT_EQ(can0.msb, 2);

    // A fresh Page clears the typed edits. CopyEntry then takes the page's edits as they stand.
    can0 = Form::Page{};
    can0.index = "0x6000";
    can0.subindex = "3";
    can0.msb = 8;
    can0.lsb = 1;
    f.form.CopyEntry(0);
    EXPECT_FALSE(f.form.PasteEntry(1)) << "each page has its own clipboard";

    can0.index.clear();
    can0.msb = can0.lsb = 0;
    ASSERT_TRUE(f.form.PasteEntry(0));
    EXPECT_EQ(can0.index, "0x6000");
    EXPECT_EQ(can0.subindex, "3");
    EXPECT_EQ(std::pair(can0.msb, can0.lsb), std::pair(8, 1));
    // Pasting stores nothing.
    EXPECT_TRUE(f.Entries(0, 0).size() == 1 && f.Entries(0, 1).size() == 1);
    // A load keeps the clipboards, as the window keeps them.
    f.form.Load();
    can0.index.clear();
    ASSERT_TRUE(f.form.PasteEntry(0));
    EXPECT_EQ(can0.index, "0x6000");
    // Page Can1 received nothing from Can0's clipboard.
    EXPECT_TRUE(can1.index.empty());
}

TEST(StoredPdoForm, SaveOrdersEachSideByIndexThenSubindexAcrossPdos) {
    Fixture f(SdoXml({}), PdoXml({{"0x181", "0"}, {"0x182", "0"}, {"0x201", "2"}}), StoredXml({}));
    // Set as a file or an import may hold them: no check between entries.
    f.form.pdos(0)[0].sdos = {{"0x2000", "2", "a"},
                              {"0x1000", "0", "b"},
                              {"0xA00000", "0", "c"},
                              {"0x999999", "0x999999", "d"},
                              {"0x1000", "0", "e"}};
    f.form.pdos(0)[1].sdos = {
        {"4096", "0", "f"},       {"0x2000", "1", "g"},          {"0x7FFFFFFF", "0", "h"},
        {"0xFFFFFFFF", "0", "i"}, {"0x999999", "0x99999A", "j"}, {"0x999999", "0", "k"}};
    f.form.pdos(1)[0].sdos = {{"3", "0", "l"}, {"2", "0x10", "m"}, {"2", "$F", "n"}};
    // Ok checks the entries and saves. In the expected text each side is sorted by index, then
    // subindex: 0xFFFFFFFF reads as negative and comes first, "$F" (15) comes before 0x10 (16),
    // and equal pairs keep PDO order, then entry order. Can1's entries, with nrpdo 129, follow
    // Can0's.
    ASSERT_TRUE(f.form.Ok());
    EXPECT_EQ(f.Saved(), StoredXml({
                             {"0xFFFFFFFF", "0", "2", "i"}, // negative: first
                             {"0x1000", "0", "1", "b"},     // equal pairs: PDO order, then entry order
                             {"0x1000", "0", "1", "e"},
                             {"4096", "0", "2", "f"},
                             {"0x2000", "1", "2", "g"},
                             {"0x2000", "2", "1", "a"},
                             // At and above 0x999999 in order too, after the others.
                             {"0x999999", "0", "2", "k"},
                             {"0x999999", "0x999999", "1", "d"},
                             {"0x999999", "0x99999A", "2", "j"},
                             {"0xA00000", "0", "1", "c"},
                             {"0x7FFFFFFF", "0", "2", "h"},
                             {"2", "$F", "129", "n"},
                             {"2", "0x10", "129", "m"},
                             {"3", "0", "129", "l"},
                         }));
    EXPECT_TRUE(f.prompter.all.empty());
}

// An index that is no integer is refused alike by every table editor; these are the stored-PDO editor's own.
TEST(StoredPdoForm, SaveRefusesWhatItCannotWriteAndKeepsTheFile) {
    // number replaces the PDO's number before the save. 128 is one more than the 127 that nrpdo
    // can hold for a side.
    struct Case {
        const char* what;
        TClSdo entry;
        int number;
        const char* error;
    } const cases[] = {
        {"empty subindex",
         {"1", "", "0"},
         1,
         "'' is not a valid integer value\nThe subindex of entry Sdo1 of PDO 0x201 on page \"Can1\" must be "
         "an "
         "integer; nothing was written."},
        {"PDO beyond nrpdo",
         {"1", "0", "0"},
         128,
         "The PDO 0x201 on page \"Can1\" is number 128 of its side, but sdopdo.xml numbers only PDOs 1 to "
         "127, "
         "so its stored entries cannot be kept."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f(SdoXml({}), kTwoAndOnePdos, StoredXml({{"5", "0", "1", "0"}, {"6", "0", "129", "0"}}));
        const std::string before = f.Saved();
        f.form.pdos(1)[0].number = c.number;
        f.form.pdos(1)[0].sdos.push_back(c.entry);
        // A refusal gives one error and leaves sdopdo.xml as it was loaded, while Save itself
        // throws AppError for the same content.
        EXPECT_FALSE(f.form.Ok());
        EXPECT_EQ(f.prompter.errors, std::vector<std::string>{c.error});
        EXPECT_EQ(f.Saved(), before);
        EXPECT_THROW(f.form.Save(), AppError);
    }
}

TEST(StoredPdoForm, ExportWritesOneLinePerEntryWithItsPdoNumber) {
    Fixture f(SdoXml({}), kTwoAndOnePdos,
              StoredXml({{"0x2000", "1", "2", "52"}, {"8193", "0", "2", "0"}, {"x,y", "0", "129", "17"}}));
    // Each entry gives index, subindex, nrpdo and poscomp as text. nrpdo is rebuilt from the side
    // and the PDO number, which gives 129 for Can1's first PDO.
    EXPECT_EQ(
        f.form.ExportLines(),
        (grid::CsvLines{{"0x2000", "1", "2", "52"}, {"8193", "0", "2", "0"}, {"x,y", "0", "129", "17"}}));
    f.form.Export();
    // The file quotes the cell that holds a comma, and ends each line with a comma and CR LF.
    EXPECT_EQ(test::ReadText(f.dir / "sdopdo.csv"), "0x2000,1,2,52,\r\n8193,0,2,0,\r\n\"x,y\",0,129,17,\r\n");

    Fixture empty(SdoXml({}), kTwoAndOnePdos, StoredXml({}));
    // With no stored entry there is no line at all, not even a title.
    EXPECT_TRUE(empty.form.ExportLines().empty());
}

workbook::Record StoredRecord(std::size_t sheetRow, std::vector<std::optional<std::string>> cells) {
    return workbook::Record{sheetRow, 4, std::move(cells)};
}

TEST(StoredPdoForm, ImportAttachesEachRecordToThePdoItNames) {
    Fixture f(SdoXml({}), kTwoAndOnePdos,
              StoredXml({{"0x1000", "0", "1", "0"}, {"0x1001", "0", "2", "0"}, {"0x1002", "0", "129", "0"}}));
    // A PDO and an entry are selected first, so the clear step has a selection to drop.
    f.form.SelectPdo(0, 1);
    f.form.SelectEntry(0, 0);
    f.form.ClearForImport();
    // The clear step empties the entry lists, edits and bytes; no PDO stays selected over labels that
    // no longer match its entries, so "New SDO" and "Delete SDO" wait for a PDO to be clicked.
    EXPECT_EQ(f.form.page(0).pdo, -1);
    EXPECT_TRUE(f.form.page(0).sdoLabels.empty());
    EXPECT_EQ(f.form.page(0).index, "");
    EXPECT_EQ(f.Entries(0, 1).size(), 1u);
    // With no PDO selected, Delete and New both refuse. Can0's second PDO still holds its one
    // entry, which shows the clear step leaves the entries in place.
    EXPECT_FALSE(f.form.DeleteEntry(0));
    f.form.page(0).index = "0x7000";
    f.form.page(0).subindex = "0";
    EXPECT_FALSE(f.form.NewEntry(0));
    EXPECT_EQ(f.Entries(0, 1).size(), 1u);

    // Skipped records still count in taken, so rows 2 to 4 make 3. The absent subindex cell of row
    // 4 is stored as an empty text.
    const std::vector<workbook::Record> records = {
        StoredRecord(2, {"0x2000", "1", "129", "52"}), // first PDO of side Can1
        StoredRecord(3, {"0x2001", "0", "5", "0"}),    // side Can0 has two PDOs: skipped
        StoredRecord(4, {"0x2002", std::nullopt, "2", "17"}),
        StoredRecord(5, {"0x2003", "0", "0", "0"}), // PDO 0 stops the import
        StoredRecord(6, {"0x2004", "0", "1", "0"}),
    };
    const canopen::ImportReport report = canopen::ImportRecords(records, f.form);
    EXPECT_EQ(report.taken, 3u);
    EXPECT_EQ(report.stopRow, 5u);
    EXPECT_FALSE(report.stopReason.empty());
    // The preparation step dropped every entry held before.
    EXPECT_TRUE(f.Entries(0, 0).empty());
    EXPECT_EQ(f.Entries(0, 1), (Sdos{{"0x2002", "", "17"}}));
    EXPECT_EQ(f.Entries(1, 0), (Sdos{{"0x2000", "1", "52"}}));
    EXPECT_EQ(f.form.SkippedRecordsMessage(),
              "Records that name a PDO the table does not list were not imported: sheet row 3 (nrpdo 5).");
    EXPECT_TRUE(f.prompter.all.empty());

    // The preparation step alone leaves no selection over the dropped entries either.
    f.form.SelectPdo(1, 0);
    f.form.SelectEntry(1, 0);
    // An empty import still runs the preparation step: the selection on Can1 goes, and the skipped
    // list from the earlier import is cleared.
    EXPECT_TRUE(canopen::ImportRecords({}, f.form).Complete());
    EXPECT_EQ(f.form.page(1).pdo, -1);
    EXPECT_TRUE(f.form.page(1).sdoLabels.empty());
    EXPECT_EQ(f.form.SkippedRecordsMessage(), "");

    // An empty or missing nrpdo stops the import too.
    for (const workbook::Record& bad :
         {StoredRecord(2, {"1", "0", std::nullopt, "0"}), workbook::Record{2, 2, {"1", "0"}}}) {
        EXPECT_EQ(canopen::ImportRecords({bad}, f.form).taken, 0u);
    }
}

TEST(StoredPdoForm, ImportFromAWorkbookAndTellWhatWasSkipped) {
    Fixture f(SdoXml({}), kTwoAndOnePdos, StoredXml({{"0x1000", "0", "1", "0"}}));
    f.chooser.fileAnswer = kFixtures / "workbook/sdopdo.xlsx";
    // The workbook's entries land on both sides, and two messages follow: the first names sheet
    // row 6, and the second names the record at sheet row 5, skipped for its nrpdo 5.
    ASSERT_TRUE(f.form.Import());
    EXPECT_EQ(f.Entries(0, 0), (Sdos{{"0x2000", "1", "52"}}));
    EXPECT_EQ(f.Entries(0, 1), (Sdos{{"8194", "3", "136"}}));
    EXPECT_EQ(f.Entries(1, 0), (Sdos{{"$2001", "0", "0"}}));
    ASSERT_EQ(f.prompter.messages.size(), 2u);
    EXPECT_NE(f.prompter.messages[0].find("sheet row 6"), std::string::npos) << f.prompter.messages[0];
    EXPECT_EQ(f.prompter.messages[1],
              "Records that name a PDO the table does not list were not imported: sheet row 5 (nrpdo 5).");

    // A workbook without a sheet of the table's name is said and changes nothing, not even the page.
    f.form.SelectPdo(0, 0);
    const auto labels = f.form.page(0).sdoLabels;
    f.chooser.fileAnswer = kFixtures / "workbook/sdo.xls";
    // Import still returns true when the sheet is absent, and it gives its word as the third
    // message.
    ASSERT_TRUE(f.form.Import());
    EXPECT_EQ(f.form.page(0).sdoLabels, labels);
    EXPECT_FALSE(labels.empty());
    EXPECT_EQ(f.Entries(0, 0), (Sdos{{"0x2000", "1", "52"}}));
    ASSERT_EQ(f.prompter.messages.size(), 3u);
    EXPECT_NE(f.prompter.messages[2].find("has no sheet named \"sdopdo\""), std::string::npos);

    // With no file chosen, Import returns false.
    f.chooser.fileAnswer.reset();
    EXPECT_FALSE(f.form.Import());
}

TEST(StoredPdoForm, ResetAndSaveWriteTheEmptyTableOfANewProject) {
    // Runs once on a fresh fixture and once after a load with a PDO selected and sdopdo.xml
    // removed.
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        Fixture f;
        if (loaded) {
            f.Write(SdoXml({}), kTwoAndOnePdos, StoredXml({{"1", "0", "1", "0"}}));
            f.form.Load();
            f.form.SelectPdo(0, 0);
            std::filesystem::remove(f.workspace.Files().sdopdo());
        }
        // The reset drops the PDOs and the selection, so Save writes the empty table, an sdopdo
        // element with no rows.
        f.form.ResetStoredPdoLists();
        EXPECT_EQ(f.form.page(0).pdo, -1);
        EXPECT_TRUE(f.form.PdoLabels(0).empty());
        f.form.Save();
        EXPECT_EQ(f.Saved(), "<sdopdo/>");
    }
}

} // namespace
} // namespace zantor
