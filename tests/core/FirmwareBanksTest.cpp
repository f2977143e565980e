/*
 * Tests reading data records from S-record firmware text and checking that one bank's address
 * range is written whole. Record, BankBytes and PatchedLines build a firmware in the layout the
 * patcher writes, with banks 1 and 2 rendered by RenderBankRecords. Each case edits those lines,
 * reads them with ReadDataRecords and passes the records to TakeBank, then compares
 * DescribeBankProblems and Whole() with the expected text. Broken records must fail with the file
 * name and the line number.
 */
#include "firmware/FirmwareBanks.h"
#include "platform/AppError.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using namespace zantor;

// A record of any type with its count and checksum, without a line end.
std::string Record(const std::string& type, std::uint32_t address, int addressBytes,
                   const std::string& data) {
    std::string body;
    // Writes each byte as two upper-case hex digits.
    auto hex = [&](unsigned byte) {
        const char* digits = "0123456789ABCDEF";
        body += digits[(byte >> 4) & 0xF];
        body += digits[byte & 0xF];
    };
    // The count byte is the address bytes plus the data bytes plus one checksum byte: "code" at a
    // 2-byte address gives 7.
    hex(static_cast<unsigned>(addressBytes + data.size() + 1));
    for (int shift = 8 * (addressBytes - 1); shift >= 0; shift -= 8)
        hex((address >> shift) & 0xFF);
    for (char c : data)
        hex(static_cast<unsigned char>(c));
    // The checksum is computed over the record with 00 in its place, then put after the same type
    // and body.
    const std::string record = type + body + "00";
    return type + body + SRecordChecksum(record);
}

