/*
 * Rebuilds a project's settings and COB-ID tables from the images of one or both devices.
 * RecoverProject runs an ImageReader on each image given. The reader refuses an image no build
 * could have written and fills a separate RecoveredProject for that device. The parts must then
 * agree on the shared type and positive settings before they are merged, together with sentences
 * on what images cannot tell. RecoveredSettings and WriteRecoveredCobIdFile turn the merged result
 * into settings laid over defaults and into a COB-ID file.
 */
#include "image/ImageRecovery.h"

#include "platform/AppError.h"

namespace zantor {

namespace {

// The position of a setting in RecoveredProject::settings is the enumerator's underlying value.
std::size_t At(PargenSetting setting) {
    return static_cast<std::size_t>(setting);
}

// The settings and table of one image, or the reason no build of a project writes it.
class ImageReader {
public:
    // Keeps a reference to file, so the reader must not outlive it; RecoverProject uses it only as
    // a temporary.
    ImageReader(const DeviceImageFile& file, Device device) : file_(file), device_(device) {}

    // The checks run in a fixed order, and the first failure throws through Refuse, so each
    // message names one reason. Nothing is written into project until every check has passed.
    void Read(RecoveredProject& project) {
        const BankContents bank1 = ReadBank1(file_.image.bank1);
        if (bank1.blank) Refuse("bank 1 is 0xFF throughout, so no image was patched into it");
        if (!bank1.type) Refuse("its network type is " + DescribeNetworkType(bank1.settings.networkType));
        const SettingsBytes& s = bank1.settings;
        // Codes count from 1, so 0 and anything above kBaudRates.size() are refused.
        if (s.baudCode < 1 || s.baudCode > kBaudRates.size())
            Refuse("its baud code is " + DescribeBaudCode(s.baudCode));
        if (s.positive > 1)
            Refuse("its positive byte is " + std::to_string(s.positive) + ", neither 0 nor 1");
        if (s.dip > 1) Refuse("its dip-switch byte is " + std::to_string(s.dip) + ", neither 0 nor 1");
        // Only the first fault is reported.
        if (!bank1.faults.empty()) Refuse(bank1.faults.front());
        if (!bank1.mapOnly.empty())
            Refuse("its identifier map marks " + HexCobId(bank1.mapOnly.front(), NetworkType::Can20A) +
                   ", which its table does not list");
        if (!bank1.tableOnly.empty())
            Refuse("its table lists " + HexCobId(bank1.tableOnly.front(), NetworkType::Can20A) +
                   ", which its identifier map does not mark");
        // Bank 2 is checked only when the file held it, that is, for a firmware file.
        if (file_.image.bank2) CheckBank2(ReadBank2(*file_.image.bank2, bank1), *bank1.type, s.positive == 1);

        const bool zero = device_ == Device::Zero();
        project.type = *bank1.type;
        // Baud and dip go to this device's own setting, while type and positive are shared. Stored
        // codes count from 1 and the setting from 0, so code 6 becomes 5.
        project.settings[At(zero ? PargenSetting::Boud0 : PargenSetting::Boud1)] = s.baudCode - 1;
        project.settings[At(PargenSetting::Type)] = s.networkType;
        project.settings[At(PargenSetting::Positive)] = s.positive;
        project.settings[At(zero ? PargenSetting::BaudDipC0 : PargenSetting::BaudDipC1)] = s.dip;
        DirectionTable& rows = project.tables[device_.number()];
        // A replacement equal to its original is written empty, the form the editor uses for an
        // unchanged identifier.
        for (const TableEntry& entry : bank1.entries)
            rows.push_back(
                {HexCobId(entry.original, *bank1.type),
                 entry.replacement == entry.original ? "" : HexCobId(entry.replacement, *bank1.type), ""});
        // A CAN 2.0B list with exactly kMaxPairs pairs may have been cut off when it was built, so
        // this is noted as untold rather than refused.
        if (*bank1.type == NetworkType::Can20B && bank1.entries.size() == kMaxPairs)
            project.untold.push_back("The image of Device " + std::to_string(device_.number()) +
                                     " is full (" + std::to_string(kMaxPairs) +
                                     " pairs): rows the project had beyond them are not in it.");
    }

private:
    [[noreturn]] void Refuse(const std::string& why) const {
        throw AppError("The file \"" + file_.file + "\" holds no image a build of Device " +
                       std::to_string(device_.number()) + " writes: " + why + ".");
    }

