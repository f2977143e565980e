#pragma once

// The whole program over recording ports in a fresh program folder, for window tests.

#include "TestSupport.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "canopen/EditorWindow.h"
#include "workspace/Workspace.h"

#include <QDebug>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <functional>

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

// A table editor's form and window over a project in a temporary folder, without the rest of the
// program, and the ways a test reaches the window's controls.
template <class Window, class Form> struct EditorWindowFixture {
    test::TempDir dir;
    Workspace workspace;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    Form form{workspace, prompter, chooser};
    Window window{form, prompter};

    EditorWindowFixture() { workspace.OpenFolder(dir.path().string()); }
    template <class T> T* find(const QString& name) {
        T* child = window.template findChild<T*>(name);
        if (!child) qWarning() << "no control" << name;
        return child;
    }
    QPushButton* button(const QString& name) { return find<QPushButton>(name); }
    // Shows the window modally and runs the checks on it; a check that fails closes it.
    int run(const std::function<void()>& checks) {
        QTimer::singleShot(0, [this, checks] {
            checks();
            if (window.isVisible()) window.reject();
        });
        return window.exec();
    }
    QLineEdit* edit(const QString& name) { return find<QLineEdit>(name); }
    // Types into a field as the user does, so the form hears of it.
    void type(const QString& name, const QString& text) {
        QLineEdit* e = edit(name);
        e->selectAll();
        QTest::keyClicks(e, text);
    }
};

} // namespace zantor::test
