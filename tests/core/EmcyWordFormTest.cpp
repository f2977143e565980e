/*
 * Tests the EMCY word editor. It keeps two lists of words, pages 0 and 1, which are saved with
 * extdata 0 and 1. Each word is keyed by index, subindex and devid and holds 16 bits, each made of
 * mask byte 1, mask byte 2 and a packed poscomp. Tests type into a page's fields, call New,
 * Modify, Delete and SelectNode, then check the words, the tree labels and the prompter's
 * messages. Load and Ok read and write emcyword.xml, Export writes emcyword.csv, and Import or
 * ImportRecords fill the lists from sheet rows; Row builds the XML row a save is expected to
 * write, so whole files can be compared as text.
 */
#include "canopen/EmcyWordForm.h"
#include "canopen/TableTransfer.h"
#include "platform/AppError.h"

#include "EditorFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zantor {
namespace {

using Form = EmcyWordForm;

// An EMCY word editor with the helpers of its word fields and tree.
struct Fixture : test::EditorFixture<EmcyWordForm> {
    // Types a key into a page's word fields and presses "New".
    bool Add(std::size_t list, const std::string& index, const std::string& subindex,
             const std::string& devid) {
        // New's result is returned as it is, so a test can assert that the typed key was accepted.
        Form::Page& page = form.page(list);
        page.fields[Form::Index] = index;
        page.fields[Form::Subindex] = subindex;
        page.fields[Form::Devid] = devid;
        return form.New(list);
    }
    // Each word owns kNodesPerWord tree nodes, a word node followed by its bit nodes, so stepping
    // by it visits word nodes only; the tests below reach word w at w*17 and its bit b at
    // w*17+1+b, so 17+3 is bit 2 of the second word.
    std::vector<std::string> WordLabels(std::size_t list) const {
        std::vector<std::string> labels;
        for (std::size_t node = 0; node < form.NodeCount(list); node += Form::kNodesPerWord)
            labels.push_back(form.NodeLabel(list, node));
        return labels;
    }
    // Joins each word's key as index/subindex/devid in the page's own order, so one comparison
    // checks both the keys and the order they are held in.
    std::vector<std::string> Devids(std::size_t list) const {
        std::vector<std::string> devids;
        for (const TClWEmcy& word : form.page(list).words)
            devids.push_back(word.index_addrm + "/" + word.subindex + "/" + word.devid);
        return devids;
    }
};

// A row with its 52 attributes in order: the key, the list, and bit n's values "n", "n+1", "n+2" when
// bits is true, else empty.
std::string Row(const std::string& index, const std::string& subindex, const std::string& extdata,
                const std::string& devid, bool bits = false, const std::string& skip = "") {
    const std::vector<std::string>& names = EmcyWordAttributes();
    std::vector<std::string> values = {index, subindex, extdata, devid};
    // The 48 values are 16 bits times 3 attributes; with bits set, the k-th bit value is "k", so
    // bit 15's three values are "45", "46" and "47", as the load test expects.
    for (int n = 0; n < 48; ++n)
        values.push_back(bits ? std::to_string(n) : "");
    std::string row = "<row";
    for (std::size_t a = 0; a < names.size(); ++a)
        if (names[a] != skip) row += " " + names[a] + "=\"" + values[a] + "\"";
    return row + "/>";
}

// Every record is built with 52, the count of the attributes, whatever number of cells it carries;
// a nullopt cell is read as empty text, as bit 0's second byte shows in the import test.
workbook::Record Record(std::size_t sheetRow, std::vector<std::optional<std::string>> cells) {
    return {sheetRow, 52, std::move(cells)};
}

// The key and the list come first, then bit b's b0, b1 and poscomp start at 4+3b, so bit 9 starts
// at 31 and bit 10 at 34; the sampled positions check that stride without listing all 52.
TEST(EmcyWordForm, TheAttributesAreTheKeyTheListAndThreePerBit) {
    const std::vector<std::string>& names = EmcyWordAttributes();
    ASSERT_EQ(names.size(), 52u);
    const std::pair<std::size_t, const char*> expected[] = {
        {0, "index_addrm"}, {1, "subindex"},     {2, "extdata"},        {3, "devid"},    {4, "bit0_b0"},
        {5, "bit0_b1"},     {6, "bit0_poscomp"}, {7, "bit1_b0"},        {31, "bit9_b0"}, {34, "bit10_b0"},
        {49, "bit15_b0"},   {50, "bit15_b1"},    {51, "bit15_poscomp"},
    };
    for (const auto& [position, name] : expected)
        EXPECT_EQ(names[position], name) << position;
}

// Packing computes e1*16+e2 and keeps the low 16 bits, and unpacking splits that into the high 12
// bits and the low 4: 1 and 2 give 18; 1 and 20 give 36, shown as 2 and 4 because 20 overflows the
// 4-bit part; 4096 and 3 give 65539, cut to 3; -1 and 0 give -16, kept as 65520; 0x and $ read as
// hexadecimal.
TEST(EmcyWordForm, PoscompPacksTwoNumbersIntoSixteenBits) {
    struct Case {
        const char* e1;
        const char* e2;
        const char* poscomp;
        const char* shownE1;
        const char* shownE2;
    } const cases[] = {
        {"1", "2", "18", "1", "2"},        {"1", "20", "36", "2", "4"},
        {"0", "0", "0", "0", "0"},         {"4095", "15", "65535", "4095", "15"},
        {"4096", "3", "3", "0", "3"},      {"-1", "0", "65520", "4095", "0"},
        {"0x10", "$A", "266", "16", "10"}, {"0", "-1", "65535", "4095", "15"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.e1) + " " + c.e2);
        EXPECT_EQ(PackPoscomp(c.e1, c.e2), c.poscomp);
        EXPECT_EQ(UnpackPoscomp(c.poscomp), std::make_pair(std::string(c.shownE1), std::string(c.shownE2)));
    }
    // Only the low 16 bits of a value read from a file are shown.
    EXPECT_EQ(UnpackPoscomp("65554"), std::make_pair(std::string("1"), std::string("2")));
    // 65554 less 65536 is 18, hence 1 and 2; -1 wraps to 65535, hence 4095 and 15.
    EXPECT_EQ(UnpackPoscomp("-1"), std::make_pair(std::string("4095"), std::string("15")));
    // Either number empty or not an integer makes packing throw AppError, and an empty poscomp
    // makes unpacking throw too.
    for (const auto& [e1, e2] : {std::pair{"", "1"}, std::pair{"1", "x"}})
        EXPECT_THROW(PackPoscomp(e1, e2), AppError);
    EXPECT_THROW(UnpackPoscomp(""), AppError);
}

