/*
 * Reads device images back from disk and takes bank 1 apart after the builder's layout, so that an
 * image can be described, checked, or compared with a freshly built set. ReadImageFile tells a raw
 * bank image from an S-record firmware file by its content. It yields bank 1, plus bank 2 for
 * firmware. ReadBank1 decodes the settings bytes and then, by network type, either the CAN 2.0A
 * direct table with its identifier map or the CAN 2.0B pair list, recording irregularities as
 * fault sentences rather than throwing. ReadBank2 matches bank 2 against the forms a build leaves.
 * CompareImage first reports differences field by field, marking the bytes each field covers, so
 * that OtherBytes reports only what no field explained.
 */
#include "image/ImageInspect.h"

#include "firmware/FirmwareBanks.h"
#include "platform/AppError.h"
#include "platform/FileRead.h"
#include "settings/PargenFile.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace zantor {

namespace {

// Both words of an unlisted CAN 2.0A slot hold this value. It is what a bank that is 0xFF
// throughout reads as a word.
constexpr std::uint16_t kNoEntry = 0xFFFF;
// Bytes of the CAN 2.0A direct table at the start of bank 1: one four-byte slot (identifier word,
// replacement word) for each identifier from 0 up to and including highestId, hence the +1.
constexpr std::size_t kDirectTableSize = 4 * (kCan20ATraits.highestId + 1);

// Little-endian, low byte first: bytes 0x81 0x01 give 0x0181. No bounds check is made, so offset +
// 1 must lie inside the bank.
std::uint32_t Get16(const BankImage& bank, std::size_t offset) {
    return bank[offset] | std::uint32_t(bank[offset + 1]) << 8;
}

// Two little-endian words, low word first: bytes 01 02 03 04 give 0x04030201.
std::uint32_t Get32(const BankImage& bank, std::size_t offset) {
    return Get16(bank, offset) | Get16(bank, offset + 2) << 16;
}

// The width is a minimum: %0*X pads with zeros but never cuts, so Hex(0x1234, 3) gives "0x1234".
std::string Hex(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

// The four settings bytes lie one after another from kPortSettingsOffset, and aggregate
// initialization assigns them in field order: baud code, network type, positive, dip switch.
SettingsBytes Settings(const BankImage& bank1) {
    return {bank1[kPortSettingsOffset], bank1[kPortSettingsOffset + 1], bank1[kPortSettingsOffset + 2],
            bank1[kPortSettingsOffset + 3]};
}

// A firmware file is S-record text; a bank image always holds bytes that are not text. Ctrl-Z
// counts as text: older DOS tools end their text files with it.
bool IsText(const std::string& bytes) {
    // An empty file counts as text, because all_of holds on an empty range, so it goes to the
    // S-record reader.
    return std::all_of(bytes.begin(), bytes.end(), [](char c) {
        return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t' || c == '\x1A';
    });
}

// Precondition: bytes holds at least kBankSize bytes, or copy_n reads past its end. ReadImageFile
// calls this only after checking the size or that the bank is Whole.
BankImage ToBank(const std::string& bytes) {
    BankImage bank;
    std::copy_n(bytes.begin(), kBankSize, reinterpret_cast<char*>(bank.data()));
    return bank;
}

// Whether the identifier map of bank 1 lists the identifier; the positive byte sets the polarity.
bool Marked(const BankImage& bank1, std::uint32_t id) {
    // Bit id % 8 of map byte id / 8: identifier 0x181 (385) is bit 1 of map byte 48.
    const bool bit = (bank1[kIdMapOffset + id / 8] >> (id % 8)) & 1;
    // With a nonzero positive byte, a set bit marks the identifier. With a zero positive byte the
    // map is inverted, and a clear bit marks it.
    return bank1[kPortSettingsOffset + 2] != 0 ? bit : !bit;
}

// CAN 2.0A: the two words at the identifier's place in the direct table.
std::string DescribeDirectEntry(const BankImage& bank1, std::uint32_t id) {
    // The slot of identifier id starts at byte 4 * id: word0 there, word1 two bytes on.
    const std::uint32_t word0 = Get16(bank1, 4 * id), word1 = Get16(bank1, 4 * id + 2);
    // A slot that names its own identifier is listed, and word1 is its replacement. For example,
    // slot 0x181 holding 0x0181 0x0200 is described as "0x200".
    if (word0 == id) return Hex(word1, 3);
    if (word0 == kNoEntry && word1 == kNoEntry) return "not listed";
    // Any other content is shown raw, so two slots that are malformed in different ways still
    // compare as different.
    return "the words " + Hex(word0, 4) + " " + Hex(word1, 4);
}

// CAN 2.0B: the replacements of each original, in list order.
std::map<std::uint32_t, std::vector<std::uint32_t>> Groups(const std::vector<TableEntry>& entries) {
    // std::map keeps its keys ascending, so the groups come out by original. Within one original,
    // the replacements keep list order, so duplicated originals compare as ordered lists.
    std::map<std::uint32_t, std::vector<std::uint32_t>> groups;
    for (const TableEntry& e : entries)
        groups[e.original].push_back(e.replacement);
    return groups;
}

// A null pointer means the original is absent on that side. Otherwise the replacements are joined
// in eight-digit form, for example "0x00000181, 0x00000200".
std::string DescribeReplacements(const std::vector<std::uint32_t>* replacements) {
    if (!replacements) return "not listed";
    std::string text;
    for (std::uint32_t r : *replacements)
        text += (text.empty() ? "" : ", ") + Hex(r, 8);
    return text;
}

// The first pair whose original is below the one before it.
std::optional<std::size_t> FirstOutOfOrder(const std::vector<TableEntry>& entries) {
    // Returns the index of the later element of the first descending pair; equal originals count
    // as in order. Lists with fewer than two entries give nullopt, because the loop starts at 1.
    for (std::size_t k = 1; k < entries.size(); ++k)
        if (entries[k].original < entries[k - 1].original) return k;
    return std::nullopt;
}

// Bytes that differ where no field explained them.
std::optional<ImageDifference> OtherBytes(int bank, const BankImage& expected, const BankImage& found,
                                          const std::vector<bool>& compared) {
    // Every differing byte not already marked as compared is counted, but only the first one is
    // shown, with the count added to it.
    std::size_t count = 0, first = 0;
    for (std::size_t i = 0; i < kBankSize; ++i) {
        if (compared[i] || expected[i] == found[i]) continue;
        // count++ == 0 holds only on the first difference, which records its offset.
        if (count++ == 0) first = i;
    }
    if (count == 0) return std::nullopt;
    std::string foundText = Hex(found[first], 2);
    // For example, three differing bytes starting at 0x2328 give found "0x00 (3 bytes differ there
    // and beyond)" at "bank 2, offset 0x2328".
    if (count > 1) foundText += " (" + std::to_string(count) + " bytes differ there and beyond)";
    return ImageDifference{"bank " + std::to_string(bank) + ", offset " + Hex(std::uint32_t(first), 4),
                           Hex(expected[first], 2), foundText};
}

// Flags [first, end) as explained by a named difference, so OtherBytes skips those bytes. end must
// not pass kBankSize.
void Mark(std::vector<bool>& compared, std::size_t first, std::size_t end) {
    std::fill(compared.begin() + first, compared.begin() + end, true);
}

} // namespace

ImageFile ReadImageFile(const std::filesystem::path& file) {
    const std::string bytes = ReadFileBytes(file, kMaxTemplateBytes, "firmware or bank file");
    ImageFile image;
    // The content decides the kind, not the file name: a single byte outside the text set sends
    // the file down the bank-image path.
    if (IsText(bytes)) {
        const std::vector<DataRecord> records = ReadDataRecords(bytes, file);
        const BankContent bank1 = TakeBank(records, 1), bank2 = TakeBank(records, 2);
        // Both banks must be whole; the message adds the problems of each bank that is not.
        if (!bank1.Whole() || !bank2.Whole()) {
            std::string text =
                "The firmware file \"" + file.string() + "\" does not hold banks 1 and 2 whole.";
            for (const BankContent* bank : {&bank1, &bank2})
                if (!bank->Whole()) text += "\n" + DescribeBankProblems(*bank);
            throw AppError(text);
        }
        image.firmware = true;
        image.bank1 = ToBank(bank1.bytes);
        image.bank2 = ToBank(bank2.bytes);
        return image;
    }
    // A non-text file must be exactly one bank. bank2 stays empty, so later checks of bank 2 apply
    // only to firmware files.
    if (bytes.size() != kBankSize)
        throw AppError(FormatText("The file \"%s\" is neither a bank image of %s bytes nor an S-record "
                                  "firmware file: it holds %s bytes, not all of them text.",
                                  {file.string(), std::to_string(kBankSize), std::to_string(bytes.size())}));
    image.bank1 = ToBank(bytes);
    return image;
}

std::string DescribeBaudCode(std::uint8_t code) {
    // The device numbers its baud rates from 1.
    if (code >= 1 && code <= kBaudRates.size())
        return std::to_string(code) + " (" + kBaudRates[code - 1] + " kbit/s)";
    return std::to_string(code) + " (no baud rate has this code)";
}

// NetworkTypeFromInt gives nothing for an unknown byte. That byte is then described against the
// names of both known types.
std::string DescribeNetworkType(std::uint8_t type) {
    if (std::optional<NetworkType> known = NetworkTypeFromInt(type))
        return std::to_string(type) + " (" + Traits(*known).name + ")";
    return std::to_string(type) + " (neither " + Traits(NetworkType::Can20A).name + " nor " +
           Traits(NetworkType::Can20B).name + ")";
}

std::string HexText(std::uint32_t value, int digits) {
    return Hex(value, digits);
}

std::string HexCobId(std::uint32_t id, NetworkType type) {
    return Hex(id, type == NetworkType::Can20A ? 3 : 8);
}

// Never throws on content: every irregularity becomes a fault sentence or a mapOnly/tableOnly
// entry, and the caller decides what to refuse.
BankContents ReadBank1(const BankImage& bank1) {
    BankContents contents;
    // blank is judged over the whole bank, whatever the type. In a blank bank the type byte is
    // 0xFF, so type is nothing and no table is read.
    contents.blank = std::all_of(bank1.begin(), bank1.end(), [](std::uint8_t b) { return b == 0xFF; });
    contents.settings = Settings(bank1);
    contents.type = NetworkTypeFromInt(contents.settings.networkType);
    if (contents.type == NetworkType::Can20A) {
        const std::uint32_t highest = kCan20ATraits.highestId;
        // Visits every identifier slot in turn, so entries come out ascending by identifier.
        for (std::uint32_t id = 0; id <= highest; ++id) {
            const std::uint32_t word0 = Get16(bank1, 4 * id), word1 = Get16(bank1, 4 * id + 2);
            const bool listed = word0 == id;
            if (listed) {
                contents.entries.push_back({id, word1});
                // A replacement beyond the highest identifier is still recorded, but flagged as a
                // fault.
                if (word1 > highest)
                    contents.faults.push_back("The replacement of " + Hex(id, 3) + " is " + Hex(word1, 4) +
                                              ", beyond " + Hex(highest, 3) + ".");
            } else if (word0 != kNoEntry || word1 != kNoEntry) {
                // An unlisted slot must hold kNoEntry in both words; anything else is a fault.
                contents.faults.push_back("The table place of identifier " + Hex(id, 3) + " holds " +
                                          Hex(word0, 4) + " " + Hex(word1, 4) + ", neither the identifier " +
                                          "nor " + Hex(kNoEntry, 4) + ".");
            }
            // The table and the map are checked against each other in both directions. A mismatch
            // goes into tableOnly or mapOnly, not into faults.
            const bool marked = Marked(bank1, id);
            if (listed && !marked) contents.tableOnly.push_back(id);
            if (marked && !listed) contents.mapOnly.push_back(id);
        }
    } else if (contents.type == NetworkType::Can20B) {
        // The count word is kept as stored even when it is too large, so a comparison can still
        // show the stored value.
        contents.count = static_cast<std::uint16_t>(Get16(bank1, kPairCountOffset));
        if (contents.count > kMaxPairs)
            contents.faults.push_back("The pair count is " + std::to_string(contents.count) +
                                      ", more than the " + std::to_string(kMaxPairs) +
                                      " pairs bank 1 holds; the first " + std::to_string(kMaxPairs) +
                                      " are read.");
        // Only min(count, kMaxPairs) pairs are read, so a count beyond the bank never reads past
        // the pair area.
        const std::size_t count = std::min<std::size_t>(contents.count, kMaxPairs);
        std::size_t beyond = 0;
        for (std::size_t k = 0; k < count; ++k) {
            // Pair k takes 8 bytes from offset 8 * k: the original, then the replacement, each a
            // little-endian 32-bit word.
            const TableEntry entry{Get32(bank1, 8 * k), Get32(bank1, 8 * k + 4)};
            // Out-of-range pairs are counted and summed up in one fault, rather than one fault per
            // pair.
            if (entry.original > kCan20BTraits.highestId || entry.replacement > kCan20BTraits.highestId)
                ++beyond;
            contents.entries.push_back(entry);
        }
        if (beyond > 0)
            contents.faults.push_back(std::to_string(beyond) + " of the pairs hold identifiers beyond " +
                                      Hex(kCan20BTraits.highestId, 8) + ".");
        if (std::optional<std::size_t> k = FirstOutOfOrder(contents.entries))
            contents.faults.push_back("The pairs are not in ascending order of original: pair " +
                                      std::to_string(*k) + " (" + Hex(contents.entries[*k].original, 8) +
                                      ") follows " + Hex(contents.entries[*k - 1].original, 8) + ".");
    }
    return contents;
}

Bank2Contents ReadBank2(const BankImage& bank2, const BankContents& bank1) {
    // The candidate forms: all 0xFF always, plus, when bank 1 is CAN 2.0A with a nonzero positive
    // byte, 0xFF with kIdMapHalf zero bytes at kIdMapOffset. Under that polarity, zero bytes mark
    // nothing.
    BankImage blank;
    blank.fill(0xFF);
    std::vector<std::pair<Bank2Contents::Kind, BankImage>> forms = {{Bank2Contents::Kind::Blank, blank}};
    if (bank1.type == NetworkType::Can20A && bank1.settings.positive != 0) {
        BankImage unmarked = blank;
        std::fill_n(unmarked.begin() + kIdMapOffset, kIdMapHalf, 0x00);
        forms.push_back({Bank2Contents::Kind::UnmarkedMapHalf, unmarked});
    }
    // The start value lies above any possible count, so the first form that does not match always
    // replaces it. The kind of best is always Other.
    Bank2Contents best{Bank2Contents::Kind::Other, kBankSize + 1, 0};
    for (const auto& [kind, form] : forms) {
        Bank2Contents judged{kind, 0, 0};
        for (std::size_t i = 0; i < kBankSize; ++i)
            if (bank2[i] != form[i] && judged.otherBytes++ == 0) judged.firstOther = i;
        // An exact match returns that form's kind at once.
        if (judged.otherBytes == 0) return judged;
        // Strictly less, so a tie keeps the earlier form, the blank one.
        if (judged.otherBytes < best.otherBytes)
            best = {Bank2Contents::Kind::Other, judged.otherBytes, judged.firstOther};
    }
    return best;
}

std::vector<ImageDifference> CompareImage(const BankSet& expectedSet, const ImageFile& found) {
    // Only banks[0] and banks[1] of the expected set are consulted.
    const BankImage& expected = expectedSet.banks[0];
    const BankContents want = ReadBank1(expected), got = ReadBank1(found.bank1);
    std::vector<ImageDifference> differences;
    // Adds a difference when one settings byte differs, with both sides rendered by the same
    // describer.
    auto setting = [&](const char* what, std::uint8_t a, std::uint8_t b,
                       std::string (*describe)(std::uint8_t)) {
        if (a != b) differences.push_back({what, describe(a), describe(b)});
    };
    auto plain = [](std::uint8_t value) { return std::to_string(value); };
    setting("baud code", want.settings.baudCode, got.settings.baudCode, DescribeBaudCode);
    setting("network type", want.settings.networkType, got.settings.networkType, DescribeNetworkType);
    setting("positive byte", want.settings.positive, got.settings.positive, plain);
    setting("dip-switch byte", want.settings.dip, got.settings.dip, plain);

    // Records which bytes a named difference has explained. The four settings bytes are explained
    // from the start.
    std::vector<bool> compared(kBankSize);
    Mark(compared, kPortSettingsOffset, kPortSettingsOffset + 4);
    // The table and the map are compared by meaning only when both sides read as the same known
    // type. Otherwise their bytes fall through to OtherBytes.
    if (want.type && want.type == got.type && *want.type == NetworkType::Can20A) {
        for (std::uint32_t id = 0; id <= kCan20ATraits.highestId; ++id) {
            // Slots are compared as descriptions rather than raw words, so the difference shows
            // readable values on each side.
            const std::string a = DescribeDirectEntry(expected, id), b = DescribeDirectEntry(found.bank1, id);
            if (a != b) differences.push_back({"table entry " + Hex(id, 3), a, b});
        }
        // Read by meaning: a map inverted along with the positive byte marks the same identifiers.
        if ((expected[kPortSettingsOffset + 2] != 0) == (found.bank1[kPortSettingsOffset + 2] != 0)) {
            for (std::uint32_t id = 0; id <= kCan20ATraits.highestId; ++id) {
                const bool a = Marked(expected, id), b = Marked(found.bank1, id);
                // A map that follows an entry listed on one side only is told by that entry already.
                if (a != b && (Get16(expected, 4 * id) == id) == (Get16(found.bank1, 4 * id) == id))
                    differences.push_back({"identifier map " + Hex(id, 3), a ? "marked" : "not marked",
                                           b ? "marked" : "not marked"});
            }
        } else {
            // Otherwise one line, not one per identifier the other polarity turns round.
            std::size_t a = 0, b = 0, apart = 0;
            for (std::uint32_t id = 0; id <= kCan20ATraits.highestId; ++id) {
                a += Marked(expected, id);
                b += Marked(found.bank1, id);
                apart += Marked(expected, id) != Marked(found.bank1, id);
            }
            // Reported only when some identifier is marked differently. The two counts alone could
            // be equal while the marks differ.
            if (apart > 0)
                differences.push_back({"identifier map", std::to_string(a) + " identifiers marked",
                                       std::to_string(b) + " identifiers marked"});
        }
        // The direct table and kIdMapHalf bytes of the map from kIdMapOffset are now explained;
        // the rest of bank 1 is left to OtherBytes.
        Mark(compared, 0, kDirectTableSize);
        Mark(compared, kIdMapOffset, kIdMapOffset + kIdMapHalf);
    } else if (want.type && want.type == got.type) {
        if (want.count != got.count)
            differences.push_back({"pair count", std::to_string(want.count), std::to_string(got.count)});
        // Grouping by original means that reordering distinct originals shows only as a pair-order
        // difference, not as changed entries.
        const auto a = Groups(want.entries), b = Groups(got.entries);
        std::set<std::uint32_t> originals;
        for (const auto* groups : {&a, &b})
            for (const auto& [original, replacements] : *groups)
                originals.insert(original);
        for (std::uint32_t original : originals) {
            const auto ia = a.find(original), ib = b.find(original);
            const auto* ra = ia == a.end() ? nullptr : &ia->second;
            const auto* rb = ib == b.end() ? nullptr : &ib->second;
            // An original missing on either side, or one with different replacement lists, gives
            // one entry; the absent side reads "not listed".
            if (!ra || !rb || *ra != *rb)
                differences.push_back(
                    {"table entry " + Hex(original, 8), DescribeReplacements(ra), DescribeReplacements(rb)});
        }
        // Equal groups in ascending order are equal lists; out of order they may not be.
        if (std::optional<std::size_t> k = FirstOutOfOrder(got.entries))
            differences.push_back({"pair order", "ascending by original",
                                   "pair " + std::to_string(*k) + " (" + Hex(got.entries[*k].original, 8) +
                                       ") follows " + Hex(got.entries[*k - 1].original, 8)});
        // Marks the pair area up to the longer list read. For example, 3 expected and 5 found
        // pairs mark bytes 0 to 39. Stored pairs beyond those read stay for OtherBytes.
        const std::size_t pairs = std::max(want.entries.size(), got.entries.size());
        Mark(compared, 0, 8 * pairs);
        Mark(compared, kPairCountOffset, kPairCountOffset + 2);
    }
    if (auto other = OtherBytes(1, expected, found.bank1, compared)) differences.push_back(*other);
    if (found.bank2) {
        // Bank 2 has no fields, so every differing byte counts when compared with banks[1].
        if (auto other = OtherBytes(2, expectedSet.banks[1], *found.bank2, std::vector<bool>(kBankSize)))
            differences.push_back(*other);
    }
    return differences;
}

} // namespace zantor
