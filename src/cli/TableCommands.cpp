#include "CliPorts.h"
#include "Commands.h"

#include "canopen/EditorBase.h"
#include "canopen/TableRegistry.h"
#include "canopen/TableTransfer.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "project/CanopenCheck.h"
#include "settings/StartupSettings.h"
#include "workspace/Workspace.h"

#include <iostream>
#include <memory>

namespace zantor::cli {

namespace fs = std::filesystem;

namespace {

struct Options {
    std::string project;
    std::string table;
    std::string workbook;
};

// Runs an editor on a project folder as the window would.
struct Session {
    Workspace workspace;
    StderrPorts ports;
    std::unique_ptr<canopen::EditorBase> editor;

    explicit Session(const Options& o) {
        // The CANopen tables do not depend on the communication values, so a pargen.xml that cannot be
        // read does not stop them.
        static_cast<void>(OpenProjectForCommand(workspace, o.project));
        editor = canopen::FindTable(o.table)->makeForm(workspace, ports, ports);
        editor->Load();
    }
};

} // namespace

void AddTableCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* table = app.add_subcommand("table", "Import a CANopen table from a workbook, or export it.");
    table->require_subcommand(1);
    std::vector<std::string> names;
    for (const canopen::TableKind& kind : canopen::Tables())
        names.push_back(kind.name);

    auto addCommon = [&](CLI::App* command) {
        command->add_option("--project", options->project, "the project folder")
            ->required()
            ->type_name("DIR")
            ->check(CLI::ExistingDirectory);
        command->add_option("--table", options->table, "the table")
            ->required()
            ->type_name("NAME")
            ->check(CLI::IsMember(names));
    };

    CLI::App* importCommand = table->add_subcommand(
        "import",
        "Load the table from DIR/NAME.xml, replace it by the sheet NAME of the workbook FILE "
        "(.xls, .xlsx or .ods, or the .csv that export writes), then save it as OK does. Nothing is "
        "saved when the sheet is missing or a record cannot be taken.");
    addCommon(importCommand);
    importCommand->add_option("FILE", options->workbook, "the workbook")->required();
    importCommand->callback([options, &exitCode] {
        Session session(*options);
        canopen::ImportReport report = canopen::WorksheetImport(options->workbook, options->table,
                                                                *session.editor, {.savedAtOnce = true});
        if (!report.Complete()) {
            throw AppError(canopen::ImportMessage(report, options->workbook, options->table) +
                           " The project file was not changed.");
        }
        if (std::string skipped = session.editor->SkippedRecordsMessage(); !skipped.empty())
            throw AppError(skipped + " The project file was not changed.");
        session.editor->Save();
        std::cout << report.taken << " records taken\n";
        // The editors take any text; what the gateway could not use is said, the table being saved.
        const std::vector<Finding> findings = CheckCanopenTable(options->project, options->table);
        for (const Finding& f : findings)
            std::cerr << "warning: " << f.text << "\n";
        exitCode = findings.empty() ? kDone : kWarned;
    });

    CLI::App* exportCommand =
        table->add_subcommand("export", "Load the table from DIR/NAME.xml and write DIR/NAME.csv.");
    addCommon(exportCommand);
    exportCommand->callback([options, &exitCode] {
        Session session(*options);
        // A partial export would pass for the whole table in a script.
        if (!session.editor->LoadedWhole())
            throw AppError("The table " + options->table +
                           " was not exported, since its files were not read whole.");
        session.editor->Export();
        std::cout << canopen::ExportFile(options->project, options->table).string() << "\n";
        exitCode = kDone;
    });
}

} // namespace zantor::cli
