#include "CliPorts.h"
#include "Commands.h"

#include "cobid/CobIdForm.h"
#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/ProjectLock.h"
#include "settings/StartupSettings.h"
#include "workspace/Workspace.h"

#include <iostream>
#include <memory>

namespace zantor::cli {

namespace {

struct Options {
    std::string project;
    std::string direction;
    std::string file;
};

// The COB-ID editor on a project folder, shown as the window would show it.
struct Session {
    Workspace workspace;
    StderrPorts ports;
    CobIdForm form{workspace, ports, ports};
    std::size_t table;

    explicit Session(const Options& o) : table(o.direction == "1" ? 1 : 0) {
        // The network type decides which rows and identifiers the tables take, so a pargen.xml that
        // cannot be read stops the command, where the start-up would pass over it.
        if (const std::string unread = OpenProjectForCommand(workspace, o.project); !unread.empty())
            throw AppError(unread + "\nThe COB-ID tables were not touched.");
        if (!form.MayOpen()) throw AppError("The COB-ID tables were not touched.");
        form.FormShow();
        // A table read only in part would lose the rest at the save.
        if (ports.shown != 0) throw AppError("The COB-ID tables were not touched.");
    }
};

void AddOptions(CLI::App* command, Options& o) {
    command->add_option("--project", o.project, "the project folder")
        ->required()
        ->type_name("DIR")
        ->check(ExistingFolder());
    command->add_option("--direction", o.direction, "0: Device 0 to Device 1, 1: Device 1 to Device 0")
        ->required()
        ->type_name("0|1")
        ->check(CLI::IsMember({"0", "1"}));
    command->add_option("FILE", o.file, "the CSV file")->required();
}

} // namespace

void AddCobIdCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* cobid =
        app.add_subcommand("cobid", "Export a COB-ID table to a CSV file, or import it from one.");
    cobid->require_subcommand(1);

    CLI::App* exportCommand = cobid->add_subcommand(
        "export",
        "Write the direction's table of DIR/CanCanCobID.xml as FILE: original, modified, description.");
    AddOptions(exportCommand, *options);
    exportCommand->callback([options, &exitCode] {
        Session session(*options);
        WriteFileAtomic(options->file, session.form.ExportCsv(session.table));
        exitCode = kDone;
    });

    CLI::App* importCommand = cobid->add_subcommand(
        "import",
        "Replace the direction's table by FILE (original, modified, description; commas or semicolons; "
        "a header line or none), checking every COB-ID as the editor does, then save CanCanCobID.xml. A "
        "bad line refuses the whole file; warnings, after saving, exit 2.");
    AddOptions(importCommand, *options);
    importCommand->callback([options, &exitCode] {
        // Held from the load to the save, so that another writer's tables are neither lost nor mixed in.
        const ProjectLock lock(options->project);
        Session session(*options);
        const std::vector<std::string> warnings = session.form.ImportCsv(
            session.table, ReadFileBytes(options->file, kMaxTableFileBytes, "CSV file"));
        if (!session.form.Ok().accepted) throw AppError("CanCanCobID.xml was not changed.");
        for (const std::string& warning : warnings)
            std::cerr << "warning: " << warning << "\n";
        exitCode = warnings.empty() ? kDone : kWarned;
    });
}

} // namespace zantor::cli