TEST(EmcyWordForm, ReadsBothListsNumbersTheNodesAndWritesThemBack) {
    Fixture f;
    // Rows 3 and 5 carry extdata 2 and -1; the fourth row has an empty subindex and devid, which
    // Load takes into list 0 as it stands, since only the save refuses empty keys.
    f.WriteRows(Row("0x2000", "1", "0", "5", true) + Row("0x2001", "0", "1", "5") + Row("9", "9", "2", "9") +
                Row("0x2002", "", "0", "", true) + Row("9", "9", "-1", "9"));
    f.form.Load();
    // Words of neither list are passed over; as the next save drops them, the user is told.
    EXPECT_EQ(f.prompter.all,
              std::vector<std::string>{"Rows 3, 5 of emcyword.xml belong to neither list (extdata "
                                       "is neither 0 nor 1) and were passed over; \"OK\" writes "
                                       "the file without them."});
    // Each list keeps its rows in file order.
    EXPECT_EQ(f.Devids(0), (std::vector<std::string>{"0x2000/1/5", "0x2002//"}));
    EXPECT_EQ(f.Devids(1), std::vector<std::string>{"0x2001/0/5"});
    EXPECT_EQ(f.form.page(0).words[0].bits[15], (ClEbm{"45", "46", "47"}));
    // Labels are numbered by position after a load, W0 and W1.
    EXPECT_EQ(f.WordLabels(0), (std::vector<std::string>{"W0", "W1"}));
    // Node 17+16 is bit 15 of the second word, labelled by its bit number.
    EXPECT_EQ(f.form.NodeLabel(0, 17 + 16), "Bit15");
    // Load leaves no node selected.
    EXPECT_FALSE(f.form.page(0).selectedNode);

    // Rewritten as read (the word with empty keys stops the save, so give it some first).
    f.form.page(0).words[1].subindex = "0";
    f.form.page(0).words[1].devid = "5";
    ASSERT_TRUE(f.form.Ok());
    // The file holds list 0 before list 1 whatever order they were read in; both list 0 words
    // share devid 5, so the index puts 0x2000 before 0x2002, and the passed-over rows are gone.
    EXPECT_EQ(test::ReadText(f.file()), "<emcyword>" + Row("0x2000", "1", "0", "5", true) +
                                            Row("0x2002", "0", "0", "5", true) +
                                            Row("0x2001", "0", "1", "5") + "</emcyword>");
}

