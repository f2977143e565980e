/*
 * Parses S-record text into data records and builds from them the bytes of one bank's address
 * range, together with what is wrong with it. ReadDataRecords keeps only S1, S2 and S3 lines after
 * checking their hex digits, length and checksum. TakeBank lays those records over a bank filled
 * with 0xFF and notes unwritten spans, records crossing the bank's edges and addresses written
 * twice with different bytes. DescribeBankProblems turns that result into one message, empty when
 * nothing is wrong.
 */
#include "firmware/FirmwareBanks.h"

#include "platform/AppError.h"

#include <algorithm>
#include <cstdio>

namespace zantor {

namespace {

// Lists of spans or line numbers in messages stop after this many and then say how many more there
// are.
constexpr std::size_t kListedSpans = 8;

// -1 marks a character that is no hex digit.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    // At least six hex digits; wider addresses print in full.
    std::snprintf(text, sizeof text, "0x%06X", static_cast<unsigned>(value));
    return text;
}

std::string SpanText(const AddressSpan& span) {
    return span.first == span.last ? Hex(span.first) : Hex(span.first) + " to " + Hex(span.last);
}

// The offsets where marked holds true, as address spans of the range starting at first.
std::vector<AddressSpan> Spans(const std::vector<bool>& marked, std::uint32_t first) {
    std::vector<AddressSpan> spans;
    for (std::size_t i = 0; i < marked.size(); ++i) {
        if (!marked[i]) continue;
        const auto address = first + static_cast<std::uint32_t>(i);
        // Example: marked offsets 2, 3, 4 and 7 from 0x1000 give the spans 0x001002 to 0x001004
        // and 0x001007.
        if (!spans.empty() && spans.back().last + 1 == address)
            spans.back().last = address;
        else
            spans.push_back({address, address});
    }
    return spans;
}

std::string ListSpans(const std::vector<AddressSpan>& spans) {
    std::string text;
    for (std::size_t i = 0; i < spans.size() && i < kListedSpans; ++i)
        text += (i == 0 ? "" : ", ") + SpanText(spans[i]);
    if (spans.size() > kListedSpans) text += " and " + std::to_string(spans.size() - kListedSpans) + " more";
    return text;
}

} // namespace

