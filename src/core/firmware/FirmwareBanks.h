#pragma once

#include "firmware/SRecord.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

// One S1, S2 or S3 record of a firmware file.
struct DataRecord {
    std::size_t line = 0; // from 1
    std::uint32_t address = 0;
    std::string data;
};

// The data records of an S-record text, in file order; every other line is passed over, as the
// patcher does. Throws AppError naming the file and the line for a data record that is not
// hexadecimal, whose count does not match its length, or whose checksum is wrong: a flash writer
// would refuse that file.
std::vector<DataRecord> ReadDataRecords(std::string_view text, const std::filesystem::path& file);

// Addresses first to last, both included.
struct AddressSpan {
    std::uint32_t first = 0;
    std::uint32_t last = 0;
    bool operator==(const AddressSpan&) const = default;
};

// What a firmware file writes into one bank's address range.
struct BankContent {
    int bank = 0;
    std::string bytes;                  // the range's 16384 bytes; 0xFF where nothing is written
    std::vector<AddressSpan> holes;     // addresses of the range no record writes
    std::vector<std::size_t> crossing;  // lines of records that reach across an edge of the range
    std::vector<AddressSpan> conflicts; // addresses written more than once with different bytes
    bool Whole() const { return holes.empty() && crossing.empty() && conflicts.empty(); }
};

// The bytes of bank (1 to 5) as the records write them, with everything that keeps the range from
// holding one whole bank image.
BankContent TakeBank(const std::vector<DataRecord>& records, int bank);

// What keeps the range from holding a bank image, one sentence; empty when it is whole. Long lists
// of spans are cut short with how many more there are.
std::string DescribeBankProblems(const BankContent& content);

} // namespace zantor
