/*
 * Adds table import and table export. Each command opens the project through a Session, which
 * builds the named table's editor from the registry and loads it. Import then replaces the rows
 * from a workbook or, with --eds, appends a data sheet's variables to the sdo table, and saves;
 * export writes the table's CSV. Import holds a ProjectLock from before the load until after the
 * save, then runs the CANopen check and exits with kWarned when it finds anything.
 */
#include "CliPorts.h"
#include "Commands.h"

#include "canopen/EditorBase.h"
#include "canopen/SdoForm.h"
#include "canopen/TableRegistry.h"
#include "canopen/TableTransfer.h"
#include "platform/AppError.h"
#include "platform/Ports.h"
#include "platform/ProjectLock.h"
#include "project/CanopenCheck.h"
#include "settings/StartupSettings.h"
#include "text/IntegerText.h"
#include "workspace/Workspace.h"

#include <iostream>
#include <memory>
#include <optional>

namespace zantor::cli {

namespace fs = std::filesystem;

namespace {

// Filled by CLI11 for both subcommands; node and direction stay empty unless given, and
// indexOffset stays text so SdoForm can judge it.
struct Options {
    std::string project;
    std::string table;
    std::string workbook;
    // --eds: the entries of a device's data sheet added to the SDO table
    std::string eds;
    std::optional<int> node;
    std::optional<int> direction;
    std::string indexOffset = "0";
    bool all = false;
};

// Runs an editor on a project folder as the window would.
struct Session {
    Workspace workspace;
    StderrPorts ports;
    std::unique_ptr<canopen::EditorBase> editor;