    // A Device 0 image of CAN 2.0A with the positive implementation carries the other half of the
    // identifier map, unmarked, in bank 2; every other image leaves bank 2 blank.
    void CheckBank2(const Bank2Contents& bank2, NetworkType type, bool positive) const {
        const bool half = type == NetworkType::Can20A && positive;
        const auto expected = half && device_ == Device::Zero() ? Bank2Contents::Kind::UnmarkedMapHalf
                                                                : Bank2Contents::Kind::Blank;
        // An Other bank 2 is reported with its byte count. A bank 2 that matches the wrong known
        // form is the other device's.
        if (bank2.kind == expected) return;
        if (bank2.kind == Bank2Contents::Kind::Other)
            Refuse("bank 2 holds " + std::to_string(bank2.otherBytes) +
                   " bytes no build writes, the first at offset " +
                   HexText(std::uint32_t(bank2.firstOther), 4));
        Refuse(std::string("bank 2 is that of a Device ") + (device_ == Device::Zero() ? "1" : "0") +
               " image");
    }

    // A reference member; see the constructor for its lifetime.
    const DeviceImageFile& file_;
    Device device_;
};

} // namespace

RecoveredProject RecoverProject(const std::array<std::optional<DeviceImageFile>, 2>& images) {
    std::array<std::optional<RecoveredProject>, 2> read;
    for (Device device : kDevices) {
        if (!images[device.number()]) continue;
        // Emplaced before Read, so the reader fills a fresh part. A refusal throws out of
        // RecoverProject, so no partial project is returned.
        read[device.number()].emplace();
        ImageReader(*images[device.number()], device).Read(*read[device.number()]);
    }
    if (!read[0] && !read[1]) throw AppError("Give the image of at least one device.");
    if (read[0] && read[1]) {
        // Type and positive are the only settings both devices write, so only they can clash; each
        // device's baud and dip settings have their own positions.
        for (PargenSetting shared : {PargenSetting::Type, PargenSetting::Positive}) {
            // Read sets both of these settings for every image it accepts, so the dereferences are
            // valid.
            const std::int32_t a = *read[0]->settings[At(shared)], b = *read[1]->settings[At(shared)];
            if (a != b)
                throw AppError(FormatText("The images disagree on the setting %s: \"%s\" (Device 0) holds "
                                          "%s, \"%s\" (Device 1) %s.",
                                          {ElementName(shared), images[0]->file, std::to_string(a),
                                           images[1]->file, std::to_string(b)}));
        }
    }

    RecoveredProject project;
    for (Device device : kDevices) {
        if (!read[device.number()]) continue;
        const RecoveredProject& one = *read[device.number()];
        // Taken from the last device read. When both are present, the agreement check above on the
        // Type setting means both parts hold the same type.
        project.type = one.type;
        for (std::size_t i = 0; i < kPargenSettingCount; ++i)
            if (one.settings[i]) project.settings[i] = one.settings[i];
        project.tables[device.number()] = one.tables[device.number()];
        project.untold.insert(project.untold.end(), one.untold.begin(), one.untold.end());
    }
    // A device without an image keeps the new project's values; the untold list says so.
    for (Device device : kDevices)
        if (!read[device.number()]) {
            const std::string n = std::to_string(device.number());
            project.untold.push_back("There is no image of Device " + n + ": Boud" + n + " and Baud_Dip_C" +
                                     n + " keep the new project's values, and its table " +
                                     DirectionName(device.direction()) + " stays empty.");
        }
    project.untold.push_back(
        "An image holds no descriptions and not the form the identifiers were typed in: the "
        "rows have no description and their identifiers are written in hexadecimal.");
    project.untold.push_back(
        project.type == NetworkType::Can20A
            ? "A CAN 2.0A image holds neither the order of the rows nor an original given twice: the rows "
              "are in ascending order of original, each with the replacement the image uses."
            : "A CAN 2.0B image holds the rows in ascending order of original, as they are written now.");
    return project;
}

CommunicationSettings RecoveredSettings(const RecoveredProject& project,
                                        const CommunicationSettings& defaults) {
    CommunicationSettings settings = defaults;
    // Casts a recovered value to the field's own type. Settings no image held keep their defaults.
    auto take = [&](PargenSetting setting, auto& field) {
        if (const std::optional<std::int32_t>& value = project.settings[At(setting)])
            field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
    };
    take(PargenSetting::Boud0, settings.boud0);
    take(PargenSetting::Boud1, settings.boud1);
    take(PargenSetting::Type, settings.type);
    take(PargenSetting::Positive, settings.positive);
    take(PargenSetting::BaudDipC0, settings.baudDipC0);
    take(PargenSetting::BaudDipC1, settings.baudDipC1);
    return settings;
}

void WriteRecoveredCobIdFile(const std::filesystem::path& file, const RecoveredProject& project) {
    // Works on a copy, so project is left as it is. Each table is resized to rowsPerTable rows,
    // the full grid the editor writes.
    std::array<DirectionTable, 2> tables = project.tables;
    for (DirectionTable& rows : tables)
        rows.resize(Traits(project.type).rowsPerTable);
    WriteCobIdFile(file, tables[0], tables[1]);
}

} // namespace zantor
