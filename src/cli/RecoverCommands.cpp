/*
 * Adds the recover subcommand. It reads the images given by --device0 and --device1, derives a
 * project from them with RecoverProject, then creates the project as new does with the recovered
 * communication values in place. After that it writes the recovered COB-ID file and prints the
 * folder, followed by a note for each thing the images could not tell.
 */
#include "CliPorts.h"
#include "Commands.h"

#include "app/ProjectForms.h"
#include "image/ImageRecovery.h"
#include "workspace/Workspace.h"

#include <iostream>
#include <memory>

namespace zantor::cli {

namespace {

struct Options {
    std::string projects;
    std::string name;
    // Indexed by device number: images[0] comes from --device0 and images[1] from --device1.
    std::array<std::string, 2> images;
};

} // namespace

void AddRecoverCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* command = app.add_subcommand(
        "recover",
        "Create the project NAME in DIR as new does, its settings and COB-ID tables read from the "
        "images of its devices (bank1.bin or a firmware file), so that building it again gives the "
        "same banks 1 and 2. Says what the images cannot tell.");
    command
        ->add_option("--projects", options->projects,
                     "the folder that holds the projects; by default PROJECTS of the data folder")
        ->type_name("DIR");
    command->add_option("NAME", options->name, "the new project's name")->required();
    for (Device device : kDevices) {
        const std::string n = std::to_string(device.number());
        command
            ->add_option("--device" + n, options->images[device.number()],
                         "the image or firmware of Device " + n + " (its table " +
                             DirectionName(device.direction()) + ")")
            ->type_name("FILE");
    }
    command->callback([options, command, &exitCode] {
        // Both options are optional to CLI11, so needing at least one of them is checked here.
        if (options->images[0].empty() && options->images[1].empty())
            throw AppError("recover needs --device0 FILE, --device1 FILE or both.");
        // Everything is read before the project is made, so a refused image leaves no project behind.
        std::array<std::optional<DeviceImageFile>, 2> images;
        for (std::size_t d = 0; d < 2; ++d)
            if (!options->images[d].empty())
                images[d] = {options->images[d], ReadImageFile(options->images[d])};
        const RecoveredProject project = RecoverProject(images);

        Workspace workspace;
        StderrPorts ports;
        ProjectForms forms(workspace, ports, ports);
        // pargen.xml is written by the new project's own default step, with the recovered values.
        forms.communication.values = RecoveredSettings(project, forms.communication.values);
        if (!forms.newProject.Create(ProjectsFolder(*command, options->projects), options->name)) {
            exitCode = kFailed;
            return;
        }
        // Written only once Create has succeeded, into the new workspace's cobid path.
        WriteRecoveredCobIdFile(workspace.Files().cobid(), project);
        std::cout << workspace.ProjectFolder() << "\n";
        for (const std::string& line : project.untold)
            std::cout << "note: " << line << "\n";
        exitCode = kDone;
    });
}

} // namespace zantor::cli