TEST(EmcyWordForm, SaveOrdersByDevidThenIndexThenSubindex) {
    using Key = std::array<const char*, 3>; // index_addrm, subindex, devid
    struct Case {
        const char* name;
        std::vector<Key> words; // in list order
        std::vector<std::string> written;
    } const cases[] = {
        {"devid by value", {{"1", "0", "10"}, {"1", "0", "2"}}, {"1/0/2", "1/0/10"}},
        {"then index, then subindex",
         {{"0x2001", "0", "5"}, {"0x2000", "3", "5"}, {"0x2000", "1", "5"}},
         {"0x2000/1/5", "0x2000/3/5", "0x2001/0/5"}},
        {"equal as integers: the later first",
         {{"16", "1", "1"}, {"0x10", "01", "1"}, {"0", "0", "1"}},
         {"0/0/1", "0x10/01/1", "16/1/1"}},
        {"beyond 999999 in order",
         {{"1", "0", "1000000"}, {"2000000", "0", "1"}, {"1", "0", "999999"}, {"1", "0", "-5"}},
         {"1/0/-5", "2000000/0/1", "1/0/999999", "1/0/1000000"}},
    };
    // Devids compare as integers, so 2 comes before 10; index and then subindex break ties; keys
    // equal as integers (16 and 0x10, 1 and 01) are written with the later-added word first;
    // negative values and values past six digits still sort by value, so -5 leads and 1000000
    // ends.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        for (const Key& k : c.words)
            ASSERT_TRUE(f.Add(0, k[0], k[1], k[2]));
        // The word in list 1 must come back alone in list 1, showing the sort never moves words
        // between lists.
        ASSERT_TRUE(f.Add(1, "1", "1", "1"));
        ASSERT_TRUE(f.form.Ok());
        // Loading the saved file again makes Devids show the order the save wrote.
        f.form.Load();
        EXPECT_EQ(f.Devids(0), c.written);
        EXPECT_EQ(f.Devids(1), std::vector<std::string>{"1/1/1"});
    }
}

// The same key is accepted in both lists, since keys only need to differ within a list; list 0's
// word is written first though added second, and both rows carry all 48 bit attributes empty.
TEST(EmcyWordForm, NewWordsAreSavedWithEveryBitAttributeEmpty) {
    Fixture f;
    ASSERT_TRUE(f.Add(1, "0x2000", "1", "5"));
    ASSERT_TRUE(f.Add(0, "0x2000", "1", "5")); // the same key in the other list
    ASSERT_TRUE(f.form.Ok());
    EXPECT_EQ(test::ReadText(f.file()),
              "<emcyword>" + Row("0x2000", "1", "0", "5") + Row("0x2000", "1", "1", "5") + "</emcyword>");
}

// Word numbers come from a counter that follows the last word, not from positions: deleting W1
// leaves W0 and W2 and the next number 3.
TEST(EmcyWordForm, LabelsFollowTheLastWordAndAreNotStored) {
    Fixture f;
    for (const char* devid : {"1", "2", "3"})
        ASSERT_TRUE(f.Add(0, "0", "0", devid));
    EXPECT_EQ(f.WordLabels(0), (std::vector<std::string>{"W0", "W1", "W2"}));

    // Node 17 is W1's word node; deleting it also clears the selection.
    f.form.SelectNode(0, 17);
    ASSERT_TRUE(f.form.Delete(0));
    EXPECT_FALSE(f.form.page(0).selectedNode);
    EXPECT_EQ(f.WordLabels(0), (std::vector<std::string>{"W0", "W2"}));
    EXPECT_EQ(f.form.NextWordNumber(0), "3");
    ASSERT_TRUE(f.Add(0, "0", "0", "4"));
    EXPECT_EQ(f.WordLabels(0), (std::vector<std::string>{"W0", "W2", "W3"}));

    // Deleting the last word frees its number.
    f.form.SelectNode(0, 2 * 17);
    ASSERT_TRUE(f.form.Delete(0));
    // Node 2*17 was W3, the last word, so its number 3 is handed out again.
    EXPECT_EQ(f.form.NextWordNumber(0), "3");
    ASSERT_TRUE(f.Add(0, "0", "0", "5"));

    // After a save and a reload the numbers are not kept: the three words become W0 to W2 by
    // position.
    ASSERT_TRUE(f.form.Ok());
    f.form.Load();
    EXPECT_EQ(f.WordLabels(0), (std::vector<std::string>{"W0", "W1", "W2"}));
    EXPECT_EQ(f.Devids(0), (std::vector<std::string>{"0/0/1", "0/0/3", "0/0/5"}));
    // An empty list starts numbering at 0.
    EXPECT_EQ(f.form.NextWordNumber(1), "0");
}

