// sdopdo.xml names its PDOs by their place in rpdodef.xml, so a PDO save that moves a PDO must move its
// stored entries with it, in the same write.

#include "canopen/PdoForm.h"
#include "canopen/StoredPdoForm.h"
#include "canopen/TableTransfer.h"

#include "EditorFixture.h"

#include <gtest/gtest.h>

namespace zantor {
namespace {

using test::ReadText;
using test::WriteText;

std::string Pdo(const std::string& cobid, const std::string& enBypass) {
    return "<row cobid=\"" + cobid + "\" id_dev_orig=\"1\" en_bypass=\"" + enBypass +
           "\" posind=\"0\" n_tpdo=\"0\"/>";
}

std::string Stored(const std::string& index, const std::string& nrpdo) {
    return "<row index=\"" + index + "\" subindex=\"0\" nrpdo=\"" + nrpdo + "\" poscomp=\"52\"/>";
}

// Two PDOs "From Can1 to Can0" (side Can0) and one "From Can0 to Can1" (side Can1), an entry stored
// for each.
struct Project : test::EditorFixture<PdoForm> {
    const std::string pdos =
        "<rpdodef>" + Pdo("0x201", "2") + Pdo("0x181", "0") + Pdo("0x182", "0") + "</rpdodef>";
    const std::string stored =
        "<sdopdo>" + Stored("0x2000", "1") + Stored("0x2001", "2") + Stored("0x3000", "129") + "</sdopdo>";

