#include "image/DeviceImage.h"

#include "cobid/CobIdCheck.h"
#include "platform/AppError.h"
#include "platform/SaveSet.h"
#include "settings/PargenFile.h"
#include "text/IntegerText.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zantor {

namespace {

std::string HexId(std::uint32_t value, int digits) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, static_cast<unsigned>(value));
    return text;
}

void Put16(BankImage& bank, std::size_t offset, std::uint32_t value) {
    bank[offset] = static_cast<std::uint8_t>(value);
    bank[offset + 1] = static_cast<std::uint8_t>(value >> 8);
}

void Put32(BankImage& bank, std::size_t offset, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bank[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

} // namespace

std::optional<std::string> ImageSettingProblem(const PargenValues& file, PargenSetting setting) {
    using enum PargenSetting;
    try {
        file.Strict(setting);
    } catch (const AppError& e) {
        return e.what();
    }
    const std::int32_t value = *file[setting].value;
    // The window writes nothing else; any other value would give the device a setting it cannot use.
    auto refuse = [&](const std::string& rule) {
        return FormatText("The file \"%s\" holds %s %s; it must be %s. Set it in Set Communication.",
                          {file.file.string(), ElementName(setting), file[setting].text, rule});
    };
    switch (setting) {
    case Boud0:
    case Boud1:
        if (value < 0 || value >= int(kBaudRates.size()))
            return refuse(
                FormatText("a baud-rate index from 0 (%s kbit/s) to %s (%s kbit/s)",
                           {kBaudRates.front(), std::to_string(kBaudRates.size() - 1), kBaudRates.back()}));
        break;
    case Type:
        if (!NetworkTypeFromInt(value))
            return refuse(FormatText("0 (%s) or 1 (%s)",
                                     {Traits(NetworkType::Can20A).name, Traits(NetworkType::Can20B).name}));
        break;
    case Positive:
    case BaudDipC0:
    case BaudDipC1:
        if (value != 0 && value != 1) return refuse("0 or 1");
        break;
    }
    return std::nullopt;
}

ImageSettings ReadImageSettings(const std::filesystem::path& pargenFile) {
    using enum PargenSetting;
    const PargenValues file = ReadPargenFile(pargenFile);
    // All six must read as integers before any of them is judged.
    for (std::size_t i = 0; i < kPargenSettingCount; ++i)
        file.Strict(PargenSetting(i));
    for (std::size_t i = 0; i < kPargenSettingCount; ++i)
        if (std::optional<std::string> problem = ImageSettingProblem(file, PargenSetting(i)))
            throw AppError(*problem);
    auto value = [&](PargenSetting setting) { return *file[setting].value; };

    ImageSettings settings;
    settings.baudIndex = {std::uint8_t(value(Boud0)), std::uint8_t(value(Boud1))};
    settings.type = *NetworkTypeFromInt(value(Type));
    settings.positive = value(Positive) == 1;
    settings.baudDip = {value(BaudDipC0) == 1, value(BaudDipC1) == 1};
    return settings;
}

std::vector<IdPair> ReadDevicePairs(const std::filesystem::path& cobIdFile, Device device, NetworkType type) {
    const Direction direction = device.direction();
    const int digits = type == NetworkType::Can20A ? 3 : 8;
    const std::string range = HexId(0, digits) + " to " + HexId(Traits(type).highestId, digits);

    std::vector<IdPair> pairs;
    std::size_t position = 0;
    auto identifier = [&](const std::string& text, const char* attribute) {
        if (std::optional<std::uint32_t> id = ParseCobId(text, type)) return *id;
        if (!IntegerText::Parse(text))
            throw AppError(IntegerText::InvalidMessage(text) + "\n" +
                           xml::ReadingError(cobIdFile, FormatText("Row %s of %s, attribute %s",
                                                                   {std::to_string(position + 1),
                                                                    DirectionName(direction), attribute})));
        // Numbered as the editor reports its rows: the row's N° plus 2.
        throw AppError(FormatText("%s. Error in row %s. The CobID '%s' is outside %s",
                                  {device.tableName(), std::to_string(position + 2), text, range}));
    };
    const auto take = [&](CobIdPair&& row) {
        if (!row.original.empty()) {
            IdPair pair;
            pair.original = identifier(row.original, "Orig_CobID");
            pair.modified = row.modified.empty() ? pair.original : identifier(row.modified, "Mod_CobID");
            pairs.push_back(pair);
        }
        ++position;
        return true;
    };
    // A failure inside is kept as it was raised, to be thrown once the read is over.
    std::exception_ptr failure;
    const xml::ReadResult read = xml::ReadFile(cobIdFile, [&](xml::Node root) {
        try {
            xml::Node node;
            try {
                node = FindDirection(root, direction);
            } catch (const AppError& e) {
                throw AppError(xml::ReadingError(cobIdFile, e.what()));
            }
            ForEachRow(cobIdFile, node, take);
        } catch (...) {
            failure = std::current_exception();
        }
    });
    if (failure) std::rethrow_exception(failure);
    if (read.outcome == xml::ReadOutcome::NotFound) {
        // Read as before, for its own message, and the hint when the file is missing indeed.
        try {
            xml::Load(cobIdFile);
        } catch (const AppError& e) {
            std::error_code ec;
            if (!std::filesystem::exists(cobIdFile, ec))
                throw AppError(e.what() + std::string("\n") + kNoCobIdFileHint);
            throw;
        }
        throw AppError(xml::ReadingError(cobIdFile, "it is not a file"));
    }
    if (read.outcome == xml::ReadOutcome::Failed) throw AppError(read.detail);
    return pairs;
}

namespace {

void CheckDirectIds(const std::vector<IdPair>& pairs) {
    for (const IdPair& pair : pairs)
        if (pair.original > Traits(NetworkType::Can20A).highestId)
            throw AppError("CobID " + HexId(pair.original, 3) + " is outside 0x000 to 0x7FF");
}

} // namespace

void BuildDirectTable(BankSet& set, const std::vector<IdPair>& pairs, Device device, bool positive) {
    // Checked before the first write, so a refusal leaves the set as it was.
    CheckDirectIds(pairs);
    set.idMap.fill(positive ? 0x00 : 0xFF);
    BankImage& bank1 = set.banks[0];
    // Each device marks its own half of the map.
    const std::size_t half = std::size_t(device.number()) * kIdMapHalf;
    for (const IdPair& pair : pairs) {
        const std::uint32_t id = pair.original;
        std::uint8_t& bits = set.idMap[half + id / 8];
        const auto mask = static_cast<std::uint8_t>(1u << (id % 8));
        bits = positive ? (bits | mask) : (bits & ~mask);
        Put16(bank1, 4 * id, id);
        Put16(bank1, 4 * id + 2, pair.modified);
    }
    std::copy_n(set.idMap.begin() + half, kIdMapHalf, bank1.begin() + kIdMapOffset);
    // A Device 0 image also carries the other half, which its build never marks, in bank 2.
    if (device == Device::Zero())
        std::copy_n(set.idMap.begin() + kIdMapHalf, kIdMapHalf, set.banks[1].begin() + kIdMapOffset);
}

std::size_t BuildPairList(BankSet& set, const std::vector<IdPair>& pairs) {
    // Ascending by original, equal originals in file order: each original sorted with its position
    // below it, so a plain sort of numbers gives the stable order.
    std::vector<std::uint64_t> order(pairs.size());
    for (std::size_t k = 0; k < pairs.size(); ++k)
        order[k] = std::uint64_t{pairs[k].original} << 32 | k;
    std::sort(order.begin(), order.end());
    // Only the lowest originals fit; the rest are dropped, as the device has room for no more.
    const std::size_t count = std::min(order.size(), kMaxPairs);
    BankImage& bank1 = set.banks[0];
    for (std::size_t k = 0; k < count; ++k) {
        const IdPair& pair = pairs[order[k] & 0xFFFFFFFFu];
        Put32(bank1, 8 * k, pair.original);
        Put32(bank1, 8 * k + 4, pair.modified);
    }
    return count;
}

void BuildDeviceImage(BankSet& set, const std::filesystem::path& pargenFile,
                      const std::filesystem::path& cobIdFile, Device device) {
    const ImageSettings settings = ReadImageSettings(pargenFile);
    const std::vector<IdPair> pairs = ReadDevicePairs(cobIdFile, device, settings.type);
    // Built in the caller's set, not aside and copied back (twice 80 KiB of fresh memory in a new
    // process): what can still refuse the table is checked before the first write, so a failure
    // leaves the set as it was all the same.
    if (settings.type == NetworkType::Can20A) CheckDirectIds(pairs);
    BankSet& image = set;
    for (int n = 0; n < 4; ++n)
        image.banks[n].fill(0xFF);
    BankImage& bank1 = image.banks[0];
    std::size_t count = 0;
    switch (settings.type) {
    case NetworkType::Can20A:
        BuildDirectTable(image, pairs, device, settings.positive);
        break;
    case NetworkType::Can20B:
        count = BuildPairList(image, pairs);
        break;
    }

    // The device numbers its baud rates from 1.
    bank1[kPortSettingsOffset] = static_cast<std::uint8_t>(settings.baudIndex[device.number()] + 1);
    bank1[kPortSettingsOffset + 1] = static_cast<std::uint8_t>(ToInt(settings.type));
    bank1[kPortSettingsOffset + 2] = settings.positive ? 1 : 0;
    bank1[kPortSettingsOffset + 3] = settings.baudDip[device.number()] ? 1 : 0;
    if (settings.type == NetworkType::Can20B)
        Put16(bank1, kPairCountOffset, static_cast<std::uint32_t>(count));
}

std::vector<BankFile> BankFiles(const BankSet& set, const std::filesystem::path& binFolder) {
    std::vector<BankFile> files;
    for (int n = 0; n < kBankCount; ++n) {
        const BankImage& bank = set.banks[n];
        files.push_back({binFolder / ("bank" + std::to_string(n + 1) + ".bin"),
                         std::string_view(reinterpret_cast<const char*>(bank.data()), bank.size())});
    }
    return files;
}

std::filesystem::path ProjectFolderOf(const std::filesystem::path& binFolder) {
    return (binFolder.has_filename() ? binFolder : binFolder.parent_path()).parent_path();
}

void WriteBankFiles(const BankSet& set, const std::filesystem::path& binFolder) {
    SaveSet save(ProjectFolderOf(binFolder));
    for (const BankFile& file : BankFiles(set, binFolder))
        save.Add(file.path, file.bytes, SaveKind::Generated);
    save.Commit();
}

} // namespace zantor