// New and Modify refuse an empty index, subindex or devid and a key already in the list, each with
// "Index Not Valid"; keys compare as text, so "01" is accepted beside "1".
TEST(EmcyWordForm, NewAndModifyKeepTheKeysOfAListDistinct) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "1", "0", "5"));
    ASSERT_TRUE(f.Add(0, "2", "0", "5"));
    struct Step {
        const char* name;
        bool modify; // of the selected word node
        std::array<const char*, 3> key;
        bool accepted;
    } const steps[] = {
        {"an empty index", false, {"", "0", "5"}, false},
        {"an empty subindex", false, {"3", "", "5"}, false},
        {"an empty devid", false, {"3", "0", ""}, false},
        {"a repeated key", false, {"1", "0", "5"}, false},
        {"the same value as other text", false, {"01", "0", "5"}, true},
        // Only the save asks for integers.
        {"a subindex that is no integer", false, {"3", "sub", "5"}, true},
        {"modify keeping its own key", true, {"2", "0", "5"}, true},
        {"modify to another word's key", true, {"1", "0", "5"}, false},
        {"modify to a free key", true, {"7", "0", "5"}, true},
    };
    // Node 17 stays selected through every step, so each Modify acts on the second word, which
    // starts as 2/0/5 and ends as 7/0/5.
    f.form.SelectNode(0, 17);
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Clearing the messages first lets each step's check see only its own message.
        f.prompter.messages.clear();
        Form::Page& page = f.form.page(0);
        page.fields[Form::Index] = s.key[0];
        page.fields[Form::Subindex] = s.key[1];
        page.fields[Form::Devid] = s.key[2];
        // A refused Modify shows only through the message and the unchanged word.
        if (s.modify) {
            f.form.Modify(0);
        } else {
            EXPECT_EQ(f.form.New(0), s.accepted);
        }
        EXPECT_EQ(f.prompter.messages,
                  s.accepted ? std::vector<std::string>{} : std::vector<std::string>{"Index Not Valid"});
    }
    // Words added by New go to the end, and the modified word keeps its place.
    EXPECT_EQ(f.Devids(0), (std::vector<std::string>{"1/0/5", "7/0/5", "01/0/5", "3/sub/5"}));
}

