/*
 * Checks the image inspection functions against banks built from fixture projects. CompareImage
 * must name every byte changed in a built image by what that byte means, and ReadBank1 and
 * ReadBank2 must separate what a build writes from what it never would. Each test builds the
 * expected banks with BuildDeviceImage, then alters a copy one byte at a time or through a change
 * function. It compares the reported texts, faults or kinds with those expected. Cases run in
 * loops under SCOPED_TRACE, so a failure names its project and offset.
 */
#include "image/ImageInspect.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zantor;

const std::filesystem::path kImages = std::filesystem::path(ZANTOR_FIXTURES) / "image";

// Builds the banks of one fixture project, found under kImages/<project>, for the given device
// number.
BankSet Build(const std::string& project, int device) {
    BankSet set;
    BuildDeviceImage(set, kImages / project / "pargen.xml", kImages / project / "CanCanCobID.xml",
                     Device::Of(device));
    return set;
}

// Wraps a built set as a firmware image holding both banks, so comparing it with the same set
// starts with no differences.
ImageFile AsFirmware(const BankSet& set) {
    return ImageFile{true, set.banks[0], set.banks[1]};
}

// Keeps only the text of each difference, in the order CompareImage reports them, so the tests can
// match their beginnings.
std::vector<std::string> Whats(const std::vector<ImageDifference>& differences) {
    std::vector<std::string> whats;
    for (const ImageDifference& d : differences)
        whats.push_back(d.what);
    return whats;
}

// Whatever byte of the compared banks differs, verify must not say the image matches; and it says
// where in the image's own terms.
TEST(CompareImage, EveryChangedByteIsADifference) {
    struct Case {
        const char* project;
        int bank;
        std::size_t offset;
        std::vector<std::string> whats; // how each difference starts
        // XORed into the chosen byte. 0x5A flips several bits at once, while the identifier-map
        // case flips the single bit 1 << (0x181 % 8) = 0x02 of byte kIdMapOffset + 0x30.
        std::uint8_t mask = 0x5A;
    } const cases[] = {
        {"can20a_positive0", 1, 0x3EE4, {"baud code"}},
        {"can20a_positive0", 1, 0x3EE5, {"network type"}},
        {"can20a_positive0", 1, 0x3EE6, {"positive byte", "identifier map"}},
        {"can20a_positive0", 1, 0x3EE7, {"dip-switch byte"}},
        {"can20a_positive0", 1, 4 * 0x181 + 2, {"table entry 0x181"}},
        {"can20a_positive0", 1, 4 * 0x100, {"table entry 0x100"}},
        {"can20a_positive0", 1, kIdMapOffset + 0x181 / 8, {"identifier map 0x181"}, 1u << (0x181 % 8)},
        {"can20a_positive0", 1, 0x2000, {"bank 1, offset 0x2000"}},
        {"can20a_positive0", 1, kPairCountOffset, {"bank 1, offset 0x3F48"}},
        {"can20a_positive0", 1, 0x3FFF, {"bank 1, offset 0x3FFF"}},
        {"can20a_positive1", 2, kIdMapOffset + 5, {"bank 2, offset 0x232D"}},
        {"can20a_positive1", 2, 0, {"bank 2, offset 0x0000"}},
        {"can20b", 1, 4, {"table entry 0x00000000"}},
        {"can20b", 1, 8 * 6 + 4, {"table entry 0x1FFFFFFF"}},
        {"can20b", 1, kPairCountOffset, {"pair count", "table entry 0xFFFFFFFF"}},
        {"can20b", 1, 8 * 7, {"bank 1, offset 0x0038"}},
        {"can20b", 1, kIdMapOffset, {"bank 1, offset 0x2328"}},
        {"can20b", 1, 0x3EE5, {"network type"}},
    };
    // Expected texts are matched as prefixes because a difference may go on with detail. A byte
    // with no meaning is named by bank and offset, which shows that kPairCountOffset in a can20a
    // image is 0x3F48. A changed pair count in can20b gives two differences: the count and a table
    // entry 0xFFFFFFFF.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.project << " bank " << c.bank << " offset " << c.offset);
        const BankSet expected = Build(c.project, 0);
        ImageFile found = AsFirmware(expected);
        // The untouched copy must compare equal first; then one byte is XORed with the mask in
        // bank 1 or in the optional bank 2.
        EXPECT_TRUE(CompareImage(expected, found).empty());
        (c.bank == 1 ? found.bank1 : *found.bank2)[c.offset] ^= c.mask;
        const std::vector<std::string> whats = Whats(CompareImage(expected, found));
        ASSERT_EQ(whats.size(), c.whats.size()) << testing::PrintToString(whats);
        for (std::size_t i = 0; i < whats.size(); ++i)
            EXPECT_EQ(whats[i].substr(0, c.whats[i].size()), c.whats[i]);
    }
}

