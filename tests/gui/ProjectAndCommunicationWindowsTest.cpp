/*
 * Tests the new-project dialog and the communication window as the main window's buttons open
 * them, with the application built by test::AppFixture. Both open modally. WhileShown queues the
 * test's actions with QTimer::singleShot(0) and then clicks the opener; the actions run inside the
 * dialog's event loop and must close it for click() to return. After the dialog closes, the tests
 * check folders and files under PROJECTS, the caption, the workspace and the recording prompter.
 * The same dialog object is reused between showings, so several tests check what a second showing
 * resets and what it keeps.
 */
#include "AppFixture.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "canopen/TableRegistry.h"
#include "settings/CommunicationWindow.h"
#include "workspace/Workspace.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace zantor;

namespace {

using Fixture = test::AppFixture;

// Runs what the dialog should do once it is on screen, then presses the main window's button.
void WhileShown(QDialog& dialog, QPushButton* opener, const std::function<void()>& act) {
    // act is captured by value and runs once the dialog's event loop spins. It must close the
    // dialog, or opener->click() does not return.
    QTimer::singleShot(0, [&dialog, act] {
        QVERIFY(dialog.isVisible() && dialog.isModal());
        act();
    });
    opener->click();
}

} // namespace

class ProjectAndCommunicationWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void newProjectCreatesTheProjectAndNamesItInTheCaption() {
        Fixture f;
        gui::NewProjectDialog& dialog = f.app.newProjectDialog();
        // Typing the name and pressing Enter in Edit1 accepts the dialog.
        WhileShown(dialog, f.mainButton("NewProject"), [&] {
            QCOMPARE(dialog.windowTitle(), QString("New project"));
            auto* edit = dialog.findChild<QLineEdit*>("Edit1");
            // The name field has the focus as soon as the dialog opens.
            QCOMPARE(dialog.focusWidget(), edit);
            QTest::keyClicks(edit, "Plant2");
            QTest::keyClick(edit, Qt::Key_Return); // Enter confirms
        });
        QVERIFY(!dialog.isVisible());
        QCOMPARE(f.app.mainWindow().windowTitle(), QString(kBaseCaption) + "Plant2");
        std::filesystem::path folder = f.exe / "PROJECTS/Plant2";
        QVERIFY(std::filesystem::is_directory(folder / "bin"));
        // A new project gets a bin folder and a pargen.xml matching what PargenText builds from
        // these six values.
        QCOMPARE(test::ReadText(folder / "pargen.xml"), test::PargenText({"5", "5", "0", "0", "0", "0"}));
        // The table editors write their empty tables, never shown.
        for (const canopen::TableKind& kind : canopen::Tables())
            QCOMPARE(test::ReadText(folder / kind.fileName), "<" + std::string(kind.name) + "/>");
        // No COB-ID file is created with the project.
        QVERIFY(!std::filesystem::exists(folder / "CanCanCobID.xml"));

