/*
 * Tests the main window and the boxes its prompter shows, with the application built by
 * test::AppFixture. A modal window blocks inside click() or trigger(). So each such test first
 * queues a QTimer::singleShot(0): its lambda runs inside the modal's own event loop, inspects
 * whatever is up and closes it, and only then does control return to the test. Buttons, actions
 * and labels are found by object name. The fixture's recording prompter and shell show what was
 * asked or opened. One test covers start-up in an empty folder and the settings file written on
 * close.
 */
#include "app/MainWindow.h"
#include "AppFixture.h"
#include "app/AboutWindow.h"
#include "app/Application.h"
#include "app/Logo.h"
#include "platform/QtPorts.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

using namespace zantor;

namespace {

// Shows one box through the prompter and reports the icon it had, closing it with its first button.
QMessageBox::Icon IconOf(const std::function<void(gui::QtPrompter&)>& show) {
    // -1 is no QMessageBox icon, so a box that never appeared cannot be mistaken for NoIcon.
    QMessageBox::Icon icon = QMessageBox::Icon(-1);
    // Queued before the box exists; it runs in the event loop the box starts, so the icon is read
    // before show returns.
    QTimer::singleShot(0, [&icon] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            icon = box->icon();
            // Clicking the first button closes the box, so the prompter call returns.
            box->buttons().first()->click();
        }
    });
    gui::QtPrompter prompter;
    show(prompter);
    return icon;
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void startUpInAnEmptyFolderAndCloseWithX() {
        test::AppFixture f;
        // The fixture unpacks into the executable's folder, the recording prompter, chooser and
        // shell, and the application.
        auto& [exe, prompter, chooser, shell, app] = f;
        gui::MainWindow& main = app.mainWindow();
        main.show();

        // No project is open, so the caption is the base caption alone.
        QCOMPARE(main.windowTitle(), QString(kBaseCaption));
        // Starting in an empty folder creates MASTER and PROJECTS.
        QVERIFY(std::filesystem::is_directory(exe / "MASTER"));
        QVERIFY(std::filesystem::is_directory(exe / "PROJECTS"));
        for (const char* name : {"NewProject", "OpenProject", "SetCommunication", "SetCobIDAccess",
                                 "CreateBin", "CreateBin1", "About", "LbButton1"})
            QVERIFY2(main.findChild<QPushButton*>(name), name);
        auto* status = main.findChild<QLabel*>("Labelstate");
        QVERIFY(status && status->isHidden());
        QCOMPARE(status->text(), QString("---"));

        // Closing writes the settings file with an empty last project name.
        main.findChild<QPushButton*>("LbButton1")->click();
        QVERIFY(!main.isVisible());
        QCOMPARE(QString::fromStdString(test::ReadText(exe / kSettingsFileName)),
                 QString("[lastproj]\nprojectname=\n"));
        QVERIFY(prompter.all.empty());
    }

    // The menus reach every window the steps do not, by the names --show takes; the editors need a project.
    void theMenuBarReachesTheOtherWindows() {
        test::AppFixture f;
        gui::MainWindow& main = f.app.mainWindow();
        main.show();
        auto* bar = main.findChild<QMenuBar*>("MainMenu");
        QVERIFY(bar);
        QStringList menus;
        for (QAction* menu : bar->actions())
            menus << menu->text();
        QCOMPARE(menus, QStringList({"&CANopen", "&Tools", "&Help"}));
        // The four steps stay as they are, below the menus.
        for (const char* name : {"NewProject", "OpenProject", "SetCommunication", "SetCobIDAccess", "CreateBin",
                                 "CreateBin1", "About", "LbButton1"})
            QVERIFY2(main.findChild<QPushButton*>(name)->isVisible(), name);

        main.findChild<QAction*>("MenuSdo")->trigger(); // a window opened here would block the test
        // Without a project, this entry only prompts kOpenProjectFirst.
        QCOMPARE(f.prompter.all, std::vector<std::string>{kOpenProjectFirst});

        // With a project open, each entry opens its own dialog modally.
        f.newProject("P");
        struct Case {
            const char* action;
            const char* text;
            const char* window;
        } const cases[] = {
            {"MenuSdo", "&SDO Access", "TFsdo"},
            {"MenuRpdodef", "Translate &PDO", "TFpdo"},
            {"MenuSdopdo", "S&tore PDO", "TFInfopdo"},
            {"MenuEmcydef", "Translate &EMCY", "TFemcy"},
            {"MenuEmcyword", "EMCY &Word", "TFWemcy"},
            {"MenuXml", "&XML Reader && Writer", "TFXML"},
            {"MenuHelpWindow", "&Help", "TFHelp"},
            {"MenuAbout", "&About", "TFAbout"},
        };
        for (const Case& c : cases) {
            auto* action = main.findChild<QAction*>(c.action);
            QVERIFY2(action, c.action);
            QCOMPARE(action->text(), QString(c.text));
            QString shown;
            // Runs inside the modal loop that trigger starts: it records which dialog is modal and
            // rejects it, so trigger returns.
            QTimer::singleShot(0, [&shown] {
                if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                    shown = modal->objectName();
                    modal->reject();
                }
            });
            action->trigger();
            QCOMPARE(shown, QString(c.window));
        }
        // Help is also reachable with F1.
        QCOMPARE(main.findChild<QAction*>("MenuHelpWindow")->shortcut(), QKeySequence(Qt::Key_F1));
    }

    void aboutOpensModallyAndLinksToTheProductPage() {
        test::AppFixture f;
        auto& [exe, prompter, chooser, shell, app] = f;
        gui::AboutWindow& about = app.aboutWindow();

        bool wasModal = false;
        // Runs in the About window's modal loop: the logo click and the link each open an address
        // through the shell, then OK closes the window.
        QTimer::singleShot(0, [&] {
            wasModal = about.isVisible() && about.isModal();
            emit about.findChild<gui::Logo*>("Image2")->clicked();
            emit about.findChild<QLabel*>("Label4")->linkActivated("");
            about.findChild<QPushButton*>("OK")->click();
        });
        app.mainWindow().findChild<QPushButton*>("About")->click();
        QVERIFY(wasModal);
        QCOMPARE(about.windowTitle(), QString("About..."));
        QCOMPARE(shell.urls.size(), std::size_t(2));
        // Both routes open the same address.
        QCOMPARE(shell.urls[0], shell.urls[1]);
        QCOMPARE(QString::fromStdString(shell.urls[0]),
                 QString("https://www.quorvane.example/HOME/default.asp?frompg=KB40913RT"));
    }

    void onlyTheTypedBoxesCarryAnIcon() {
        // Message shows no icon, Error shows Critical and Confirm shows Question.
        QCOMPARE(IconOf([](gui::QtPrompter& p) { p.Message("Project not valid"); }), QMessageBox::NoIcon);
        QCOMPARE(IconOf([](gui::QtPrompter& p) { p.Error("Cannot create file"); }), QMessageBox::Critical);
        QCOMPARE(IconOf([](gui::QtPrompter& p) { p.Confirm("Overwrite?"); }), QMessageBox::Question);
    }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
