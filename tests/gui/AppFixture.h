#pragma once

// The whole program over recording ports in a fresh program folder, for window tests.

#include "TestSupport.h"
#include "app/Application.h"
#include "app/MainWindow.h"

#include <QPushButton>

namespace zantor::test {

struct AppFixture {
    TempDir exe;
    RecordingPrompter prompter;
    RecordingChooser chooser;
    RecordingShell shell;
    gui::Application app{exe.path().string(), prompter, chooser, shell};

    QPushButton* mainButton(const char* name) { return app.mainWindow().findChild<QPushButton*>(name); }
};

} // namespace zantor::test
