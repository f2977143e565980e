#pragma once

#include "image/DeviceImage.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace zantor {

// A device image read back from a file: bank1.bin, or banks 1 and 2 of a firmware file.
struct ImageFile {
    bool firmware = false;
    BankImage bank1{};
    std::optional<BankImage> bank2; // firmware files only
};

// Reads a bank image (16384 bytes) or an S-record firmware file, told apart by their content: a
// firmware file is text. Throws AppError when the file cannot be read, is neither, holds a broken
// data record, or does not write the ranges of banks 1 and 2 whole (a firmware the patcher has not
// patched, or one patched from a broken template).
ImageFile ReadImageFile(const std::filesystem::path& file);

// The four settings bytes of bank 1, as stored.
struct SettingsBytes {
    std::uint8_t baudCode = 0;
    std::uint8_t networkType = 0;
    std::uint8_t positive = 0;
    std::uint8_t dip = 0;
};

// "6 (250 kbit/s)"; a code no baud rate has says so.
std::string DescribeBaudCode(std::uint8_t code);
// "0 (CAN 2.0A)", "1 (CAN 2.0B)"; any other byte says it is neither.
std::string DescribeNetworkType(std::uint8_t type);
// An identifier in the digits of its network: 0x181 under CAN 2.0A, 0x00000181 under CAN 2.0B.
std::string HexCobId(std::uint32_t id, NetworkType type);
// "0x" and the value in at least that many upper-case digits: an offset, a byte, a word.
std::string HexText(std::uint32_t value, int digits);

struct TableEntry {
    std::uint32_t original = 0;
    std::uint32_t replacement = 0;
    bool operator==(const TableEntry&) const = default;
};

// What bank 1 holds, read after the layout the builder writes.
struct BankContents {
    bool blank = false; // 0xFF throughout, as in a template no image was patched into
    SettingsBytes settings;
    std::optional<NetworkType> type;      // nothing when the network-type byte is neither 0 nor 1
    std::vector<TableEntry> entries;      // CAN 2.0A: listed identifiers, ascending; 2.0B: the list as stored
    std::uint16_t count = 0;              // CAN 2.0B: the count word as stored
    std::vector<std::uint32_t> mapOnly;   // CAN 2.0A: marked in the identifier map but not listed
    std::vector<std::uint32_t> tableOnly; // CAN 2.0A: listed but not marked in the identifier map
    std::vector<std::string> faults;      // what no build writes, one sentence each
};

BankContents ReadBank1(const BankImage& bank1);

// Bank 2 against what a build leaves there.
struct Bank2Contents {
    enum class Kind {
        Blank,           // 0xFF throughout: any image but the one below
        UnmarkedMapHalf, // the other device's identifier-map half with nothing marked: a Device 0
                         // image under CAN 2.0A with the positive implementation
        Other,           // neither
    };
    Kind kind = Kind::Blank;
    std::size_t otherBytes = 0; // Other: bytes unlike the nearer of the two
    std::size_t firstOther = 0; // Other: offset of the first of them
};

// Judged with the network type and positive byte of the image's bank 1.
Bank2Contents ReadBank2(const BankImage& bank2, const BankContents& bank1);

// One way a found image is not the built one.
struct ImageDifference {
    std::string what; // "baud code", "table entry 0x181", "bank 2, offset 0x2328", ...
    std::string expected;
    std::string found;
};

// Compares the banks found (bank 2 only when the file held it) with the built ones: the settings,
// then the table entry by entry and the identifier map by identifier when both images are of the
// same network, then any other byte that differs. Empty only when the compared banks are equal
// byte for byte.
std::vector<ImageDifference> CompareImage(const BankSet& expected, const ImageFile& found);

} // namespace zantor
