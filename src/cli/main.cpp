#include "Commands.h"
#include "platform/Console.h"

#include <algorithm>
#include <initializer_list>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

int main(int argc, char** systemArgv) {
    using namespace zantor::cli;
    // Piped output is the same bytes on every system; arguments are UTF-8 inside.
    zantor::UseBinaryStandardStreams();
    std::vector<std::string> arguments = zantor::CommandLineArguments(argc, systemArgv);
    std::vector<char*> argvUtf8;
    for (std::string& argument : arguments)
        argvUtf8.push_back(argument.data());
    argvUtf8.push_back(nullptr);
    argc = int(arguments.size());
    char** argv = argvUtf8.data();
    CLI::App app(
        "Builds the configuration image of a CAN-to-CAN gateway device, works on its CANopen tables, "
        "and checks, compares and inspects projects and images, without a display.",
        "zantor-cli");
    AddProgramOptions(app);
    app.require_subcommand(1);
    app.footer(
        "Exit codes: 0 done; 1 stopped or failed, with the reason on stderr; 2 (firmware, update) done, "
        "but a bank was not placed: the template has no record in its range; 2 (inspect --project) the "
        "image differs, (check) warnings only, (diff) the projects differ. check exits 1 when it found "
        "errors.");

    // The groups of subcommands, each with the names it adds. A run that names its command first
    // builds that group alone, as building the options of every command is much of the program's
    // start; help, the version and anything else build them all.
    struct Group {
        std::initializer_list<std::string_view> names;
        void (*add)(CLI::App&, int&);
    };
    const Group groups[] = {
        {{"build", "firmware", "update"}, AddBuildCommands},
        {{"table"}, AddTableCommands},
        {{"cobid"}, AddCobIdCommands},
        {{"new"}, AddProjectCommands},
        {{"inspect"}, AddInspectCommands},
        {{"check", "diff"}, AddCheckCommands},
        {{"recover"}, AddRecoverCommands},
    };
    const Group* named = nullptr;
    for (const Group& group : groups)
        if (argc > 1 && std::find(group.names.begin(), group.names.end(), argv[1]) != group.names.end())
            named = &group;
    int exitCode = kFailed;
    for (const Group& group : groups)
        if (!named || named == &group) group.add(app, exitCode);

    try {
        auto known = [&](const std::string& name) {
            for (const CLI::App* command : app.get_subcommands({}))
                if (command->get_name() == name) return true;
            return false;
        };
        if (argc > 1 && argv[1][0] != '-' && !known(argv[1]))
            throw CLI::ParseError(std::string("unknown command '") + argv[1] + "'",
                                  CLI::ExitCodes::ExtrasError);
        app.parse(argc, argv);
        return exitCode;
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return app.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        // A usage error is one line, pointing to the help.
        std::cerr << "zantor-cli: " << e.what() << ". Run with --help for more information.\n";
    } catch (const std::exception& e) {
        std::cerr << e.what() << "\n";
    }
    return kFailed;
}
