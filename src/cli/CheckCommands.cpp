/*
 * Adds the check and diff subcommands, which share one Options record. Check walks the findings of
 * CheckProject and either prints each finding with a final tally or builds one JSON document. Diff
 * prints the result of DiffProjects as lines or as a JSON document. Both run their work inside
 * RunWithJsonError and validate their folders there. Check's exit code is 1 for any error, 2 for
 * warnings only and 0 otherwise; diff exits 2 when the projects differ.
 */
#include "Commands.h"
#include "Json.h"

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
    bool json = false;
};

// Lines after the first of a message stand indented under it.
std::string Indented(const std::string& text) {
    // For "a\nb" this gives "a\n  b", so the following lines line up under the "error: " or
    // "warning: " prefix.
    std::string out;
    for (char c : text) {
        out += c;
        if (c == '\n') out += "  ";
    }
    return out;
}

std::string Counted(std::size_t n, const char* word) {
    // Adds a plural "s" except for exactly one: 1 gives "1 error", and 0 gives "0 errors".
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

int Check(const std::string& project, bool json) {
    const CheckReport report = CheckProject(project);
    std::size_t errors = 0, warnings = 0;
    Json findings = Json::array();
    for (const Finding& f : report.findings) {
        // Any kind other than Error is counted as a warning, so every finding lands in exactly one
        // of the two counts.
        const bool error = f.kind == Finding::Kind::Error;
        (error ? errors : warnings)++;
        if (json) {
            // Each identifier the finding names, with its CANopen role or null.
            Json roles = Json::array();
            for (const NamedCobId& id : f.roles)
                roles.push_back(
                    {{"cobid", id.id}, {"name", id.role.empty() ? Json(nullptr) : Json(id.role)}});
            findings.push_back({{"kind", error ? "error" : "warning"}, {"text", f.text}, {"role", roles}});
        } else {
            std::cout << (error ? "error: " : "warning: ") << Indented(f.text) << "\n";
        }
    }
    // Errors outrank warnings: a report with 3 errors and 5 warnings exits 1, one with only
    // warnings exits 2.
    const int code = errors > 0 ? kFailed : warnings > 0 ? kDiffers : kDone;
    if (json) {
        Json document = JsonDocument("check");
        document["project"] = project;
        document["errors"] = errors;
        document["warnings"] = warnings;
        document["findings"] = findings;
        PrintJson(document);
        return code;
    }
    // With no findings both counts are zero and the code is already kDone, so the tally line is
    // replaced by "no problems".
    if (report.findings.empty()) {
        std::cout << "no problems\n";
        return kDone;
    }
    std::cout << Counted(errors, "error") << ", " << Counted(warnings, "warning") << "\n";
    return code;
}

std::string Replacements(const std::vector<std::uint32_t>& ids, NetworkType form) {
    std::string text;
    for (std::uint32_t id : ids)
        text += (text.empty() ? "" : ", ") + HexCobId(id, form);
    return text;
}

const char* ChangeName(MappingChange::Kind kind) {
    switch (kind) {
    case MappingChange::Kind::Added:
        return "added";
    case MappingChange::Kind::Removed:
        return "removed";
    case MappingChange::Kind::Changed:
        // Changed leaves the switch to share the final return, which also covers any value outside
        // the three named kinds.
        break;
    }
    return "changed";
}

void PrintDiffJson(const std::string& before, const std::string& after, const ProjectDiff& diff) {
    Json document = JsonDocument("diff");
    document["before"] = before;
    document["after"] = after;
    document["same"] = diff.Same();
    // Only Can20A is checked for, so every other network type is reported as "CAN 2.0B".
    document["network"] = diff.idForm == NetworkType::Can20A ? "CAN 2.0A" : "CAN 2.0B";
    document["warnings"] = diff.warnings;
    Json settings = Json::array();
    for (const SettingChange& s : diff.settings)
        settings.push_back({{"setting", ElementName(s.setting)}, {"before", s.before}, {"after", s.after}});
    document["settings"] = settings;
    Json mappings = Json::array();
    for (const MappingChange& m : diff.mappings)
        mappings.push_back({{"direction", DirectionName(m.direction)},
                            {"change", ChangeName(m.kind)},
                            {"original", m.original},
                            {"before", m.before},
                            {"after", m.after}});
    document["mappings"] = mappings;
    PrintJson(document);
}

int Diff(const std::string& before, const std::string& after, bool json) {
    const ProjectDiff diff = DiffProjects(before, after);
    // Warnings go to stderr in both modes, so a JSON run still shows them on stderr as well as in
    // the document.
    for (const std::string& warning : diff.warnings)
        std::cerr << "warning: " << warning << "\n";
    if (json) {
        PrintDiffJson(before, after, diff);
        return diff.Same() ? kDone : kDiffers;
    }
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
    // Reached only when the projects differ, since the same-meaning case has already returned
    // kDone.
    return kDiffers;
}

} // namespace

void AddCheckCommands(CLI::App& app, int& exitCode) {
    // check and diff fill different fields of the same shared Options; only the chosen
    // subcommand's callback reads them.
    auto options = std::make_shared<Options>();
    CLI::App* check = app.add_subcommand(
        "check", "List every problem of the project: errors (exit 1), or only warnings (exit 2).");
    // The folders are checked by the commands, so that a --json run reports a missing one as a document.
    check->add_option("--project", options->project, "the project folder")->required()->type_name("DIR");
    check->add_flag("--json", options->json, "print one JSON document (see the README)");
    check->callback([options, &exitCode] {
        RunWithJsonError(options->json, "check", [&] {
            RequireFolder("--project", options->project);
            exitCode = Check(options->project, options->json);
        });
    });

    CLI::App* diff = app.add_subcommand(
        "diff",
        "Compare two project folders by meaning: settings and COB-ID mappings; exit 2 if they differ.");
    // DIR_A and DIR_B are positional and required, and their folders are checked only inside the
    // callback by RequireFolder.
    diff->add_option("DIR_A", options->before, "the project before")->required();
    diff->add_option("DIR_B", options->after, "the project after")->required();
    diff->add_flag("--json", options->json, "print one JSON document (see the README)");
    diff->callback([options, &exitCode] {
        RunWithJsonError(options->json, "diff", [&] {
            RequireFolder("DIR_A", options->before);
            RequireFolder("DIR_B", options->after);
            exitCode = Diff(options->before, options->after, options->json);
        });
    });
}

} // namespace zantor::cli