std::string BankBytes(int seed) {
    // Byte i is (7i + seed) mod 256, so banks 1 and 2 differ and any misplaced byte shows.
    std::string bytes(kBankRangeSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>((i * 7 + seed) & 0xFF);
    return bytes;
}

// A firmware as the patcher writes it: a header, code below the banks, banks 1 and 2, the end.
std::vector<std::string> PatchedLines() {
    // The 16 bytes at 0x387FF0 end at 0x387FFF, right below bank 1 at 0x388000, so they touch no
    // bank until a case lengthens them.
    std::vector<std::string> lines = {"S0030000FC", Record("S1", 0x8000, 2, "code"),
                                      Record("S2", 0x387FF0, 3, std::string(16, '\x11'))};
    for (int bank : {1, 2}) {
        const std::string records = RenderBankRecords(BankBytes(bank), BankRangeOf(bank).first);
        // Splits the rendered records at their CRLF ends into bare lines, so cases can find, erase
        // or replace single records.
        for (std::size_t start = 0; start < records.size();) {
            const std::size_t end = records.find("\r\n", start);
            lines.push_back(records.substr(start, end - start));
            start = end + 2;
        }
    }
    lines.push_back("S9030000FC");
    return lines;
}

std::string Text(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Finds a data record by its start address and returns lines.size() when none starts there.
std::size_t LineOf(const std::vector<std::string>& lines, std::uint32_t address) {
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (DataRecordAddress(lines[i]) == address) return i;
    return lines.size();
}

TEST(FirmwareBanks, FindsWhatKeepsARangeFromHoldingABank) {
    struct Case {
        const char* name;
        std::function<void(std::vector<std::string>&)> edit;
        int bank;
        std::string problems; // empty: the range is whole
    } const cases[] = {
        {"as patched", {}, 1, ""},
        {"as patched, bank 2", {}, 2, ""},
        {"a record missing", [](auto& lines) { lines.erase(lines.begin() + LineOf(lines, 0x388040)); }, 1,
         "Bank 1 (0x388000 to 0x38BFFF): nothing is written at 0x388040 to 0x38805F."},
        {"the first and last records missing",
         [](auto& lines) {
             lines.erase(lines.begin() + LineOf(lines, 0x39BFE0));
             lines.erase(lines.begin() + LineOf(lines, 0x398000));
         },
         2,
         "Bank 2 (0x398000 to 0x39BFFF): nothing is written at 0x398000 to 0x39801F, 0x39BFE0 to 0x39BFFF."},
        {"no record in the range", [](auto& lines) { lines.resize(3); }, 1,
         "Bank 1 (0x388000 to 0x38BFFF): no record writes into it."},
        {"a record reaching into the range, with other bytes",
         [](auto& lines) { lines[2] = Record("S2", 0x387FF0, 3, std::string(32, '\x11')); }, 1,
         "Bank 1 (0x388000 to 0x38BFFF): the record on line 3 reaches across its edge; 0x388000 to 0x38800F "
         "written twice with different bytes."},
        {"a record reaching out of the range, and a hole",
         [](auto& lines) {
             lines[LineOf(lines, 0x39BFE0)] =
                 Record("S2", 0x39BFF0, 3, BankBytes(2).substr(0x3FF0, 16) + "xx");
         },
         2,
         "Bank 2 (0x398000 to 0x39BFFF): nothing is written at 0x39BFE0 to 0x39BFEF; the record on line 1027 "
         "reaches across its edge."},
        {"the same bytes written twice",
         [](auto& lines) { lines.insert(lines.end() - 1, lines[LineOf(lines, 0x388020)]); }, 1, ""},
        {"S3 records in other sizes",
         [](auto& lines) {
             // The first two records, 0x388000 to 0x38803F, are replaced by S3 records of 40 and
             // 24 bytes added at the end, so neither record size nor record order matters.
             const std::size_t first = LineOf(lines, 0x388000);
             lines.erase(lines.begin() + first, lines.begin() + first + 2);
             const std::string bytes = BankBytes(1);
             lines.push_back(Record("S3", 0x388000, 4, bytes.substr(0, 40)));
             lines.push_back(Record("S3", 0x388028, 4, bytes.substr(40, 24)));
         },
         1, ""},
    };
    // Bank 1 spans 0x388000 to 0x38BFFF in records of 32 bytes, so erasing the record at 0x388040
    // leaves 0x388040 to 0x38805F unwritten.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> lines = PatchedLines();
        if (c.edit) c.edit(lines);
        // "F.sx" only names the file in messages.
        const BankContent content = TakeBank(ReadDataRecords(Text(lines), "F.sx"), c.bank);
        EXPECT_EQ(DescribeBankProblems(content), c.problems);
        EXPECT_EQ(content.Whole(), c.problems.empty());
        if (content.Whole()) {
            // A whole bank yields exactly the bytes that were rendered into it.
            EXPECT_TRUE(content.bytes == BankBytes(c.bank));
        }
    }
}

TEST(FirmwareBanks, RefusesABrokenDataRecordByItsLine) {
    const std::string good = Record("S2", 0x388000, 3, "abcd");
    struct Case {
        std::string line;
        std::string reason;
    } const cases[] = {
        {good.substr(0, 10) + "7" + good.substr(11), "its checksum is wrong"},
        {good.substr(0, 10) + "G" + good.substr(11), "it is not hexadecimal"},
        {good + "0", "it is not hexadecimal"},
        {"S2" + std::string("05") + good.substr(4), "its byte count does not match its length"},
        {"S1", "its byte count does not match its length"},
    };
    // Index 10 is the first data digit after the type, the count and three address bytes; changing
    // it breaks the checksum, while G or one trailing digit is not hexadecimal.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            ReadDataRecords("S0030000FC\n\n" + c.line + "\r\nS9030000FC\n", "F.sx");
            ADD_FAILURE() << "accepted";
        } catch (const AppError& e) {
            EXPECT_EQ(std::string(e.what()),
                      "The firmware file \"F.sx\" has a broken record on line 3: " + c.reason + ".");
        }
    }
    // Other lines are passed over, as the patcher passes them; lower-case digits read.
    std::string lower = good;
    for (char& ch : lower)
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    // The digits are lower-cased and the type letter is kept upper-case.
    lower[0] = 'S';
    const std::vector<DataRecord> records =
        ReadDataRecords("S0 not hex\nS5030003F9\nS8 anything\nxyz\n" + lower, "F.sx");
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].line, 5u);
    EXPECT_EQ(records[0].address, 0x388000u);
    EXPECT_EQ(records[0].data, "abcd");
}

} // namespace
