// The floor for the desktop program's start-up: its main window alone, built by the program's own class
// (so its widgets, icons and texts are the same ones), its commands enabled as the program enables them
// but opening nothing, and no other form or window. Started and shown as StartupDesktop is, on the same
// program folder.
#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "platform/QtPorts.h"
#include "workspace/Workspace.h"

#include "QuitWhenShown.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName(zantor::kApplicationTitle);

    zantor::gui::QtPrompter prompter;
    zantor::gui::QtChooser chooser;
    zantor::gui::QtShell shell;
    zantor::Workspace workspace;
    zantor::gui::MainWindow window(workspace, prompter, chooser, shell, argv[1]);
    zantor::gui::MainWindow::Targets targets;
    const auto nothing = [] { return static_cast<QDialog*>(nullptr); };
    targets.about = targets.communication = targets.cobId = nothing;
    targets.showWindow = [](std::string_view) { return false; };
    targets.newProject = [] { return false; };
    targets.updateDevice = [](zantor::Device) {};
    window.setTargets(std::move(targets));
    QuitWhenShown(window);
    window.show();
    return app.exec();
}