        // The same name again is refused and the dialog stays; Escape then cancels.
        WhileShown(dialog, f.mainButton("NewProject"), [&] {
            auto* edit = dialog.findChild<QLineEdit*>("Edit1");
            QCOMPARE(edit->text(), QString());
            QTest::keyClicks(edit, "Plant2");
            // BitBtn1 confirms; the name is refused, so the dialog stays open with the typed text
            // kept.
            dialog.findChild<QPushButton*>("BitBtn1")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(edit->text(), QString("Plant2"));
            QTest::keyClick(&dialog, Qt::Key_Escape);
        });
        QVERIFY(!dialog.isVisible());
        // Exactly one message, from the refused name; Escape adds none.
        QCOMPARE(f.prompter.messages,
                 std::vector<std::string>{"Name project not valid because directory already exists"});
        // The project stays open, and the caption keeps naming it.
        QCOMPARE(f.app.mainWindow().windowTitle(), QString(kBaseCaption) + "Plant2");
        QCOMPARE(QString::fromStdString(f.app.workspace().ProjectName()), QString("Plant2"));
    }

    void aNameWithASeparatorIsRefusedAndTheCaptionStays() {
        Fixture f;
        f.newProject("Plant1");
        // Clears the prompts recorded while the project was created, so only this dialog's are
        // compared.
        f.prompter = {};
        gui::NewProjectDialog& dialog = f.app.newProjectDialog();
        WhileShown(dialog, f.mainButton("NewProject"), [&] {
            // A name holding a path separator.
            QTest::keyClicks(dialog.findChild<QLineEdit*>("Edit1"), "a/b");
            dialog.findChild<QPushButton*>("BitBtn1")->click();
            QVERIFY(dialog.isVisible());
            // BitBtn2 cancels the dialog.
            dialog.findChild<QPushButton*>("BitBtn2")->click();
        });
        QCOMPARE(f.prompter.all, std::vector<std::string>{NewProjectForm::kNameHoldsSeparator});
        QCOMPARE(f.app.mainWindow().windowTitle(), QString(kBaseCaption) + "Plant1");
        QVERIFY(!std::filesystem::exists(f.exe / "PROJECTS/a"));
    }

    // With no project open the steps that read or write project files say so, and open nothing.
    void theStepsNeedAnOpenProject() {
        Fixture f;
        for (const char* name : {"SetCommunication", "SetCobIDAccess", "CreateBin", "CreateBin1"}) {
            // Reset on each pass, so each button must record exactly one prompt.
            f.prompter = {};
            f.mainButton(name)->click(); // a window opened here would block the test
            QCOMPARE(f.prompter.all, std::vector<std::string>{kOpenProjectFirst});
        }
        // None of the steps created anything.
        QVERIFY(std::filesystem::is_empty(f.exe / "PROJECTS"));
    }

    void editXmlModeEditsTheCallersTextAndNewProjectResetsTheMode() {
        Fixture f;
        gui::NewProjectDialog& dialog = f.app.newProjectDialog();
        // In EditXml mode the dialog edits the text handed to it and creates no project. exec is
        // called directly here rather than through the main window.
        dialog.setMode(gui::NewProjectDialog::Mode::EditXml);
        dialog.editXml().text = "<node>";
        QTimer::singleShot(0, [&] {
            QCOMPARE(dialog.windowTitle(), QString("Edit XML"));
            // The first label found is hidden in this mode; the main window's opening shows it
            // again.
            QVERIFY(!dialog.findChild<QLabel*>()->isVisible());
            auto* edit = dialog.findChild<QLineEdit*>("Edit1");
            QCOMPARE(edit->text(), QString("<node>"));
            QTest::keyClick(edit, Qt::Key_End); // the text comes selected, as the field gets the focus
            QTest::keyClicks(edit, "x");
            dialog.findChild<QPushButton*>("BitBtn1")->click();
        });
        // BitBtn1 accepts, and the edited text is written back to editXml().text.
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QCOMPARE(QString::fromStdString(dialog.editXml().text), QString("<node>x"));
        QVERIFY(std::filesystem::is_empty(f.exe / "PROJECTS"));

        // The main window's "New project" puts the dialog back into its own mode.
        WhileShown(dialog, f.mainButton("NewProject"), [&] {
            QCOMPARE(dialog.windowTitle(), QString("New project"));
            QVERIFY(dialog.findChild<QLabel*>()->isVisible());
            QCOMPARE(dialog.findChild<QLineEdit*>("Edit1")->text(), QString());
            dialog.findChild<QPushButton*>("BitBtn2")->click();
        });
        QVERIFY(!dialog.isVisible());
    }

    void communicationWindowShowsTheFileAndOkWritesIt() {
        Fixture f;
        // A project whose pargen.xml holds the values PargenText builds from these six, opened
        // without the new-project dialog.
        test::WriteText(f.exe / "PROJECTS/P/pargen.xml", test::PargenText({"6", "12", "1", "1", "1", "0"}));
        f.app.workspace().OpenFolder((f.exe / "PROJECTS/P").string());
        gui::CommunicationWindow& window = f.app.communicationWindow();
        // The title is set before the window is first shown.
        QCOMPARE(window.windowTitle(), QString("SET COMMUNICATION"));
        WhileShown(window, f.mainButton("SetCommunication"), [&] {
            auto* combo1 = window.findChild<QComboBox*>("ComboBox1");
            auto* combo2 = window.findChild<QComboBox*>("ComboBox2");
            QCOMPARE(combo1->currentText(), QString("500"));
            QVERIFY2(!combo1->isEnabled(), "set with the dip switch");
            // ComboBox2 starts with no entry selected.
            QCOMPARE(combo2->currentIndex(), -1);
            QVERIFY(window.findChild<QRadioButton*>("RadioGroup1_1")->isChecked());
            QVERIFY(window.findChild<QCheckBox*>("EwCheckBox2")->isChecked());
            QVERIFY(window.findChild<QCheckBox*>("ECB_Baud_Dip_C0")->isChecked());
            QVERIFY(!window.findChild<QCheckBox*>("ECB_Baud_Dip_C1")->isChecked());
            QCOMPARE(window.focusWidget(), window.findChild<QPushButton*>("BitBtn1"));
            // The workspace is unchanged while the window is open; only OK updates it.
            QCOMPARE(f.app.workspace().NetworkTypeValue(), 0);

            combo2->setCurrentIndex(2);
            // Unchecking this box enables ComboBox1.
            window.findChild<QCheckBox*>("ECB_Baud_Dip_C0")->setChecked(false);
            QVERIFY(combo1->isEnabled());
            window.findChild<QPushButton*>("BitBtn1")->click();
        });
        QVERIFY(!window.isVisible());
        // OK updates the workspace's network type, then rewrites pargen.xml from the edited
        // controls.
        QCOMPARE(f.app.workspace().NetworkTypeValue(), 1);
        QVERIFY(f.app.workspace().Positive());
        QCOMPARE(test::ReadText(f.exe / "PROJECTS/P/pargen.xml"),
                 test::PargenText({"6", "2", "1", "1", "0", "0"}));
    }

    void cancelWritesNothingAndKeepsTheEdits() {
        Fixture f;
        // A project folder with no pargen.xml.
        std::filesystem::create_directories(f.exe / "PROJECTS/P");
        f.app.workspace().OpenFolder((f.exe / "PROJECTS/P").string());
        gui::CommunicationWindow& window = f.app.communicationWindow();
        WhileShown(window, f.mainButton("SetCommunication"), [&] {
            window.findChild<QRadioButton*>("RadioGroup1_1")->setChecked(true);
            window.findChild<QPushButton*>("BitBtn2")->click();
        });
        // The missing file is reported on showing.
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"File XML not found"});
        QVERIFY(!std::filesystem::exists(f.exe / "PROJECTS/P/pargen.xml"));
        QCOMPARE(f.app.workspace().NetworkTypeValue(), 0);
        // Cancel writes nothing and leaves the workspace at 0, yet the form keeps the edited type.
        QCOMPARE(window.form().values.type, 1);
    }
};

QTEST_MAIN(ProjectAndCommunicationWindowsTest)
#include "ProjectAndCommunicationWindowsTest.moc"
