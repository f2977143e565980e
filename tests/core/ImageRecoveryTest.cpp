/*
 * Round-trips random projects through images and RecoverProject. Each project is built into banks
 * for one device or both, recovered from those images, written again and rebuilt, and the rebuilt
 * banks must equal the images. DiffProjects may then find only the settings and tables of a device
 * that had no image. Further tests check that images no build writes are refused with a message
 * naming the file and the reason. They also check that what images cannot carry, such as
 * descriptions and duplicate originals, is listed in untold.
 */
#include "image/ImageRecovery.h"

#include "image/DeviceImage.h"
#include "platform/AppError.h"
#include "project/ProjectDiff.h"

#include "TestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <random>

namespace zantor {
namespace {

namespace fs = std::filesystem;
using testing::HasSubstr;

using Images = std::array<std::optional<DeviceImageFile>, 2>;

// Writes an identifier in decimal or in lowercase hexadecimal with a 0x prefix: 385 gives "385" or
// "0x181".
std::string Form(std::uint32_t id, bool hex) {
    if (!hex) return std::to_string(id);
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", unsigned(id));
    return text;
}

// A project of random settings and tables, written as a user could have typed it: decimal and hexadecimal
// identifiers, empty rows between filled ones, originals given twice, replacements left empty.
CommunicationSettings WriteRandomProject(const fs::path& folder, std::mt19937& random, NetworkType type,
                                         bool positive) {
    fs::create_directories(folder);
    // pick(n) draws uniformly from 0 to n inclusive, so pick(1) == 1 is a fair coin and pick(9) ==
    // 0 comes one time in ten.
    auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n)(random); };
    CommunicationSettings settings{int(pick(8)), int(pick(8)), ToInt(type), positive, pick(1) == 1, pick(1) == 1};
    test::WriteText(folder / "pargen.xml", SerializeCommunicationSettings(settings));
    const std::uint32_t highest = Traits(type).highestId;
    // Identifiers drawn from a small range now and then, so some originals come twice.
    auto id = [&] { return pick(3) == 0 ? pick(40) : pick(highest); };
    std::array<DirectionTable, 2> tables;
    for (DirectionTable& rows : tables) {
        const std::uint32_t count = pick(60);
        for (std::uint32_t i = 0; i < count; ++i) {
            // About one row in ten stays empty and one replacement in four is left empty. Each
            // identifier is written in decimal or hex at random, and each filled row gets the
            // description "row i".
            if (pick(9) == 0) {
                rows.push_back({});
                continue;
            }
            const std::uint32_t original = id();
            const std::string modified = pick(3) == 0 ? "" : Form(id(), pick(1) == 1);
            rows.push_back({Form(original, pick(1) == 1), modified, "row " + std::to_string(i)});
        }
    }
    WriteCobIdFile(folder / "CanCanCobID.xml", tables[0], tables[1]);
    return settings;
}

BankSet Build(const fs::path& folder, Device device) {
    BankSet set;
    BuildDeviceImage(set, folder / "pargen.xml", folder / "CanCanCobID.xml", device);
    return set;
}

// Treats the built set as a firmware image carrying both banks.
ImageFile Firmware(const BankSet& set) {
    return {.firmware = true, .bank1 = set.banks[0], .bank2 = set.banks[1]};
}

// Writes the recovered project as recover does, over the settings a new project starts with.
void WriteRecovered(const fs::path& folder, const RecoveredProject& project) {
    fs::create_directories(folder);
    // The empty base settings stand for a new project, so whatever the images do not tell keeps
    // that project's values.
    test::WriteText(folder / "pargen.xml", SerializeCommunicationSettings(RecoveredSettings(project, {})));
    WriteRecoveredCobIdFile(folder / "CanCanCobID.xml", project);
}

TEST(ImageRecovery, BuildRecoverBuildGivesTheSameBanks) {
    // The fixed seed draws the same projects on every run, so a failure repeats. 2 types × 2
    // polarities × 3 device choices × 4 rounds make 48 projects, each kept in its own P<run> and
    // R<run> folders.
    std::mt19937 random(20240305);
    test::TempDir dir;
    int run = 0;
    for (NetworkType type : {NetworkType::Can20A, NetworkType::Can20B})
        for (bool positive : {false, true})
            for (int given : {0, 1, 2}) // Device 0, Device 1, both
                for (int round = 0; round < 4; ++round) {
                    const fs::path original = dir / ("P" + std::to_string(run));
                    const fs::path recovered = dir / ("R" + std::to_string(run));
                    ++run;
                    SCOPED_TRACE(original.filename().string() + ": " + Traits(type).name +
                                 (positive ? ", positive" : "") + ", image of " +
                                 (given == 2 ? "both devices" : "Device " + std::to_string(given)));
                    WriteRandomProject(original, random, type, positive);
                    Images images;
                    for (Device device : kDevices)
                        if (given == 2 || given == device.number())
                            images[device.number()] = {"device" + std::to_string(device.number()) + ".sx",
                                                       Firmware(Build(original, device))};
                    const RecoveredProject project = RecoverProject(images);
                    WriteRecovered(recovered, project);
                    for (Device device : kDevices) {
                        // Only devices given an image are rebuilt, and both of their banks must
                        // match that image.
                        if (!images[device.number()]) continue;
                        const BankSet again = Build(recovered, device);
                        EXPECT_EQ(again.banks[0], images[device.number()]->image.bank1);
                        EXPECT_EQ(again.banks[1], *images[device.number()]->image.bank2);
                    }
                    // What differs is what the images do not carry: the settings and table of a device
                    // without an image.
                    const ProjectDiff diff = DiffProjects(original, recovered);
                    // A setting may differ only if it is the baud or dip-switch setting of a
                    // device with no image. A mapping may differ only in a direction whose device
                    // had no image: Can0_to_Can1 belongs to device 0, the other direction to
                    // device 1.
                    for (const SettingChange& change : diff.settings) {
                        const bool ofDevice0 = change.setting == PargenSetting::Boud0 ||
                                               change.setting == PargenSetting::BaudDipC0;
                        const bool ofDevice1 = change.setting == PargenSetting::Boud1 ||
                                               change.setting == PargenSetting::BaudDipC1;
                        EXPECT_TRUE((ofDevice0 && !images[0]) || (ofDevice1 && !images[1]))
                            << "setting " << ElementName(change.setting) << " differs";
                    }
                    for (const MappingChange& change : diff.mappings)
                        EXPECT_FALSE(images[change.direction == Direction::Can0_to_Can1 ? 0 : 1])
                            << "original " << change.original << " differs in a direction with an image";
                }
}

