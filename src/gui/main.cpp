#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "platform/Console.h"
#include "platform/ProgramFolders.h"
#include "platform/QtPorts.h"
#include "tools/SelectStringWindow.h"
#include "workspace/DataFolder.h"

#include <QApplication>
#include <QTimer>

#include <cstdio>

namespace {

QStringList Arguments(int argc, char** argv) {
    // UTF-8 whatever the system's code page: Windows gives argv in the code page of the moment.
    QStringList list;
    for (const std::string& argument : zantor::CommandLineArguments(argc, argv))
        list << QString::fromStdString(argument);
    return list;
}

int Finish(const zantor::gui::CommandLine& commandLine) {
    using Action = zantor::gui::CommandLine::Action;
    if (commandLine.action == Action::Version) {
        const std::string data =
            zantor::DataFolderFor(zantor::ExecutableFolderOfThisProcess(), commandLine.dataDir).string();
        std::printf("zantor %s\ndata folder: %s\n", ZANTOR_VERSION, data.c_str());
        return 0;
    }
    const bool help = commandLine.action == Action::Help;
    std::fputs(commandLine.text.toLocal8Bit().constData(), help ? stdout : stderr);
    return help ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    using Action = zantor::gui::CommandLine::Action;
    // --help and a wrong window name are answered before Qt starts, so they need no display.
    zantor::gui::CommandLine commandLine =
        zantor::gui::ParseCommandLine(Arguments(argc, argv), zantor::gui::Application::ShowNames());
    if (commandLine.action != Action::Run && commandLine.action != Action::NotRecognised)
        return Finish(commandLine);

    QApplication app(argc, argv);
    // Qt has taken its own options (-style, -platform, ...) out of the arguments; the rest must be ours.
    if (commandLine.action == Action::NotRecognised) {
        commandLine =
            zantor::gui::ParseCommandLine(QApplication::arguments(), zantor::gui::Application::ShowNames());
        if (commandLine.action == Action::NotRecognised) commandLine.action = Action::Error;
        if (commandLine.action != Action::Run) return Finish(commandLine);
    }
    // The application's title; not the display name, which Qt would append to every caption.
    QApplication::setApplicationName(zantor::kApplicationTitle);

    zantor::gui::QtPrompter prompter;
    zantor::gui::QtChooser chooser;
    zantor::gui::QtShell shell;
    const std::string executableFolder = zantor::gui::ToStdString(QApplication::applicationDirPath());
    const std::filesystem::path data = zantor::DataFolderFor(executableFolder, commandLine.dataDir);
    // A folder asked for by name must be there; the default one is made as MASTER is, quietly.
    if (const std::string reason = commandLine.dataDir.empty() ? "" : zantor::MakeDataFolder(data);
        !reason.empty()) {
        std::fprintf(stderr, "zantor: --data-dir: cannot make the folder \"%s\": %s\n", data.string().c_str(),
                     reason.c_str());
        return 1;
    }
    zantor::gui::Application windows(executableFolder, prompter, chooser, shell, data.string());
    if (!commandLine.stringsFile.empty()) windows.selectStringForm().stringsFile = commandLine.stringsFile;
    windows.mainWindow().show();
    if (!commandLine.show.empty()) {
        // Once the main window is up.
        QTimer::singleShot(0, &windows.mainWindow(),
                           [&windows, name = commandLine.show] { windows.showWindow(name); });
    }
    return app.exec();
}
