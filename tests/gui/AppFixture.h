#pragma once

// The whole program over recording ports in a fresh program folder, for window tests.

#include "TestSupport.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "canopen/EditorWindow.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>

namespace zantor::test {

struct AppFixture {
    TempDir exe;
    RecordingPrompter prompter;
    RecordingChooser chooser;
    RecordingShell shell;
    gui::Application app{exe.path().string(), prompter, chooser, shell};

    // The editor window of a table, as its own class.
    template <class Window> Window& tableWindow(const char* name) {
        return dynamic_cast<Window&>(app.tableWindow(name));
    }

    QPushButton* mainButton(const char* name) { return app.mainWindow().findChild<QPushButton*>(name); }

    // Makes a project through the New project dialog, as a user would; returns its folder.
    std::filesystem::path newProject(const QString& name) {
        gui::NewProjectDialog& dialog = app.newProjectDialog();
        QTimer::singleShot(0, [&] {
            QTest::keyClicks(dialog.findChild<QLineEdit*>("Edit1"), name);
            dialog.findChild<QPushButton*>("BitBtn1")->click();
        });
        mainButton("NewProject")->click();
        return exe / "PROJECTS" / name.toStdString();
    }
};

} // namespace zantor::test
