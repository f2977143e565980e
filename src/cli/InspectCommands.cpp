/*
 * Registers the inspect subcommand, which reads a bank or firmware image and either describes it
 * as text, prints its table as CSV, prints one JSON document, or, with --project and --device,
 * compares it with the image that project builds. Each printer calls ReadBank1 on the image's
 * first bank itself and, when the file has a second bank, passes that bank 1 reading to ReadBank2.
 * CLI11 fills a shared Options object that the subcommand's callback captures, and the callback
 * sets the exit code the caller passed by reference.
 */
#include "Commands.h"
#include "Json.h"

#include "cobid/CanopenRole.h"
#include "image/ImageInspect.h"
#include "platform/AppError.h"
#include "workspace/ProjectLayout.h"

#include <cstdio>
#include <iostream>
#include <memory>

namespace zantor::cli {

namespace {

// Cap on the identifiers PrintIds writes out: with 20 ids it writes 16 and then " and 4 more".
constexpr std::size_t kIdsPerLine = 16;

struct Options {
    std::string file;
    std::string project;
    std::optional<Device> device;
    bool csv = false;
    bool json = false;
};

// Shows a settings byte with its meaning, e.g. 1 as "1 (on)" and 7 as "7 (neither 0 nor 1)";
// std::to_string keeps the uint8_t a number rather than a character.
std::string Flag(std::uint8_t byte, const char* on, const char* off) {
    return std::to_string(byte) + " (" + (byte == 0 ? off : byte == 1 ? on : "neither 0 nor 1") + ")";
}

// At least four uppercase hex digits: 42 gives 0x002A, 70000 gives 0x11170.
std::string Offset(std::size_t offset) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%04zX", offset);
    return text;
}

// Formats every identifier as a CAN 2.0A COB-ID; its only callers run after PrintTable has
// returned for any other network type.
void PrintIds(const char* label, const std::vector<std::uint32_t>& ids) {
    std::cout << "  " << label << ":";
    for (std::size_t i = 0; i < ids.size() && i < kIdsPerLine; ++i)
        std::cout << (i == 0 ? " " : ", ") << HexCobId(ids[i], NetworkType::Can20A);
    if (ids.size() > kIdsPerLine) std::cout << " and " << ids.size() - kIdsPerLine << " more";
    std::cout << "\n";
}

// Bank 2 is judged against bank 1's reading; for Other the count of unexpected bytes and the
// offset of the first are shown.
void PrintBank2(const BankImage& bank2, const BankContents& bank1) {
    const Bank2Contents contents = ReadBank2(bank2, bank1);
    std::cout << "Bank 2: ";
    switch (contents.kind) {
    case Bank2Contents::Kind::Blank:
        std::cout << "0xFF throughout\n";
        break;
    case Bank2Contents::Kind::UnmarkedMapHalf:
        std::cout << "the other device's half of the identifier map, nothing marked (a Device 0 image)\n";
        break;
    case Bank2Contents::Kind::Other:
        std::cout << contents.otherBytes << " bytes unlike any build's, the first at offset "
                  << Offset(contents.firstOther) << "\n";
        break;
    }
}

void PrintTable(const BankContents& bank1) {
    if (!bank1.type) {
        std::cout << "Table: not read, as the network type is unknown\n";
        return;
    }
    const NetworkType type = *bank1.type;
    std::cout << (type == NetworkType::Can20A ? "Identifiers listed: " : "Pairs: ") << bank1.entries.size()
              << "\n";
    for (const TableEntry& e : bank1.entries) {
        std::cout << "  " << HexCobId(e.original, type) << " -> " << HexCobId(e.replacement, type);
        // Under CAN 2.0A, what each identifier is on a CANopen network, where it is something.
        const std::optional<CanopenRole> from =
            type == NetworkType::Can20A ? CanopenRoleOf(e.original) : std::nullopt;
        const std::optional<CanopenRole> to =
            type == NetworkType::Can20A ? CanopenRoleOf(e.replacement) : std::nullopt;
        // A "-" stands for the side without a role; an entry where neither side has one gets no
        // CANopen text.
        if (from || to)
            std::cout << "  CANopen: " << (from ? from->name : "-") << " -> " << (to ? to->name : "-");
        std::cout << "\n";
    }
    // The identifier map is compared only for CAN 2.0A, so CAN 2.0B tables end after their
    // entries.
    if (type != NetworkType::Can20A) return;
    if (bank1.mapOnly.empty() && bank1.tableOnly.empty()) {
        std::cout << "Identifier map: agrees with the table\n";
        return;
    }
    std::cout << "Identifier map: disagrees with the table\n";
    if (!bank1.mapOnly.empty()) PrintIds("marked but not listed", bank1.mapOnly);
    if (!bank1.tableOnly.empty()) PrintIds("listed but not marked", bank1.tableOnly);
}

// Settings and table print only for a non-blank bank 1; bank 2 follows when the file has one, and
// bank 1's faults print last, even for a blank bank.
void PrintImage(const ImageFile& image) {
    const BankContents bank1 = ReadBank1(image.bank1);
    if (bank1.blank) {
        // A firmware template, say: its settings bytes would read as nonsense.
        std::cout << "Bank 1: 0xFF throughout, no image in it\n";
    } else {
        const SettingsBytes& s = bank1.settings;
        std::cout << "Baud code: " << DescribeBaudCode(s.baudCode) << "\n"
                  << "Network type: " << DescribeNetworkType(s.networkType) << "\n"
                  << "Positive implementation: " << Flag(s.positive, "on", "off") << "\n"
                  << "Baud rate set with dip switch: " << Flag(s.dip, "yes", "no") << "\n";
        PrintTable(bank1);
    }
    if (image.bank2) PrintBank2(*image.bank2, bank1);
    if (!bank1.faults.empty()) {
        std::cout << "Not as a build writes it:\n";
        for (const std::string& fault : bank1.faults)
            std::cout << "  " << fault << "\n";
    }
}

// CSV has no way to say the type is unknown, so here an unknown type is an error, where PrintImage
// only notes it.
void PrintCsv(const ImageFile& image) {
    const BankContents bank1 = ReadBank1(image.bank1);
    if (!bank1.type)
        throw AppError("The image holds no table that can be read: its network type is " +
                       DescribeNetworkType(bank1.settings.networkType) + ".");
    std::cout << "original,replacement\n";
    for (const TableEntry& e : bank1.entries)
        std::cout << HexCobId(e.original, *bank1.type) << "," << HexCobId(e.replacement, *bank1.type) << "\n";
}

// JSON null when the network type is unknown, otherwise its name.
Json NetworkName(const std::optional<NetworkType>& type) {
    if (!type) return nullptr;
    return *type == NetworkType::Can20A ? "CAN 2.0A" : "CAN 2.0B";
}

// The same readings as PrintImage in one document: settings, network and table appear only for a
// non-blank bank 1, identifierMap only under CAN 2.0A, and bank2 is null when the file has no
// second bank.
Json ImageJson(const std::string& file, const ImageFile& image) {
    const BankContents bank1 = ReadBank1(image.bank1);
    Json document = JsonDocument("inspect");
    document["file"] = file;
    document["format"] = image.firmware ? "firmware" : "bank";
    Json b1{{"blank", bank1.blank}};
    if (!bank1.blank) {
        const SettingsBytes& s = bank1.settings;
        b1["settings"] = {{"baudCode", s.baudCode},
                          {"networkType", s.networkType},
                          {"positive", s.positive},
                          {"dipSwitch", s.dip}};
        b1["network"] = NetworkName(bank1.type);
        Json table = Json::array();
        auto role = [&](std::uint32_t id) {
            const std::optional<CanopenRole> r =
                bank1.type == NetworkType::Can20A ? CanopenRoleOf(id) : std::nullopt;
            return r ? Json(r->name) : Json(nullptr);
        };
        for (const TableEntry& e : bank1.entries)
            table.push_back({{"original", e.original},
                             {"replacement", e.replacement},
                             {"originalRole", role(e.original)},
                             {"replacementRole", role(e.replacement)}});
        // The loop above runs either way; an unknown type still yields null here rather than a
        // list.
        b1["table"] = bank1.type ? table : Json(nullptr);
        if (bank1.type == NetworkType::Can20A)
            b1["identifierMap"] = {{"agrees", bank1.mapOnly.empty() && bank1.tableOnly.empty()},
                                   {"markedNotListed", bank1.mapOnly},
                                   {"listedNotMarked", bank1.tableOnly}};
    }
    b1["faults"] = bank1.faults;
    document["bank1"] = b1;
    if (image.bank2) {
        const Bank2Contents contents = ReadBank2(*image.bank2, bank1);
        // The kind's integer value picks the name, so these must stay in the order of
        // Bank2Contents::Kind's enumerators.
        const char* kinds[] = {"blank", "unmarkedMapHalf", "other"};
        Json b2{{"contents", kinds[static_cast<int>(contents.kind)]}};
        if (contents.kind == Bank2Contents::Kind::Other)
            b2.update({{"otherBytes", contents.otherBytes}, {"firstOther", contents.firstOther}});
        document["bank2"] = b2;
    } else {
        document["bank2"] = nullptr;
    }
    return document;
}

// Builds the device's image from the project's pargen and cobid files into a fresh BankSet,
// compares it with the file's, and returns kDiffers when any difference is found; with json the
// differences form the document's list, else each is one line, or "matches" when there are none.
int Verify(const std::string& file, const ImageFile& image, const std::filesystem::path& project,
           Device device, bool json) {
    const layout::ProjectFiles files{project};
    BankSet expected;
    BuildDeviceImage(expected, files.pargen(), files.cobid(), device);
    const std::vector<ImageDifference> differences = CompareImage(expected, image);
    const int code = differences.empty() ? kDone : kDiffers;
    if (json) {
        Json document = JsonDocument("inspect");
        document["file"] = file;
        document["project"] = project.string();
        document["device"] = device.number();
        document["matches"] = differences.empty();
        Json list = Json::array();
        for (const ImageDifference& d : differences)
            list.push_back({{"what", d.what}, {"expected", d.expected}, {"found", d.found}});
        document["differences"] = list;
        PrintJson(document);
        return code;
    }
    if (differences.empty()) std::cout << "matches\n";
    for (const ImageDifference& d : differences)
        std::cout << d.what << ": expected " << d.expected << ", found " << d.found << "\n";
    return code;
}

} // namespace

