// The desktop program's start-up as src/gui/main.cpp does it, with the program folder given as the
// first argument; it quits as soon as the main window has been shown and painted.
#include "app/Application.h"
#include "app/MainForm.h"
#include "app/MainWindow.h"
#include "platform/QtPorts.h"

#include "QuitWhenShown.h"

#include <QApplication>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    QApplication app(argc, argv);
    QApplication::setApplicationName(zantor::kApplicationTitle);

    zantor::gui::QtPrompter prompter;
    zantor::gui::QtChooser chooser;
    zantor::gui::QtShell shell;
    zantor::gui::Application windows(argv[1], prompter, chooser, shell);
    QuitWhenShown(windows.mainWindow());
    windows.mainWindow().show();
    return app.exec();
}