    Project() {
        WriteText(file(), pdos);
        WriteText(File("sdopdo.xml"), stored);
        WriteText(File("sdo.xml"), "<sdo/>");
        form.Load();
    }
    // The index of each entry the stored-PDO editor shows under each PDO, by cobid.
    std::map<std::string, std::vector<std::string>> Attached() {
        StoredPdoForm storedForm(workspace, prompter, chooser);
        storedForm.Load();
        std::map<std::string, std::vector<std::string>> attached;
        for (std::size_t side = 0; side < 2; ++side)
            for (const TClPdo& pdo : storedForm.pdos(side))
                for (const TClSdo& sdo : pdo.sdos)
                    attached[pdo.cobid].push_back(sdo.index);
        return attached;
    }
    // Empties the grid row of the PDO with that cobid.
    void Remove(std::size_t direction, const std::string& cobid) {
        for (std::size_t r = 0; r < form.table(direction).RowCount(); ++r)
            if (form.table(direction).Cell(r, 1) == cobid)
                for (std::size_t c = 1; c < form.table(direction).ColumnCount(); ++c)
                    form.table(direction).SetCell(r, c, "");
    }
};

const std::map<std::string, std::vector<std::string>> kAsWritten = {
    {"0x181", {"0x2000"}}, {"0x182", {"0x2001"}}, {"0x201", {"0x3000"}}};

TEST(PdoRenumber, AddingAPdoWithALowerCobidKeepsEveryStoredEntryWithItsPdo) {
    Project p;
    ASSERT_EQ(p.Attached(), kAsWritten);
    // "PDO From Can1 to Can0" is grid sgb, direction 1.
    ASSERT_TRUE(p.form.table(1).SetCell(2, 1, "0x180"));
    ASSERT_TRUE(p.form.Ok());
    EXPECT_TRUE(p.prompter.confirmations.empty());
    EXPECT_EQ(ReadText(p.File("sdopdo.xml")), "<sdopdo>" + Stored("0x2000", "2") + Stored("0x2001", "3") +
                                                  Stored("0x3000", "129") + "</sdopdo>");
    EXPECT_EQ(p.Attached(), kAsWritten);
}

TEST(PdoRenumber, ASaveThatMovesNoPdoLeavesTheStoredTableAlone) {
    Project p;
    // Written in cobid order, the PDOs keep their numbers; the stored file is not even rewritten.
    const auto written = std::filesystem::last_write_time(p.File("sdopdo.xml"));
    ASSERT_TRUE(p.form.table(0).SetCell(0, 2, "changed"));
    ASSERT_TRUE(p.form.Ok());
    EXPECT_EQ(ReadText(p.File("sdopdo.xml")), p.stored);
    EXPECT_EQ(std::filesystem::last_write_time(p.File("sdopdo.xml")), written);
}

TEST(PdoRenumber, TheEntriesOfARemovedPdoAreNamedBeforeAnythingIsWritten) {
    {
        Project p;
        p.Remove(1, "0x181");
        p.prompter.answers = {false};
        EXPECT_FALSE(p.form.Ok());
        ASSERT_EQ(p.prompter.confirmations.size(), 1u);
        EXPECT_NE(
            p.prompter.confirmations[0].find("row 1 (index 0x2000, subindex 0, PDO 0x181 on page \"Can0\")"),
            std::string::npos)
            << p.prompter.confirmations[0];
        EXPECT_EQ(ReadText(p.file()), p.pdos) << "No writes nothing";
        EXPECT_EQ(ReadText(p.File("sdopdo.xml")), p.stored);
    }
    {
        Project p;
        p.Remove(1, "0x181");
        EXPECT_TRUE(p.form.Ok()); // Yes
        EXPECT_EQ(ReadText(p.File("sdopdo.xml")),
                  "<sdopdo>" + Stored("0x2001", "1") + Stored("0x3000", "129") + "</sdopdo>");
        EXPECT_EQ(p.Attached(), (std::map<std::string, std::vector<std::string>>{{"0x182", {"0x2001"}},
                                                                                 {"0x201", {"0x3000"}}}));
    }
}

// Two PDOs of one direction under one cobid, told apart by id_dev_orig, each with its stored entry.
struct TwinPdos : test::EditorFixture<PdoForm> {
    static std::string Twin(const std::string& cobid, const std::string& device) {
        return "<row cobid=\"" + cobid + "\" id_dev_orig=\"" + device +
               "\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/>";
    }
    TwinPdos() {
        WriteText(file(), "<rpdodef>" + Twin("0x181", "1") + Twin("0x181", "2") + "</rpdodef>");
        WriteText(File("sdopdo.xml"),
                  "<sdopdo>" + Stored("0x2000", "1") + Stored("0x2001", "2") + "</sdopdo>");
        WriteText(File("sdo.xml"), "<sdo/>");
        form.Load();
    }
    // The id_dev_orig of the PDO each stored entry names, by the entry's index, as the files stand.
    std::map<std::string, std::string> DeviceOfEntry() const {
        const auto pdos = canopen::ReadPdoFile(file());
        const auto stored = canopen::ReadStoredPdoFile(File("sdopdo.xml"));
        std::map<std::string, std::string> device;
        for (const canopen::StoredEntry& e : stored.rows) {
            int n = 0;
            for (const canopen::PdoEntry& pdo : pdos.rows)
                if (canopen::StoredSide(pdo.direction) == e.side && ++n == e.pdo)
                    device[e.index] = pdo.fields[canopen::PdoEntry::IdDevOrig];
        }
        return device;
    }
};

const std::map<std::string, std::string> kTwinsAsWritten = {{"0x2000", "1"}, {"0x2001", "2"}};

TEST(PdoRenumber, PdosOfOneCobidKeepTheirStoredEntriesThroughEverySave) {
    TwinPdos p;
    ASSERT_EQ(p.DeviceOfEntry(), kTwinsAsWritten);
    // Each save writes the two in the other order; each entry goes with its PDO, save after save.
    for (int save = 1; save <= 3; ++save) {
        SCOPED_TRACE(save);
        ASSERT_TRUE(p.form.Ok());
        EXPECT_EQ(p.DeviceOfEntry(), kTwinsAsWritten);
        p.form.Load();
    }
    EXPECT_TRUE(p.prompter.confirmations.empty());
}

TEST(PdoRenumber, ImportingTheTablesOwnExportKeepsEveryStoredEntryWithItsPdo) {
    TwinPdos p;
    p.form.Export();
    const std::filesystem::path csv = canopen::ExportFile(p.dir.path(), PdoForm::kTableName);
    const canopen::ImportReport report =
        canopen::WorksheetImport(csv, PdoForm::kTableName, p.form, {.savedAtOnce = true});
    ASSERT_TRUE(report.Complete());
    ASSERT_TRUE(p.form.Save());
    EXPECT_EQ(p.DeviceOfEntry(), kTwinsAsWritten);
    EXPECT_TRUE(p.prompter.confirmations.empty());
}

TEST(PdoRenumber, ACobidCorrectedInPlaceKeepsItsStoredEntries) {
    {
        // In the grid: 0x181 retyped as 0x185 in its row, which now sorts after 0x182.
        Project p;
        ASSERT_TRUE(p.form.table(1).SetCell(0, 1, "0x185"));
        ASSERT_TRUE(p.form.Ok());
        EXPECT_TRUE(p.prompter.confirmations.empty());
        EXPECT_EQ(p.Attached(), (std::map<std::string, std::vector<std::string>>{
                                    {"0x185", {"0x2000"}}, {"0x182", {"0x2001"}}, {"0x201", {"0x3000"}}}));
    }
    {
        // In a sheet: the same record position of the export, its cobid changed.
        Project p;
        p.form.Export();
        const std::filesystem::path csv = canopen::ExportFile(p.dir.path(), PdoForm::kTableName);
        std::string text = ReadText(csv);
        text.replace(text.find("0x181"), 5, "0x185");
        WriteText(csv, text);
        ASSERT_TRUE(
            canopen::WorksheetImport(csv, PdoForm::kTableName, p.form, {.savedAtOnce = true}).Complete());
        ASSERT_TRUE(p.form.Save());
        EXPECT_TRUE(p.prompter.confirmations.empty());
        EXPECT_EQ(p.Attached(), (std::map<std::string, std::vector<std::string>>{
                                    {"0x185", {"0x2000"}}, {"0x182", {"0x2001"}}, {"0x201", {"0x3000"}}}));
    }
}

TEST(PdoRenumber, AFileChangedSinceTheLoadIsMatchedByCobid) {
    // Another program put 0x180 before the PDOs; the rows shown are no longer the file's places.
    Project p;
    WriteText(p.file(), "<rpdodef>" + Pdo("0x201", "2") + Pdo("0x180", "0") + Pdo("0x181", "0") +
                            Pdo("0x182", "0") + "</rpdodef>");
    WriteText(p.File("sdopdo.xml"), "<sdopdo>" + Stored("0x2000", "2") + Stored("0x2001", "3") +
                                        Stored("0x3000", "129") + "</sdopdo>");
    ASSERT_TRUE(p.form.Ok()); // Yes to the change
    EXPECT_EQ(p.Attached(), kAsWritten);
}

TEST(PdoRenumber, AStoredTableThatCannotBeReadWholeIsLeftAsItIsAndTheUserDecides) {
    Project p;
    const std::string damaged =
        "<sdopdo>" + Stored("0x2000", "1") + "<!-- by hand -->" + Stored("0x2001", "2") + "</sdopdo>";
    WriteText(p.File("sdopdo.xml"), damaged);
    ASSERT_TRUE(p.form.table(1).SetCell(2, 1, "0x180"));
    p.prompter.answers = {false};
    EXPECT_FALSE(p.form.Ok());
    ASSERT_EQ(p.prompter.confirmations.size(), 1u);
    EXPECT_NE(p.prompter.confirmations[0].find("could not be read whole (row 2 is the first row not read)"),
              std::string::npos)
        << p.prompter.confirmations[0];
    EXPECT_EQ(ReadText(p.file()), p.pdos);
    EXPECT_TRUE(p.form.Ok()); // Yes
    EXPECT_NE(ReadText(p.file()), p.pdos);
    EXPECT_EQ(ReadText(p.File("sdopdo.xml")), damaged);
}

} // namespace
} // namespace zantor