    // By the time a callback runs, o.table has passed the IsMember check against the registry's
    // names.
    explicit Session(const Options& o) {
        // The CANopen tables do not depend on the communication values, so a pargen.xml that cannot be
        // read does not stop them.
        static_cast<void>(OpenProjectForCommand(workspace, o.project));
        editor = canopen::FindTable(o.table)->makeForm(workspace, ports, ports);
        editor->Load();
    }
};

// The project's SDO table with the variables of a data sheet added after the entries of a direction.
void ImportEds(const Options& o, int& exitCode) {
    // Every refusal here and the reading of the data sheet come before the lock and the load, so a
    // bad argument or EDS leaves the project untouched.
    if (o.table != SdoForm::kTableName)
        throw AppError("--eds fills only the table sdo, not " + o.table + ".");
    if (!o.direction) throw AppError("--eds needs --direction 0 or 1: the grid the entries go into.");
    if (std::optional<std::string> problem = SdoForm::IndexOffsetProblem(o.indexOffset))
        throw AppError("--index-offset: " + *problem);
    // Dereferenced only after IndexOffsetProblem found nothing wrong with the same text.
    const std::int32_t offset = *IntegerText::Parse(o.indexOffset);
    const canopen::EdsDevice device =
        canopen::ReadEdsFile(o.eds, {.communicationArea = o.all, .nodeId = o.node});
    // Held from the load to the save, so that another writer's rows are neither lost nor mixed in.
    const ProjectLock lock(o.project);
    Session session(o);
    // Saving what was not read would drop the entries that were not.
    if (!session.editor->LoadedWhole())
        throw AppError(
            "The table sdo was not read whole, so nothing was added. The project file was not changed.");
    auto& form = dynamic_cast<SdoForm&>(*session.editor);
    const SdoForm::EdsImportResult result = form.ImportEds(
        device, {.direction = std::size_t(*o.direction), .nodeId = o.node, .indexOffset = offset});
    // Saved only when at least one entry was taken; otherwise the file stays as it was.
    if (result.taken > 0) form.Save();
    std::cout << SdoForm::EdsAddedText(result.taken) << " to direction " << *o.direction << "\n";
    if (!result.leftOut.empty())
        std::cerr << SdoForm::EdsImportMessage(result, result.leftOut.size()).substr(1) << "\n";
    const std::vector<Finding> findings = CheckCanopenTable(o.project, o.table);
    for (const Finding& f : findings)
        std::cerr << "warning: " << f.text << "\n";
    // kWarned when the check found anything or objects were left out, the latter being the exit 2
    // the --eds help names.
    exitCode = findings.empty() && result.leftOut.empty() ? kDone : kWarned;
}

} // namespace

void AddTableCommands(CLI::App& app, int& exitCode) {
    auto options = std::make_shared<Options>();
    CLI::App* table = app.add_subcommand("table", "Import a CANopen table from a workbook, or export it.");
    // Exactly one of import and export must be named.
    table->require_subcommand(1);
    std::vector<std::string> names;
    for (const canopen::TableKind& kind : canopen::Tables())
        names.push_back(kind.name);

    // Both subcommands register --project and --table into the same Options; only one of them
    // runs.
    auto addCommon = [&](CLI::App* command) {
        command->add_option("--project", options->project, "the project folder")
            ->required()
            ->type_name("DIR")
            ->check(ExistingFolder());
        command->add_option("--table", options->table, "the table")
            ->required()
            ->type_name("NAME")
            ->check(CLI::IsMember(names));
    };

    CLI::App* importCommand = table->add_subcommand(
        "import",
        "Load the table from DIR/NAME.xml, replace it by the sheet NAME of the workbook FILE "
        "(.xls, .xlsx or .ods, or the .csv that export writes), then save it as OK does. Nothing is "
        "saved when the sheet is missing or a record cannot be taken. With --eds, add the variables of a "
        "device's data sheet to the table sdo instead.");
    addCommon(importCommand);
    CLI::Option* file = importCommand->add_option("FILE", options->workbook, "the workbook");
    CLI::Option* eds =
        importCommand
            ->add_option("--eds", options->eds,
                         "instead of a workbook, add an entry for each variable of the device's EDS or DCF "
                         "file after the entries of --direction (table sdo only); exit 2 when objects were "
                         "left out")
            ->type_name("FILE")
            ->excludes(file);
    // Node ids are accepted from 1 to 127.
    importCommand
        ->add_option("--node", options->node, "--eds: the device's node id (a DCF's own when not given)")
        ->type_name("N")
        ->check(CLI::Range(1, 127))
        ->needs(eds);
    importCommand->add_option("--direction", options->direction, "--eds: the grid, 0 (CAN 0 requests) or 1")
        ->type_name("0|1")
        ->check(CLI::Range(0, 1))
        ->needs(eds);
    importCommand->add_option("--index-offset", options->indexOffset, "--eds: added to each virtual index")
        ->type_name("K")
        ->needs(eds);
    importCommand->add_flag("--all", options->all, "--eds: the communication area 0x1000-0x1FFF too")
        ->needs(eds);
    importCommand->callback([options, &exitCode] {
        // --eds and FILE exclude each other and neither is required, so having neither is refused
        // here.
        if (!options->eds.empty()) return ImportEds(*options, exitCode);
        if (options->workbook.empty()) throw AppError("table import needs a FILE, or --eds FILE.");
        // Taken before the Session loads, so the load and the save see the same file.
        const ProjectLock lock(options->project);
        Session session(*options);
        canopen::ImportReport report = canopen::WorksheetImport(options->workbook, options->table,
                                                                *session.editor, {.savedAtOnce = true});
        // Both refusals come before Save, so an incomplete sheet or a skipped record leaves the
        // project file unchanged.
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
        // Export takes no ProjectLock; it only reads the table and writes the CSV.
        Session session(*options);
        // A partial export would pass for the whole table in a script.
        if (!session.editor->LoadedWhole())
            throw AppError("The table " + options->table +
                           " was not exported, since its files were not read whole.");
        session.editor->Export();
        // Prints the path of the written CSV.
        std::cout << canopen::ExportFile(options->project, options->table).string() << "\n";
        exitCode = kDone;
    });
}

} // namespace zantor::cli
