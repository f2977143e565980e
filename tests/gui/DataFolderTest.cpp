// An installed program: its data in the user's data folder, its help file in share/zantor, and the
// About window naming the data folder.

#include "TestSupport.h"
#include "app/AboutWindow.h"
#include "app/Application.h"
#include "tools/HelpWindow.h"
#include "workspace/Workspace.h"

#include <QLabel>
#include <QTextBrowser>
#include <QTimer>
#include <QtTest>

using namespace zantor;
namespace fs = std::filesystem;

class DataFolderTest : public QObject {
    Q_OBJECT

private slots:
    // The program folder usr/bin and the data folder are kept apart, with the help file under
    // usr/share/zantor. Building the Application must make MASTER and PROJECTS in the data folder
    // and leave the program folder empty.
    void anInstalledProgramKeepsItsDataInTheDataFolder() {
        test::TempDir root;
        const fs::path bin = root / "usr/bin", data = root / "home/.local/share/zantor";
        fs::create_directories(bin);
        test::WriteText(root / "usr/share/zantor/help2.dat", "Installed help\n");
        test::RecordingPrompter prompter;
        test::RecordingChooser chooser;
        test::RecordingShell shell;
        gui::Application app(bin.string(), prompter, chooser, shell, data.string());

        QVERIFY(fs::is_directory(data / "MASTER"));
        QVERIFY(fs::is_directory(data / "PROJECTS"));
        QVERIFY(fs::is_empty(bin));
        QCOMPARE(app.aboutWindow().findChild<QLabel*>("DataFolder")->text(),
                 QString::fromStdString(data.string()));

        QString shown;
        // Queued before showWindow, this runs from the event loop while the help window is shown.
        // It reads the displayed text, then rejects the window so showWindow returns and the
        // comparison can run.
        QTimer::singleShot(0, [&] {
            shown = app.helpWindow().findChild<QTextBrowser*>("RichEdit1")->toPlainText();
            app.helpWindow().reject();
        });
        app.showWindow("help");
        QCOMPARE(shown.trimmed(), QString("Installed help"));
        QVERIFY(prompter.all.empty());
    }
};

QTEST_MAIN(DataFolderTest)
#include "DataFolderTest.moc"
