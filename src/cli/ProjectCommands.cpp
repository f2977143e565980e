#include "CliPorts.h"
#include "Commands.h"

#include "app/ProjectForms.h"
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

void AddProjectCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(
        "new", "Create the project NAME in the folder DIR with its bin folder and every default file, as the "
               "New project dialog does.");
    command->add_option("--projects", options->projects, "the folder that holds the projects")
        ->required()
        ->type_name("DIR");
    command->add_option("NAME", options->name, "the project's name")->required();
    command->callback([options, &exitCode] {
        Workspace workspace;
        StderrPorts ports;
        ProjectForms forms(workspace, ports, ports);
        // The dialog's own messages have gone to stderr.
        if (!forms.newProject.Create(options->projects, options->name)) {
            exitCode = kFailed;
            return;
        }
        std::cout << workspace.ProjectFolder() << "\n";
        exitCode = kDone;
    });
}

} // namespace zantor::cli