TEST(EmcyWordForm, SelectingANodeShowsItAndModifyStoresTheBit) {
    Fixture f;
    ASSERT_TRUE(f.Add(1, "0x2000", "1", "5"));
    ASSERT_TRUE(f.Add(1, "0x2001", "2", "6"));
    Form::Page& page = f.form.page(1);
    page.fields[Form::EmcyByte1] = "typed";
    page.fields[Form::EmcyByte2] = "before";

    // A bit of a new word was never defined: its fields show empty, with no message.
    f.form.SelectNode(1, 17 + 3);
    EXPECT_TRUE(f.prompter.errors.empty());
    // Selecting a bit node overwrites every field with its word's key and the bit's bytes,
    // dropping what was typed; the order is index, subindex, devid, mask byte 1, mask byte 2, Emcy
    // byte 1, Emcy byte 2.
    EXPECT_EQ(page.fields, (std::array<std::string, Form::FieldCount>{"0x2001", "2", "6", "", "", "", ""}));
    // The captions number words and bits from 0: node 17+3 is word 1, bit 2.
    EXPECT_EQ(f.form.wordGroupCaption, "Word n°1 Emcy Define ");
    EXPECT_EQ(f.form.bitGroupCaption, "Mask BIT n°2 Define");

    page.fields[Form::MaskByte1] = "0xFF";
    page.fields[Form::MaskByte2] = "3";
    page.fields[Form::EmcyByte1] = "1";
    page.fields[Form::EmcyByte2] = "2";
    page.fields[Form::Index] = "ignored for a bit";
    // On a bit node, Modify stores the mask bytes as typed and packs the Emcy bytes into poscomp,
    // 1*16+2 = 18; the Index field is not read and no other bit changes.
    f.form.Modify(1);
    EXPECT_EQ(page.words[1].bits[2], (ClEbm{"0xFF", "3", "18"}));
    EXPECT_EQ(page.words[1].index_addrm, "0x2001");
    for (std::size_t other = 0; other < 16; ++other)
        if (other != 2) {
            EXPECT_EQ(page.words[1].bits[other], ClEbm{}) << other;
        }

    // A bad Emcy byte: the mask bytes are taken, poscomp keeps its value.
    page.fields[Form::MaskByte1] = "1";
    page.fields[Form::EmcyByte2] = "two";
    f.form.Modify(1);
    EXPECT_EQ(page.words[1].bits[2], (ClEbm{"1", "3", "18"}));
    // The error quotes the text that failed to read as an integer.
    EXPECT_EQ(f.prompter.errors.back(), "'two' is not a valid integer value");

    // Shown again from another node: "18" comes back as 1 and 2.
    f.form.SelectNode(1, 0);
    EXPECT_EQ(page.fields, (std::array<std::string, Form::FieldCount>{"0x2000", "1", "5", "", "", "", ""}));
    // A word node shows the plain bit caption and empty bit fields.
    EXPECT_EQ(f.form.bitGroupCaption, std::string(Form::kBitCaption));
    f.form.SelectNode(1, 17 + 3);
    // Reselecting bit 2 shows the stored mask bytes 1 and 3 and unpacks 18 back into 1 and 2.
    EXPECT_EQ(page.fields,
              (std::array<std::string, Form::FieldCount>{"0x2001", "2", "6", "1", "3", "1", "2"}));
    // Both pages share the captions; an empty selection changes nothing.
    f.form.SelectNode(0, std::nullopt);
    EXPECT_EQ(f.form.wordGroupCaption, "Word n°1 Emcy Define ");
    // Only the bad Emcy byte has been reported so far.
    EXPECT_EQ(f.prompter.errors.size(), 1u);
}

TEST(EmcyWordForm, ABitNeverDefinedShowsNoOtherBitsBytesAndModifyKeepsItsOwn) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "0x2000", "1", "5"));
    Form::Page& page = f.form.page(0);
    // Bits are set directly, as a file would give them, with poscomp "x" included.
    page.words[0].bits[2] = {"0xFF", "3", "18"};
    page.words[0].bits[4] = {"1", "2", "x"};
    // Node 1+2 is bit 2 of the first word; its poscomp 18 shows as 1 and 2.
    f.form.SelectNode(0, 1 + 2);
    ASSERT_EQ(page.fields[Form::EmcyByte1], "1");
    ASSERT_EQ(page.fields[Form::EmcyByte2], "2");

    // Bit 3, never defined: empty fields, no message; Modify with its mask bytes stores no position.
    f.form.SelectNode(0, 1 + 3);
    EXPECT_EQ(page.fields, (std::array<std::string, Form::FieldCount>{"0x2000", "1", "5", "", "", "", ""}));
    page.fields[Form::MaskByte1] = "0x0F";
    // Empty Emcy fields leave poscomp empty and raise no message.
    f.form.Modify(0);
    EXPECT_EQ(page.words[0].bits[3], (ClEbm{"0x0F", "", ""}));
    EXPECT_EQ(page.words[0].bits[2], (ClEbm{"0xFF", "3", "18"}));
    EXPECT_TRUE(f.prompter.errors.empty());

    // A poscomp from a file that is no integer is reported, and shows no other bit's bytes either.
    f.form.SelectNode(0, 1 + 2);
    // Bit 2 is shown first so its bytes are in the fields; the empty fields after bit 4 prove they
    // were cleared, not left over.
    f.form.SelectNode(0, 1 + 4);
    EXPECT_EQ(f.prompter.errors, std::vector<std::string>{"'x' is not a valid integer value"});
    EXPECT_EQ(page.fields[Form::EmcyByte1], "");
    EXPECT_EQ(page.fields[Form::EmcyByte2], "");
}

