#include "Commands.h"

#include "image/ImageInspect.h"
#include "project/ProjectCheck.h"
#include "project/ProjectDiff.h"

#include <iostream>
#include <memory>

namespace zantor::cli {

namespace {

struct Options {
    std::string project;
    std::string before;
    std::string after;
};

// Lines after the first of a message stand indented under it.
std::string Indented(const std::string& text) {
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

std::string Counted(std::size_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

int Check(const std::string& project) {
    const CheckReport report = CheckProject(project);
    std::size_t errors = 0, warnings = 0;
    for (const Finding& f : report.findings) {
        const bool error = f.kind == Finding::Kind::Error;
        (error ? errors : warnings)++;
        std::cout << (error ? "error: " : "warning: ") << Indented(f.text) << "\n";
    }
    if (report.findings.empty()) {
        std::cout << "no problems\n";
        return kDone;
    }
    std::cout << Counted(errors, "error") << ", " << Counted(warnings, "warning") << "\n";
    return errors > 0 ? kFailed : kDiffers;
}

std::string Replacements(const std::vector<std::uint32_t>& ids, NetworkType form) {
    std::string text;
    for (std::uint32_t id : ids)
        text += (text.empty() ? "" : ", ") + HexCobId(id, form);
    return text;
}

int Diff(const std::string& before, const std::string& after) {
    const ProjectDiff diff = DiffProjects(before, after);
    if (diff.Same()) {
        std::cout << "same meaning\n";
        return kDone;
    }
    for (const SettingChange& s : diff.settings)
        std::cout << "setting " << ElementName(s.setting) << ": " << s.before << " -> " << s.after << "\n";
    for (const MappingChange& m : diff.mappings) {
        std::cout << DirectionName(m.direction) << ": ";
        const std::string original = HexCobId(m.original, diff.idForm);
        switch (m.kind) {
        case MappingChange::Kind::Added:
            std::cout << "added " << original << " -> " << Replacements(m.after, diff.idForm);
            break;
        case MappingChange::Kind::Removed:
            std::cout << "removed " << original << " -> " << Replacements(m.before, diff.idForm);
            break;
        case MappingChange::Kind::Changed:
            std::cout << "changed " << original << " -> " << Replacements(m.after, diff.idForm) << " (was "
                      << Replacements(m.before, diff.idForm) << ")";
            break;
        }
        std::cout << "\n";
    }
    return kDiffers;
}

} // namespace

void AddCheckCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* check = app.add_subcommand(
        "check", "List every problem of the project: errors (exit 1), or only warnings (exit 2).");
    check->add_option("--project", options->project, "the project folder")
        ->required()
        ->type_name("DIR")
        ->check(CLI::ExistingDirectory);
    check->callback([options, &exitCode] { exitCode = Check(options->project); });

    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compare two project folders by meaning: settings and COB-ID mappings; exit 2 if they differ.");
    diff->add_option("DIR_A", options->before, "the project before")
        ->required()
        ->check(CLI::ExistingDirectory);
    diff->add_option("DIR_B", options->after, "the project after")->required()->check(CLI::ExistingDirectory);
    diff->callback([options, &exitCode] { exitCode = Diff(options->before, options->after); });
}

} // namespace zantor::cli