void AddInspectCommands(CLI::App& app, int& exitCode) {
    // Shared so that the callback, which runs after parsing, still owns the storage CLI11 writes
    // into.
    auto options = std::make_shared<Options>();
    CLI::App* inspect = app.add_subcommand(
        "inspect", "Show the settings and the COB-ID table of a bank1.bin or firmware FILE; with --project "
                   "and --device, compare it with the image the project builds.");
    inspect->add_option("FILE", options->file, "bank1.bin, or an S-record firmware file")->required();
    CLI::Option* csv =
        inspect->add_flag("--csv", options->csv, "print only the table, as original,replacement lines");
    CLI::Option* project =
        inspect
            ->add_option("--project", options->project,
                         "compare with the image of this project folder; exit 2 if it differs")
            ->type_name("DIR");
    CLI::Option* device = AddDeviceOption(inspect, options->device, "the device the image is for, 0 or 1");
    // CLI11 enforces the pairings: --project and --device need each other, --csv excludes
    // --project, and --json excludes --csv.
    project->needs(device);
    device->needs(project);
    csv->excludes(project);
    inspect->add_flag("--json", options->json, "print one JSON document (see the README)")->excludes(csv);
    inspect->callback([options, &exitCode] {
        RunWithJsonError(options->json, "inspect", [&] {
            // The folder is checked only when --project is given, and before the image is read.
            if (!options->project.empty()) RequireFolder("--project", options->project);
            const ImageFile image = ReadImageFile(options->file);
            if (!options->project.empty()) {
                // needs() makes --device present whenever --project is, and its validator has
                // already refused text that does not parse, so the optional holds a value here.
                exitCode = Verify(options->file, image, options->project, *options->device, options->json);
            } else {
                if (options->json)
                    PrintJson(ImageJson(options->file, image));
                else
                    options->csv ? PrintCsv(image) : PrintImage(image);
                exitCode = kDone;
            }
        });
    });
}

} // namespace zantor::cli