TEST(EmcyWordForm, DeleteAndModifyNeedTheirKindOfNode) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "1", "0", "5"));
    EXPECT_FALSE(f.form.Delete(0)); // nothing selected
    // With nothing selected, Modify changes nothing that the checks below would see.
    f.form.Modify(0);
    f.form.SelectNode(0, 5);
    // Clearing after the bit node is selected lets the check show that Delete refuses a bit node
    // without any message.
    f.prompter.all.clear();
    EXPECT_FALSE(f.form.Delete(0)); // a bit node
    EXPECT_EQ(f.Devids(0), std::vector<std::string>{"1/0/5"});
    EXPECT_TRUE(f.prompter.all.empty());
}

// Export writes index, subindex, devid and list first, then the 48 bit values; every value is
// followed by a comma, every row ends with CRLF, and list 0 comes first.
TEST(EmcyWordForm, ExportWritesFiftyTwoValuesWithTheListFourth) {
    Fixture f;
    ASSERT_TRUE(f.Add(1, "0x2001", "2", "6"));
    ASSERT_TRUE(f.Add(0, "0x2000", "1", "5"));
    f.form.page(1).words[0].bits[15] = {"a", "b", "c"};
    f.form.Export();
    const std::string empties(48, ',');
    EXPECT_EQ(test::ReadText(f.dir / "emcyword.csv"),
              "0x2000,1,5,0," + empties + "\r\n" + "0x2001,2,6,1," + std::string(45, ',') + "a,b,c,\r\n");
    // A form with no words writes an empty file.
    EmcyWordForm empty(f.workspace, f.prompter, f.chooser);
    empty.Export();
    EXPECT_EQ(test::ReadText(f.dir / "emcyword.csv"), "");
}

TEST(EmcyWordForm, ImportTakesTheSelectorFromColumnThreeAndNamesTheRowWhereItStops) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "1", "1", "1"));
    // ClearForImport empties both lists, so the 1/1/1 word added before is gone after the import.
    f.form.ClearForImport();
    // In these records the third cell picks the list and the fourth is devid; the nullopt cell is
    // bit 0's mask byte 2.
    std::vector<std::optional<std::string>> cells = {"0x2000", "1", "1", "5", "0xFF", std::nullopt, "18"};
    const std::vector<workbook::Record> records = {
        Record(2, cells),
        Record(3, {"0x2001", "1", "0", "5"}),
        Record(4, {"0x2002", "1", "2", "5"}), // neither list: dropped
        Record(5, {"0x2003", "1", "x", "5"}),
        Record(6, {"0x2004", "1", "0", "5"}),
    };
    // Row 4 is dropped by the form but still counted, so three records are taken before row 5
    // stops the import, and row 6 is never read.
    const canopen::ImportReport report = canopen::ImportRecords(records, f.form);
    EXPECT_EQ(report.taken, 3u);
    EXPECT_EQ(canopen::ImportMessage(report, "book.xls", "emcyword"),
              "The import stopped at sheet row 5: Column 3: 'x' is not a valid integer value. 3 of 5 records "
              "were taken.");
    EXPECT_EQ(f.Devids(0), std::vector<std::string>{"0x2001/1/5"});
    EXPECT_EQ(f.Devids(1), std::vector<std::string>{"0x2000/1/5"});
    EXPECT_EQ(f.form.page(1).words[0].bits[0], (ClEbm{"0xFF", "", "18"}));
    // Labels start again at W0 in the imported list.
    EXPECT_EQ(f.WordLabels(1), std::vector<std::string>{"W0"});
    // The dropped row is reported apart from the stop, by its sheet row.
    EXPECT_EQ(f.form.SkippedRecordsMessage(),
              "Sheet row 4 of \"emcyword\" belongs to neither list (column 3 is neither 0 nor 1) and was not "
              "imported.");
}

