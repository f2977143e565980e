/*
 * Builds and checks Motorola S-record text for a firmware made of five fixed-size banks. It gives
 * the address range of each bank, the checksum of a record, the fault in a read line, the 512 S2
 * records of one bank image and the closing S5 or S6 count record. Every writer computes the
 * checksum the same way: the one's complement of the low byte of the sum of the bytes from the
 * count field to the last address or data byte.
 */
#include "firmware/SRecord.h"

#include "platform/AppError.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace zantor {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

// Gives -1 for any character that is not a hexadecimal digit, upper or lower case, so callers test
// for a negative value.
int HexValue(char c) {
    return kHexValues[static_cast<unsigned char>(c)];
}

void AppendHexByte(std::string& out, unsigned value) {
    out.push_back(kHexDigits[(value >> 4) & 0xF]);
    out.push_back(kHexDigits[value & 0xF]);
}

} // namespace

BankRange BankRangeOf(int bank) {
    if (bank < 1 || bank > kFirmwareBankCount) throw std::out_of_range("bank number out of range");
    // Bank n starts at 0x388000 + (n - 1) * 0x10000.
    std::uint32_t first = 0x388000u + static_cast<std::uint32_t>(bank - 1) * 0x10000u;
    // The range is inclusive: bank 2 gives 0x398000 to 0x39BFFF.
    return {first, first + kBankRangeSize - 1};
}

std::string SRecordChecksum(std::string_view record) {
    if (record.size() < 6)
        throw AppError("The S-record \"" + std::string(record) + "\" is too short for a checksum");
    unsigned sum = 0;
    // The last two characters are the checksum field and are neither summed nor checked. For
    // "S1030000FC" the pairs 03, 00 and 00 sum to 3, and the result is "FC".
    std::size_t end = record.size() - 2;
    for (std::size_t i = 2; i < end; i += 2) {
        int high = HexValue(record[i]);
        // An odd number of characters before the checksum leaves a lone digit, which is reported
        // as not hexadecimal.
        int low = i + 1 < end ? HexValue(record[i + 1]) : -1;
        if (high < 0 || low < 0)
            throw AppError("The S-record \"" + std::string(record) + "\" is not hexadecimal");
        sum += static_cast<unsigned>(high * 16 + low);
    }
    std::string digits;
    AppendHexByte(digits, ~sum & 0xFFu);
    return digits;
}

std::string_view RecordFault(std::string_view line) {
    if (line.size() < 2 || line[0] != 'S' || line[1] < '0' || line[1] > '9' || line.size() % 2 != 0)
        return "it is not hexadecimal";
    unsigned sum = 0, count = 0, last = 0;
    // Counts the pairs after the type, the count byte and checksum included. "S1030000FC" has 4
    // with count 3, because the count covers address, data and checksum but not itself.
    const std::size_t pairs = line.size() / 2 - 1;
    for (std::size_t i = 2; i < line.size(); i += 2) {
        const int high = HexValue(line[i]), low = HexValue(line[i + 1]);
        if (high < 0 || low < 0) return "it is not hexadecimal";
        last = static_cast<unsigned>(high * 16 + low);
        if (i == 2) count = last;
        // Every pair but the last goes into the sum; the last pair is the stated checksum.
        if (i + 2 < line.size()) sum += last;
    }
    // The address width of each type; S4 has none defined, so only its count and checksum are read.
    static constexpr int kAddressBytes[10] = {2, 2, 3, 4, 0, 2, 3, 4, 3, 2};
    const int type = line[1] - '0';
    // A record needs at least its count byte, its address and its checksum. pairs is 0 for a bare
    // "S1".
    if (pairs == 0 || count + 1 != pairs || pairs < static_cast<std::size_t>(kAddressBytes[type]) + 2)
        return "its byte count does not match its length";
    if ((~sum & 0xFFu) != last) return "its checksum is wrong";
    return {};
}

std::string RenderBankRecords(std::string_view bankBytes, std::uint32_t firstAddress) {
    if (bankBytes.size() != kBankRangeSize) throw std::invalid_argument("a bank image is 16384 bytes");
    // "S224", 3 address bytes, 32 data bytes and the checksum as hex pairs, then CR LF.
    constexpr std::size_t kRecordLength = 4 + 2 * (3 + kRecordDataSize + 1) + 2;
    std::string out(static_cast<std::size_t>(kBankRecordCount) * kRecordLength, '\0');
    char* p = out.data();
    auto put = [&p](unsigned byte) {
        p[0] = kHexDigits[(byte >> 4) & 0xF];
        p[1] = kHexDigits[byte & 0xF];
        p += 2;
    };
    for (int k = 0; k < kBankRecordCount; ++k) {
        std::uint32_t address = firstAddress + static_cast<std::uint32_t>(k) * kRecordDataSize;
        // 0x24 is the count byte itself, covering 3 address bytes, 32 data bytes and the checksum.
        unsigned sum = 0x24;
        std::memcpy(p, "S224", 4);
        p += 4;
        // The address is written high byte first; the second record of a bank at 0x388000 states
        // 388020.
        for (int shift = 16; shift >= 0; shift -= 8) {
            unsigned byte = (address >> shift) & 0xFFu;
            sum += byte;
            put(byte);
        }
        for (std::uint32_t i = 0; i < kRecordDataSize; ++i) {
            unsigned byte = static_cast<unsigned char>(bankBytes[k * kRecordDataSize + i]);
            sum += byte;
            put(byte);
        }
        put(~sum & 0xFFu);
        p[0] = '\r';
        p[1] = '\n';
        p += 2;
    }
    return out;
}

std::string RenderCountRecord(std::size_t count) {
    if (count > kMaxCountRecordValue) throw std::out_of_range("record count beyond 24 bits");
    // An S5 count takes two bytes and an S6 count three. 512 gives "S5030200FA" and 70000 gives
    // "S60401117079".
    int width = count > 0xFFFF ? 3 : 2;
    std::string out = width == 3 ? "S6" : "S5";
    // The count byte is the address width plus one for the checksum byte.
    unsigned sum = static_cast<unsigned>(width + 1);
    AppendHexByte(out, sum);
    for (int shift = 8 * (width - 1); shift >= 0; shift -= 8) {
        unsigned byte = static_cast<unsigned>(count >> shift) & 0xFFu;
        sum += byte;
        AppendHexByte(out, byte);
    }
    AppendHexByte(out, ~sum & 0xFFu);
    return out;
}

} // namespace zantor
