/*
 * Adds the new subcommand, which creates a project through the same ProjectForms new-project step
 * the desktop dialog uses, with the dialog's messages sent to stderr through StderrPorts, and
 * prints the new project folder on success. ProjectsFolder chooses the folder that holds the
 * projects; recover uses it too.
 */
#include "CliPorts.h"
#include "Commands.h"

#include "app/ProjectForms.h"
#include "canopen/TableRegistry.h"
#include "workspace/ProjectLayout.h"
#include "workspace/Workspace.h"

#include <iostream>
#include <memory>

namespace zantor::cli {

namespace {

struct Options {
    std::string projects;
    std::string name;
};

} // namespace

// A given --projects is returned as is. Otherwise the data folder's PROJECTS is created, and a
// failure to create it is not reported here, as the error code is ignored.
std::string ProjectsFolder(const CLI::App& command, const std::string& given) {
    if (!given.empty()) return given;
    // The data folder's PROJECTS, made on first use as the desktop program makes it at start.
    const std::string projects = (DataFolder(command) / layout::kProjectsFolder).string();
    std::error_code ec;
    std::filesystem::create_directories(projects, ec);
    return projects;
}

void AddProjectCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(
        "new", "Create the project NAME in the folder DIR with its bin folder and every default file, as the "
               "New project dialog does.");
    command
        ->add_option("--projects", options->projects,
                     "the folder that holds the projects; by default PROJECTS of the data folder")
        ->type_name("DIR");
    command->add_option("NAME", options->name, "the project's name")->required();
    // The table file names, comma separated, in the registry's default file order, for the footer.
    std::string tables;
    for (const canopen::TableKind* kind : canopen::TablesInDefaultFileOrder())
        tables += std::string(tables.empty() ? "" : ", ") + kind->fileName;
    command->footer(
        std::string("The new project holds ") + layout::kPargen +
        " (the communication settings), the CANopen tables " + tables + " (empty) and the " +
        layout::kBinFolder + " folder. It has no " + layout::kCobId +
        " until its COB-ID tables are saved once (the COB-ID editor's OK, or \"zantor-cli cobid "
        "import\"): until then build and update stop, and check and diff take both tables as empty.");
    // Create's result decides the exit code: kFailed with nothing on stdout, or kDone with the
    // folder printed.
    command->callback([options, command, &exitCode] {
        Workspace workspace;
        StderrPorts ports;
        ProjectForms forms(workspace, ports, ports);
        // The dialog's own messages have gone to stderr.
        if (!forms.newProject.Create(ProjectsFolder(*command, options->projects), options->name)) {
            exitCode = kFailed;
            return;
        }
        std::cout << workspace.ProjectFolder() << "\n";
        exitCode = kDone;
    });
}

} // namespace zantor::cli
