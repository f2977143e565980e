// The codecs of the CANopen table files: their bit layouts, and how sdopdo.xml follows rpdodef.xml.

#include "canopen/EmcyFile.h"
#include "canopen/PdoFile.h"
#include "canopen/SdoFile.h"
#include "canopen/StoredPdoFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zantor::canopen {
namespace {

TEST(CanopenFiles, DirectionBitsEncodeAndDecode) {
    // conf: bit 0 the direction, bit 4 RW; en_bypass: bit 1 set for "From Can0 to Can1", bit 0 the flag.
    struct Case {
        std::size_t direction;
        bool flag;
        std::int32_t conf;
        std::int32_t enBypass;
    } const cases[] = {{0, false, 0, 2}, {0, true, 16, 3}, {1, false, 1, 0}, {1, true, 17, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.direction) + (c.flag ? " set" : " clear"));
        EXPECT_EQ(kConf.Encode(c.direction, c.flag), c.conf);
        EXPECT_EQ(kConf.Direction(c.conf), c.direction);
        EXPECT_EQ(kConf.Flag(c.conf), c.flag);
        EXPECT_EQ(kEnBypass.Encode(c.direction, c.flag), c.enBypass);
        EXPECT_EQ(kEnBypass.Direction(c.enBypass), c.direction);
        EXPECT_EQ(kEnBypass.Flag(c.enBypass), c.flag);
    }
    // Other bits are read past.
    EXPECT_EQ(kConf.Direction(2), 0u);
    EXPECT_EQ(kEnBypass.Direction(6), 0u);
    EXPECT_FALSE(kEnBypass.Flag(6));
}

TEST(CanopenFiles, NrpdoHoldsTheSideAboveTheNumberAndPoscompTheBytes) {
    EXPECT_EQ(Nrpdo(0, 2), 2);
    EXPECT_EQ(Nrpdo(1, 2), 130);
    EXPECT_EQ(NrpdoSide(130), 1u);
    EXPECT_EQ(NrpdoNumber(130), 2);
    EXPECT_EQ(NrpdoNumber(128), 0);
    // The PDO side that stores a direction's PDOs is the port they arrive on.
    EXPECT_EQ(StoredSide(0), 1u);
    EXPECT_EQ(StoredSide(1), 0u);

    EXPECT_EQ(PackPdoBytes({3, 4}), 52);
    EXPECT_EQ(UnpackPdoBytes(52), (PdoBytes{3, 4}));
    EXPECT_TRUE(ShowablePdoBytes(136));
    for (std::int32_t v : {-1, 9, 144, 256})
        EXPECT_FALSE(ShowablePdoBytes(v)) << v;
}

TEST(CanopenFiles, AReadThatStopsSaysWhereAndKeepsTheRowsBefore) {
    test::TempDir dir;
    const auto file = dir / "rpdodef.xml";
    test::WriteText(
        file, "<rpdodef><row cobid=\"1\" id_dev_orig=\"a\" en_bypass=\"2\" posind=\"p\" n_tpdo=\"n\"/>"
              "<row cobid=\"2\" id_dev_orig=\"b\" en_bypass=\"two\" posind=\"p\" n_tpdo=\"n\"/>"
              "<row cobid=\"3\" id_dev_orig=\"c\" en_bypass=\"0\" posind=\"p\" n_tpdo=\"n\"/></rpdodef>");
    const TableRows<PdoEntry> read = ReadPdoFile(file);
    ASSERT_EQ(read.rows.size(), 1u);
    EXPECT_EQ(read.rows[0], (PdoEntry{0, false, {"1", "a", "p", "n"}}));
    EXPECT_TRUE(read.read.Failed());
    EXPECT_EQ(read.read.FirstUnread(), 2u);
    EXPECT_NE(read.read.result.detail.find("Row 2 of rpdodef"), std::string::npos) << read.read.result.detail;

    // A file that does not parse has no row read; a missing one counts as read whole.
    test::WriteText(file, "<rpdodef><row");
    EXPECT_EQ(ReadPdoFile(file).read.FirstUnread(), 1u);
    EXPECT_TRUE(ReadPdoFile(dir / "missing.xml").read.Whole());
}

TEST(CanopenFiles, StoredEntriesFollowTheirPdoWhenTheTableIsRenumbered) {
    // Side 0 holds the PDOs "From Can1 to Can0", side 1 the others.
    const PdoSides before = {{{"0x181", "0x182", "0x183"}, {"0x201"}}};
    auto entry = [](std::size_t side, int pdo) { return StoredEntry{side, pdo, "0x2000", "1", "0"}; };
    const std::vector<StoredEntry> entries = {entry(0, 1), entry(0, 2), entry(0, 3), entry(1, 1),
                                              entry(0, 9)};
    struct Case {
        const char* name;
        PdoSides after;
        std::vector<int> numbers; // of the entries kept, in their order
        std::vector<std::size_t> lost;
        bool changed;
    } const cases[] = {
        {"nothing moved", before, {1, 2, 3, 1}, {4}, true},
        {"a lower cobid added", {{{"0x180", "0x181", "0x182", "0x183"}, {"0x201"}}}, {2, 3, 4, 1}, {4}, true},
        {"a PDO removed", {{{"0x181", "0x183"}, {"0x201"}}}, {1, 2, 1}, {1, 4}, true},
        {"a cobid retyped as the same number",
         {{{"385", "0x182", "0x183"}, {"0x201"}}},
         {1, 2, 3, 1},
         {4},
         true},
        {"a PDO moved to the other side",
         {{{"0x181", "0x183"}, {"0x182", "0x201"}}},
         {1, 2, 2},
         {1, 4},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Renumbered r = RenumberStoredEntries(before, c.after, entries);
        std::vector<int> numbers;
        for (const StoredEntry& e : r.entries)
            numbers.push_back(e.pdo);
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(r.lost, c.lost);
        EXPECT_EQ(r.changed, c.changed);
    }
    // Without an entry naming no PDO, an unchanged table changes nothing.
    EXPECT_FALSE(RenumberStoredEntries(before, before, {entries.begin(), entries.begin() + 4}).changed);
    // Equal cobids keep their order: the second stays the second.
    const PdoSides twice = {{{"0x181", "0x181"}, {}}};
    const PdoSides moved = {{{"0x180", "0x181", "0x181"}, {}}};
    const Renumbered r = RenumberStoredEntries(twice, moved, {entry(0, 2)});
    ASSERT_EQ(r.entries.size(), 1u);
    EXPECT_EQ(r.entries[0].pdo, 3);
}

} // namespace
} // namespace zantor::canopen
