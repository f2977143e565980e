/*
 * Adds the build, firmware and update subcommands, which share one Options record filled in by
 * CLI11 and read by whichever subcommand's callback runs. Build turns the project's pargen.xml and
 * CanCanCobID.xml into bank files. Firmware patches those banks into a copy of an S-record
 * template and reports each bank through Report. Update does both in a single call. Each path
 * holds a ProjectLock on the project folder for as long as it reads or writes there. Each callback
 * sets exitCode, and a thrown AppError ends the command.
 */
#include "Commands.h"

#include "firmware/FirmwarePatcher.h"
#include "image/DeviceUpdate.h"
#include "platform/ProjectLock.h"
#include "workspace/ProjectLayout.h"
#include "workspace/Workspace.h"

#include <algorithm>
#include <iostream>
#include <memory>

namespace zantor::cli {

namespace fs = std::filesystem;

namespace {

// Fields are filled only for the options the chosen subcommand declares; device stays empty unless
// --device was given.
struct Options {
    std::string project;
    std::optional<Device> device;
    std::string templateFile;
    std::string banks;
};

// Reads a comma list such as "1,2" into one flag per bank, with index 0 for bank 1. Every item
// must be a single digit from 1 to 5, so "1,", ",2" and "12" all throw. Duplicates like "1,1" are
// accepted.
std::array<bool, 5> ParseBanks(const std::string& text) {
    std::array<bool, 5> banks{};
    std::size_t start = 0;
    // The <= lets the text after the last comma be read: for "1,2", "1" gives start 2, "2" gives
    // end 3 and start 4, and the loop ends.
    while (start <= text.size()) {
        std::size_t end = std::min(text.find(',', start), text.size());
        std::string item = text.substr(start, end - start);
        if (item.size() != 1 || item[0] < '1' || item[0] > '5')
            throw CLI::ValidationError("--banks",
                                       "takes bank numbers 1 to 5 separated by commas, not '" + text + "'");
        banks[item[0] - '1'] = true;
        start = end + 1;
    }
    return banks;
}

void Build(const fs::path& project, Device device) {
    const layout::ProjectFiles files{project};
    // Declared before the BankSet and the build, so the lock covers the whole build and is
    // released only after the set is destroyed.
    const ProjectLock lock(project);
    BankSet set;
    BuildDeviceFiles(set, files.pargen(), files.cobid(), files.bin(), device);
}

// notWritten: what a stop leaves as it was.
int Report(const FirmwareOutcome& outcome, const fs::path& templateFile,
           const char* notWritten = "The new firmware file was not written.") {
    if (outcome.stopped) std::cerr << outcome.message << "\n";
    // Each bank is paired with whether it was placed and sorted by bank number, so the printout is
    // in bank order whichever list a bank came from.
    std::vector<std::pair<int, bool>> lines;
    for (int bank : outcome.placed)
        lines.emplace_back(bank, true);
    for (int bank : outcome.notPlaced)
        lines.emplace_back(bank, false);
    std::sort(lines.begin(), lines.end());
    for (auto [bank, placed] : lines)
        std::cout << "bank " << bank << (placed ? " placed" : " not placed") << "\n";
    if (outcome.stopped) {
        std::error_code ec;
        // The default template lies in the data folder, so say where it was looked for.
        if (!fs::is_regular_file(templateFile, ec))
            std::cerr << "No firmware template at " << templateFile.string() << " (see --template).\n";
        std::cerr << notWritten << "\n";
        return kFailed;
    }
    // A finished run exits 0 when every bank was placed and 2 (kNotPlaced) when some were not; a
    // stop exits 1.
    return outcome.notPlaced.empty() ? kDone : kNotPlaced;
}

PatcherValues FirmwareValues(const fs::path& project, const fs::path& templateFile) {
    const layout::ProjectFiles files{project};
    // The output file's name is derived from the template's name by NewFirmwareName and is written
    // into the project folder.
    return {templateFile, files.bin(), project, layout::NewFirmwareName(templateFile)};
}

int Firmware(const fs::path& project, const fs::path& templateFile, const std::array<bool, 5>& banks) {
    const ProjectLock lock(project);
    return Report(FirmwarePatcher().BuildFirmwareFile(FirmwareValues(project, templateFile), banks),
                  templateFile);
}

int Update(const fs::path& project, const fs::path& templateFile, Device device) {
    const layout::ProjectFiles files{project};
    const ProjectLock lock(project);
    BankSet set;
    // Update takes the product variant's default banks and offers no --banks choice.
    return Report(
        BuildDeviceAndFirmware(set, files.pargen(), files.cobid(), FirmwareValues(project, templateFile),
                               BanksTakingPart(ProductVariant), device),
        templateFile, "Nothing was written: the bank files, bankg.c and the firmware are as they were.");
}

CLI::Option* AddProject(CLI::App* command, Options& o) {
    return command->add_option("--project", o.project, "the project folder")
        ->required()
        ->type_name("DIR")
        ->check(ExistingFolder());
}

CLI::Option* AddDevice(CLI::App* command, Options& o) {
    // Required, so the callbacks can dereference options->device.
    return AddDeviceOption(command, o.device, "the device, 0 or 1")->required();
}

CLI::Option* AddTemplate(CLI::App* command, Options& o) {
    return command
        ->add_option("--template", o.templateFile,
                     "the S-record firmware template; by default MASTER/KS40913RT.sx of the data folder")
        ->type_name("FILE");
}

fs::path TemplateFile(const CLI::App& command, const Options& o) {
    // An explicit --template wins; otherwise the path is built from --data-dir or the program's
    // data folder.
    if (!o.templateFile.empty()) return o.templateFile;
    return DataFolder(command) / layout::kMasterFolder / layout::kTemplateName;
}

} // namespace

void AddBuildCommands(CLI::App& app, int& exitCode) {
    // One Options object is shared by all three subcommands; each callback keeps it alive by
    // capturing the shared_ptr.
    auto options = std::make_shared<Options>();

    CLI::App* build = app.add_subcommand(
        "build", "Build the image of the device from DIR/pargen.xml and DIR/CanCanCobID.xml and write "
                 "bank1.bin .. bank5.bin and bankg.c into DIR/bin.");
    AddProject(build, *options);
    AddDevice(build, *options);
    build->callback([options, &exitCode] {
        Build(options->project, *options->device);
        exitCode = kDone;
    });

    CLI::App* firmware = app.add_subcommand(
        "firmware", "Patch the banks of DIR/bin into a copy of the template and write DIR/New_<template "
                    "name>; prints \"bank N placed\" or \"bank N not placed\" for each bank.");
    AddProject(firmware, *options);
    AddTemplate(firmware, *options);
    firmware
        ->add_option("--banks", options->banks, "banks to patch, by default 1,2; bank 1 is always patched")
        ->type_name("1,2");
    firmware->callback([options, firmware, &exitCode] {
        std::array<bool, 5> banks =
            options->banks.empty() ? BanksTakingPart(ProductVariant) : ParseBanks(options->banks);
        exitCode = Firmware(options->project, TemplateFile(*firmware, *options), banks);
    });

    CLI::App* update = app.add_subcommand("update", "build, then firmware.");
    AddProject(update, *options);
    AddDevice(update, *options);
    AddTemplate(update, *options);
    update->callback([options, update, &exitCode] {
        exitCode = Update(options->project, TemplateFile(*update, *options), *options->device);
    });
}

} // namespace zantor::cli