std::vector<DataRecord> ReadDataRecords(std::string_view text, const std::filesystem::path& file) {
    std::vector<DataRecord> records;
    std::size_t lineNumber = 0;
    while (!text.empty()) {
        // Every line is counted, skipped ones too, so messages name the line as an editor numbers
        // it.
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        // Trailing carriage returns are cut so CRLF text reads the same.
        while (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        // Only S1, S2 and S3 data records are kept; all other lines are skipped without any check.
        if (line.size() < 2 || line[0] != 'S' || line[1] < '1' || line[1] > '3') continue;

        auto refuse = [&](const char* reason) {
            throw AppError(FormatText("The firmware file \"%s\" has a broken record on line %s: %s.",
                                      {file.string(), std::to_string(lineNumber), reason}));
        };
        // An odd length is refused before the loop, which reads line[i + 1] in pairs and would
        // otherwise run past the end.
        if (line.size() % 2 != 0) refuse("it is not hexadecimal");
        std::string bytes;
        for (std::size_t i = 2; i < line.size(); i += 2) {
            const int high = HexValue(line[i]), low = HexValue(line[i + 1]);
            if (high < 0 || low < 0) refuse("it is not hexadecimal");
            bytes.push_back(static_cast<char>(high * 16 + low));
        }
        // S1 has a 2-byte address, S2 a 3-byte and S3 a 4-byte one.
        const std::size_t addressSize = static_cast<std::size_t>(line[1] - '0') + 1;
        // The count byte counts every byte after it, and a record needs at least the count, its
        // address and the checksum.
        if (bytes.empty() || std::size_t{static_cast<unsigned char>(bytes[0])} + 1 != bytes.size() ||
            bytes.size() < 1 + addressSize + 1)
            refuse("its byte count does not match its length");
        unsigned sum = 0;
        for (std::size_t i = 0; i + 1 < bytes.size(); ++i)
            sum += static_cast<unsigned char>(bytes[i]);
        // The checksum is the ones' complement of the low byte of the sum of all other bytes;
        // bytes 03 00 00 sum to 3, so the checksum must be 0xFC.
        if ((~sum & 0xFFu) != static_cast<unsigned char>(bytes.back())) refuse("its checksum is wrong");

        DataRecord record;
        record.line = lineNumber;
        for (std::size_t i = 1; i <= addressSize; ++i)
            record.address = record.address << 8 | static_cast<unsigned char>(bytes[i]);
        // The data leaves out the count, address and checksum bytes and may be empty.
        record.data = bytes.substr(1 + addressSize, bytes.size() - addressSize - 2);
        records.push_back(std::move(record));
    }
    return records;
}

BankContent TakeBank(const std::vector<DataRecord>& records, int bank) {
    const BankRange range = BankRangeOf(bank);
    BankContent content;
    content.bank = bank;
    // Bytes no record writes stay 0xFF.
    content.bytes.assign(kBankRangeSize, '\xFF');
    std::vector<bool> written(kBankRangeSize), conflicting(kBankRangeSize);
    for (const DataRecord& record : records) {
        if (record.data.empty()) continue;
        // 64-bit, so a record near the top of a 32-bit address space cannot wrap round.
        const std::uint64_t first = record.address;
        const std::uint64_t last = first + record.data.size() - 1;
        if (last < range.first || first > range.last) continue;
        // A record reaching over the edge is noted by its line, and only its part inside the range
        // is taken.
        if (first < range.first || last > range.last) content.crossing.push_back(record.line);
        for (std::uint64_t address = std::max<std::uint64_t>(first, range.first);
             address <= std::min<std::uint64_t>(last, range.last); ++address) {
            const std::size_t offset = address - range.first;
            const char byte = record.data[address - first];
            // A later record overwrites an earlier one; only a different byte counts as a
            // conflict.
            if (written[offset] && content.bytes[offset] != byte) conflicting[offset] = true;
            written[offset] = true;
            content.bytes[offset] = byte;
        }
    }
    // After flipping, written marks the holes.
    written.flip();
    content.holes = Spans(written, range.first);
    content.conflicts = Spans(conflicting, range.first);
    return content;
}

std::string DescribeBankProblems(const BankContent& content) {
    if (content.Whole()) return {};
    const BankRange range = BankRangeOf(content.bank);
    std::vector<std::string> parts;
    // A single hole equal to the whole range means no record touched the bank.
    if (content.holes.size() == 1 && content.holes[0] == AddressSpan{range.first, range.last}) {
        parts.push_back("no record writes into it");
    } else if (!content.holes.empty()) {
        parts.push_back("nothing is written at " + ListSpans(content.holes));
    }
    if (!content.crossing.empty()) {
        std::string lines;
        for (std::size_t i = 0; i < content.crossing.size() && i < kListedSpans; ++i)
            lines += (i == 0 ? "" : ", ") + std::to_string(content.crossing[i]);
        if (content.crossing.size() > kListedSpans)
            lines += " and " + std::to_string(content.crossing.size() - kListedSpans) + " more";
        parts.push_back((content.crossing.size() == 1 ? "the record on line " : "the records on lines ") +
                        lines + (content.crossing.size() == 1 ? " reaches" : " reach") + " across its edge");
    }
    if (!content.conflicts.empty())
        parts.push_back(ListSpans(content.conflicts) + " written twice with different bytes");
    // The parts follow the bank number and range, joined by "; ".
    std::string text =
        "Bank " + std::to_string(content.bank) + " (" + Hex(range.first) + " to " + Hex(range.last) + "): ";
    for (std::size_t i = 0; i < parts.size(); ++i)
        text += (i == 0 ? "" : "; ") + parts[i];
    return text + ".";
}

} // namespace zantor