// A change that keeps the image's meaning apart from one point gives exactly one difference.
// Setting the positive byte and inverting the map's first half shows only as the positive byte.
// Dropping 0x3F from both table and map shows only as its table entry.
TEST(CompareImage, ReadsByMeaning) {
    struct Case {
        const char* name;
        const char* project;
        std::function<void(BankImage&)> change;
        std::vector<std::string> whats;
    } const cases[] = {
        {"the other polarity, its map inverted to match",
         "can20a_positive0",
         [](BankImage& b) {
             b[kPortSettingsOffset + 2] = 1;
             // Every byte of the map's first half is inverted, so the map still agrees with the
             // flipped positive byte.
             for (std::size_t i = 0; i < kIdMapHalf; ++i)
                 b[kIdMapOffset + i] ^= 0xFF;
         },
         {"positive byte"}},
        {"an identifier dropped from table and map alike",
         "can20a_positive1",
         [](BankImage& b) {
             // In can20a each identifier has a 4-byte entry at 4 * id, and 0xFF in all four bytes
             // leaves the place empty. The map bit of 0x3F (bit 0x3F % 8 = 7 of byte 0x3F / 8 = 7)
             // is cleared to match.
             b[4 * 0x3F] = b[4 * 0x3F + 1] = b[4 * 0x3F + 2] = b[4 * 0x3F + 3] = 0xFF;
             b[kIdMapOffset + 0x3F / 8] &= ~(1u << (0x3F % 8));
         },
         {"table entry 0x03F"}},
        {"an identifier unmarked in the map only",
         "can20a_positive1",
         [](BankImage& b) { b[kIdMapOffset + 0x3F / 8] &= ~(1u << (0x3F % 8)); },
         {"identifier map 0x03F"}},
        {"two pairs swapped",
         "can20b",
         [](BankImage& b) { std::swap_ranges(b.begin(), b.begin() + 8, b.begin() + 8); },
         {"pair order"}},
        {"the pairs of one original swapped",
         "can20b",
         [](BankImage& b) { std::swap_ranges(b.begin() + 8 * 2, b.begin() + 8 * 3, b.begin() + 8 * 3); },
         {"table entry 0x00000200"}},
    };
    // Swapping pairs 0 and 1 of can20b, 8 bytes each, breaks only the ascending order. Swapping
    // pairs 2 and 3, which share one original, shows as that original's table entry 0x00000200.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const BankSet expected = Build(c.project, 0);
        // Firmware is false and bank 2 is absent, so only bank 1 takes part in the comparison.
        ImageFile found{false, expected.banks[0], {}};
        c.change(found.bank1);
        EXPECT_EQ(Whats(CompareImage(expected, found)), c.whats);
    }
}