// The export writes devid third and the list fourth, and no column names; the import reads such a sheet
// in that order, column 4 naming the list, and tells of the words of Can1 that a sheet put into Can0.
TEST(EmcyWordForm, TheExportImportsBackAndTellsOfWordsOfCan1ThatWentIntoCan0) {
    Fixture f;
    ASSERT_TRUE(f.Add(0, "0x2000", "1", "5"));
    ASSERT_TRUE(f.Add(1, "0x2001", "2", "6"));
    f.form.page(1).words[0].bits[2] = {"a", "b", "c"};
    // Exporting and importing the same CSV returns every word to its own list with its bits, and
    // nothing is said.
    f.form.Export();
    const std::string exported = test::ReadText(f.dir / "emcyword.csv");
    f.chooser.fileAnswer = f.dir / "emcyword.csv";
    ASSERT_TRUE(f.form.Import());
    EXPECT_EQ(f.prompter.all, std::vector<std::string>{});
    EXPECT_EQ(f.Devids(0), std::vector<std::string>{"0x2000/1/5"});
    EXPECT_EQ(f.Devids(1), std::vector<std::string>{"0x2001/2/6"});
    EXPECT_EQ(f.form.page(1).words[0].bits[2], (ClEbm{"a", "b", "c"}));

    struct Case {
        const char* list; // column 4 of the Can1 word
        std::vector<std::string> can0, can1;
        std::string told;
    } const cases[] = {
        {"0",
         {"0x2000/1/5", "0x2001/2/6"},
         {},
         "Sheet row 2 of \"emcyword\" holds a word that was in list Can1 before the import and went into "
         "Can0: column 4 holds 0 for it. Set column 4 to 1 for the words of Can1 and import again."},
        {"2",
         {"0x2000/1/5"},
         {},
         "Sheet row 2 of \"emcyword\" belongs to neither list (column 4 is neither 0 nor 1) and was not "
         "imported."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        std::string csv = exported;
        // Replaces the 13 characters "0x2001,2,6,1," so that only the list value of the Can1 row
        // changes.
        csv.replace(csv.find("0x2001,2,6,1,"), 13, std::string("0x2001,2,6,") + c.list + ",");
        test::WriteText(f.dir / "emcyword.csv", csv);
        f.prompter.all.clear();
        // Each import replaces both lists: with 0 the Can1 word lands in Can0 and the user is
        // told, with 2 it is dropped and reported.
        ASSERT_TRUE(f.form.Import());
        EXPECT_EQ(f.prompter.all,
                  c.told.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.told});
        EXPECT_EQ(f.Devids(0), c.can0);
        EXPECT_EQ(f.Devids(1), c.can1);
    }
}

TEST(EmcyWordForm, ImportsTheSheetOfARealWorkbook) {
    const std::filesystem::path folder = std::filesystem::path(ZANTOR_FIXTURES) / "workbook";
    for (const char* book : {"emcy.xls", "emcy_openpyxl.xlsx"}) {
        SCOPED_TRACE(book);
        Fixture f;
        ASSERT_TRUE(f.Add(0, "1", "1", "1"));
        // Selecting a node first lets the check below show that Import clears the selection.
        f.form.SelectNode(0, 0);
        f.chooser.fileAnswer = folder / book;
        ASSERT_TRUE(f.form.Import());
        EXPECT_EQ(f.prompter.all,
                  std::vector<std::string>{"Sheet row 4 of \"emcyword\" belongs to neither list "
                                           "(column 3 is neither 0 nor 1) and was not imported."});
        EXPECT_EQ(f.Devids(0), std::vector<std::string>{"0x2000/1/5"});
        EXPECT_EQ(f.Devids(1), std::vector<std::string>{"8193/0/7"});
        EXPECT_EQ(f.form.page(0).words[0].bits[0], (ClEbm{"0xFF", "0", "18"}));
        EXPECT_EQ(f.form.page(1).words[0].bits[15], (ClEbm{"1", "2", "36"}));
        EXPECT_EQ(f.form.page(1).words[0].bits[14], ClEbm{});
        EXPECT_FALSE(f.form.page(0).selectedNode);

        // A workbook without the sheet changes nothing, and the rows passed over before are not told again.
        f.prompter.all.clear();
        f.chooser.fileAnswer = folder / "sdo.xls";
        ASSERT_TRUE(f.form.Import());
        EXPECT_EQ(f.Devids(1), std::vector<std::string>{"8193/0/7"});
        ASSERT_EQ(f.prompter.all.size(), 1u);
        EXPECT_NE(f.prompter.all[0].find("has no sheet named \"emcyword\""), std::string::npos);
        // The import from a workbook without the sheet also leaves no skipped-row report.
        EXPECT_EQ(f.form.SkippedRecordsMessage(), "");
    }
}

} // namespace
} // namespace zantor
