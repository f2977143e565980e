#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zantor {

// Every bank occupies 16384 bytes of the firmware's 24-bit address space, written as
// 512 S2 records of 32 data bytes.
inline constexpr std::uint32_t kBankRangeSize = 16384;
inline constexpr std::uint32_t kRecordDataSize = 32;
inline constexpr int kBankRecordCount = kBankRangeSize / kRecordDataSize;
inline constexpr int kFirmwareBankCount = 5;

struct BankRange {
    std::uint32_t first;
    std::uint32_t last;
    bool Contains(std::uint32_t address) const { return first <= address && address <= last; }
};

// Where bank 1 to 5 lies in the firmware.
BankRange BankRangeOf(int bank);

// The two upper-case checksum digits of a record whose last two characters are its checksum
// field: the one's complement of the low byte of the sum of the byte pairs from the count field
// up to the checksum. Throws AppError when a pair is not hexadecimal.
std::string SRecordChecksum(std::string_view record);

// The 512 S2 records of one bank image (16384 bytes), each ended by CR LF, the first at the
// range's first address.
std::string RenderBankRecords(std::string_view bankBytes, std::uint32_t firstAddress);

// What is wrong with an S-record line (S0 to S9, without its line end): "it is not hexadecimal", "its
// byte count does not match its length" or "its checksum is wrong"; empty when it is sound.
std::string_view RecordFault(std::string_view line);

// The highest data-record count a count record can state (S6, 24 bits).
inline constexpr std::size_t kMaxCountRecordValue = 0xFFFFFF;

// A count record stating the number of data records before it, without line end: S5 when the
// count fits in 16 bits, S6 otherwise. Throws std::out_of_range above kMaxCountRecordValue.
std::string RenderCountRecord(std::size_t count);

// Value of each character as a hexadecimal digit, -1 for any other character.
inline constexpr std::array<signed char, 256> kHexValues = [] {
    std::array<signed char, 256> values{};
    values.fill(-1);
    for (int c = '0'; c <= '9'; ++c)
        values[c] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'F'; ++c) {
        values[c] = static_cast<signed char>(c - 'A' + 10);
        values[c - 'A' + 'a'] = static_cast<signed char>(c - 'A' + 10);
    }
    return values;
}();

// The start address of an S1 (4 digits) or S2 (6 digits) record; nullopt when the record is too
// short or its address field is not hexadecimal. Inline: the template walk asks it of every line.
inline std::optional<std::uint32_t> DataRecordAddress(std::string_view line) {
    if (line.size() < 2 || line[0] != 'S' || (line[1] != '1' && line[1] != '2')) return std::nullopt;
    const bool s2 = line[1] == '2';
    if (line.size() < (s2 ? 10u : 8u)) return std::nullopt;
    int bad = 0; // a character that is no digit leaves its sign here
    const auto digit = [&](std::size_t i) {
        const int v = kHexValues[static_cast<unsigned char>(line[i])];
        bad |= v;
        return static_cast<std::uint32_t>(v & 0xF);
    };
    // Spelled out digit by digit: the walk reads one address per line of a firmware.
    std::uint32_t address = digit(4) << 12 | digit(5) << 8 | digit(6) << 4 | digit(7);
    if (s2) address = address << 8 | digit(8) << 4 | digit(9);
    if (bad < 0) return std::nullopt;
    return address;
}

} // namespace zantor