// Each case lists the faults expected, the identifiers marked in the map with no table entry
// (mapOnly), and those with an entry but no mark (tableOnly). Both projects as built give none.
TEST(ReadBank1, TellsWhatNoBuildWrites) {
    struct Case {
        const char* name;
        const char* project;
        std::function<void(BankImage&)> change;
        std::vector<std::string> faults;
        std::vector<std::uint32_t> mapOnly, tableOnly;
    } const cases[] = {
        {"as built", "can20a_positive0", {}, {}, {}, {}},
        {"as built", "can20b", {}, {}, {}, {}},
        {"an entry holding another identifier",
         "can20a_positive0",
         [](BankImage& b) { b[4 * 0x0A0] = 0xA1; },
         {"The table place of identifier 0x0A0 holds 0x00A1 0x00A1, neither the identifier nor 0xFFFF."},
         {0x0A0},
         {}},
        {"a replacement beyond 11 bits",
         "can20a_positive0",
         [](BankImage& b) { b[4 * 0x0A0 + 3] = 0x08; },
         {"The replacement of 0x0A0 is 0x08A1, beyond 0x7FF."},
         {},
         {}},
        {"map and table apart",
         "can20a_positive1",
         [](BankImage& b) { b[kIdMapOffset] = 0x01 | 0x04; }, // 0x000 and 0x002 marked, 0x001 not
         {},
         {0x000, 0x002},
         {0x001}},
        {"a count above 2000",
         "can20b",
         [](BankImage& b) { b[kPairCountOffset] = 0xD1, b[kPairCountOffset + 1] = 0x07; },
         {"The pair count is 2001, more than the 2000 pairs bank 1 holds; the first 2000 are read.",
          "1993 of the pairs hold identifiers beyond 0x1FFFFFFF."},
         {},
         {}},
        {"pairs out of order",
         "can20b",
         [](BankImage& b) { std::swap_ranges(b.begin() + 8, b.begin() + 16, b.begin() + 16); },
         {"The pairs are not in ascending order of original: pair 2 (0x00000100) follows 0x00000200."},
         {},
         {}},
    };
    // The 0x0A0 entry as built holds 0x00A0 and then its replacement 0x00A1, each a little-endian
    // 16-bit value. Writing 0xA1 to the first byte makes it 0x00A1 0x00A1, and writing 0x08 to the
    // last makes the replacement 0x08A1. Count bytes 0xD1 0x07 read as 0x07D1 = 2001, and 1993 of
    // the 2000 pairs read hold identifiers beyond 0x1FFFFFFF.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.name << " " << c.project);
        BankImage bank1 = Build(c.project, 0).banks[0];
        // Cases with no change function read the bank exactly as built.
        if (c.change) c.change(bank1);
        const BankContents contents = ReadBank1(bank1);
        EXPECT_EQ(contents.faults, c.faults);
        EXPECT_EQ(contents.mapOnly, c.mapOnly);
        EXPECT_EQ(contents.tableOnly, c.tableOnly);
    }
}

// ReadBank2 classifies bank 2 using what bank 1 holds. Only can20a_positive1 built for device 0
// leaves an unmarked map half, and the other builds leave bank 2 blank.
TEST(ReadBank2, KnowsWhatEachBuildLeaves) {
    using Kind = Bank2Contents::Kind;
    struct Case {
        const char* project;
        int device;
        Kind kind;
    } const cases[] = {
        {"can20a_positive0", 0, Kind::Blank},
        {"can20a_positive1", 0, Kind::UnmarkedMapHalf},
        {"can20a_positive1", 1, Kind::Blank},
        {"can20b", 0, Kind::Blank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.project << " device " << c.device);
        BankSet set = Build(c.project, c.device);
        const BankContents bank1 = ReadBank1(set.banks[0]);
        EXPECT_EQ(ReadBank2(set.banks[1], bank1).kind, c.kind);
        // One byte that no build leaves turns any kind into Other, with the count of such bytes
        // and the offset of the first.
        set.banks[1][0x100] = 0x12;
        const Bank2Contents other = ReadBank2(set.banks[1], bank1);
        EXPECT_EQ(other.kind, Kind::Other);
        EXPECT_EQ(other.otherBytes, 1u);
        EXPECT_EQ(other.firstOther, 0x100u);
    }
}

} // namespace