TEST(ImageRecovery, RefusesWhatNoBuildWrites) {
    test::TempDir dir;
    std::mt19937 random(7);
    WriteRandomProject(dir / "A", random, NetworkType::Can20A, true);
    WriteRandomProject(dir / "B", random, NetworkType::Can20B, true);
    // A is Can20A and B is Can20B, so images of A and B disagree on Type, 0 against 1.
    const BankSet a0 = Build(dir / "A", Device::Zero()), a1 = Build(dir / "A", Device::One());
    const BankSet b1 = Build(dir / "B", Device::One());

    // Returns the AppError text, or "recovered" if RecoverProject accepts the images.
    auto refused = [](const Images& images) {
        try {
            RecoverProject(images);
        } catch (const AppError& e) {
            return std::string(e.what());
        }
        return std::string("recovered");
    };
    auto image = [](const BankSet& set, const char* name) {
        return std::optional<DeviceImageFile>({name, Firmware(set)});
    };
    EXPECT_EQ(refused(Images{image(a0, "a0.sx"), image(b1, "b1.sx")}),
              "The images disagree on the setting Type: \"a0.sx\" (Device 0) holds 0, \"b1.sx\" (Device 1) 1.");
    // An image built for Device 1 is given in Device 0's place, and its bank 2 gives it away.
    EXPECT_THAT(refused(Images{image(a1, "a1.sx"), std::nullopt}),
                HasSubstr("\"a1.sx\" holds no image a build of Device 0 writes: bank 2 is that of a Device 1 image"));
    BankSet blank;
    blank.banks[0].fill(0xFF);
    blank.banks[1].fill(0xFF);
    EXPECT_THAT(refused(Images{std::nullopt, image(blank, "blank.sx")}), HasSubstr("bank 1 is 0xFF throughout"));
    BankSet odd = a1;
    // The dip-switch byte at kPortSettingsOffset + 3 must be 0 or 1, the baud code at + 0 must not
    // be 0, and bank 2 must hold no byte a build never writes.
    odd.banks[0][kPortSettingsOffset + 3] = 2;
    EXPECT_THAT(refused(Images{std::nullopt, image(odd, "odd.sx")}), HasSubstr("its dip-switch byte is 2, neither 0 nor 1"));
    odd = a1;
    odd.banks[0][kPortSettingsOffset] = 0;
    EXPECT_THAT(refused(Images{std::nullopt, image(odd, "odd.sx")}), HasSubstr("its baud code is 0"));
    odd = a1;
    odd.banks[1][100] = 0;
    EXPECT_THAT(refused(Images{std::nullopt, image(odd, "odd.sx")}), HasSubstr("bank 2 holds 1 bytes no build writes"));
    EXPECT_EQ(refused(Images{}), "Give the image of at least one device.");
}

TEST(ImageRecovery, SaysWhatTheImagesCannotTell) {
    test::TempDir dir;
    test::WriteText(dir / "pargen.xml", test::PargenText({"2", "7", "0", "1", "1", "0"}));
    // 385 and 0x181 are one original written twice, and the recovered row carries it in hex with
    // neither replacement nor description.
    WriteCobIdFile(dir / "CanCanCobID.xml", {{"385", "0x1a1", "a"}, {"0x181", "", "b"}}, {});
    const RecoveredProject project =
        RecoverProject(Images{DeviceImageFile{"bank1.bin", {.bank1 = Build(dir.path(), Device::Zero()).banks[0]}},
                              std::nullopt});
    // 0x181 twice: the image keeps the last row's replacement, the original itself.
    EXPECT_EQ(project.tables[0], (DirectionTable{{"0x181", "", ""}}));
    EXPECT_TRUE(project.tables[1].empty());
    const CommunicationSettings settings = RecoveredSettings(project, {});
    // Device 1's baud, given as 7, is not in the image and comes back as 5, while the values the
    // image carries return as written.
    EXPECT_EQ(settings, (CommunicationSettings{2, 5, 0, true, true, false}));
    EXPECT_THAT(project.untold, testing::Contains(HasSubstr("no image of Device 1: Boud1 and Baud_Dip_C1")));
    EXPECT_THAT(project.untold, testing::Contains(HasSubstr("no descriptions")));
    EXPECT_THAT(project.untold, testing::Contains(HasSubstr("an original given twice")));
}

} // namespace
} // namespace zantor
