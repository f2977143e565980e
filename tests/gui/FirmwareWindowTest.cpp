/*
 * Checks the firmware-generation window from the outside, on a temporary workspace that holds a
 * template .sx file in MASTER, five bank binaries in project Demo and an empty writer file.
 * Program builds that folder and opens Demo. It wraps a GenerateFirmwareForm around the workspace
 * and the recording prompter, chooser and shell, so each test reads back what the window reported
 * or started. Controls are found by object name. Most tests show the window before checking
 * anything, because the title, the template check and the reset of port and progress happen on
 * showing. One test runs the desktop QtShell on its own to see how a finished writer process is
 * reported.
 */
#include "firmware/GenerateFirmwareWindow.h"
#include "platform/QtPorts.h"
#include "workspace/Workspace.h"

#include "TestSupport.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include <optional>

using namespace zantor;
using namespace zantor::gui;
using namespace zantor::test;
namespace fs = std::filesystem;

class FirmwareWindowTest : public QObject {
    Q_OBJECT

    struct Program {
        // The root every path below hangs from. It is declared first, so it is built before the
        // members that write into it and is destroyed after them.
        TempDir dir;
        Workspace workspace;
        RecordingPrompter prompter;
        RecordingChooser chooser;
        RecordingShell shell;
        // Brace-initialised from the four members above. They are declared earlier, so they are
        // already constructed when the form is built.
        GenerateFirmwareForm form{workspace, prompter, chooser, shell};
        Program() {
            // The template under the name the window looks for.
            // missingTemplateLeavesExecuteDisabled removes it, and
            // bankNotPlacedIsReportedAndMarked overwrites it with only its final line.
            WriteText(dir / "MASTER/KS40913RT.sx",
                      "S224388000000000000000000000000000000000000000000000000000000000000000000023\r\n"
                      "S224398000000000000000000000000000000000000000000000000000000000000000000022\r\n"
                      "S9030000FC\r\n");
            // bank1.bin to bank5.bin, 16384 bytes of 'A' each, in the project's bin folder.
            for (int bank = 1; bank <= 5; ++bank)
                WriteText(dir / ("PROJECTS/Demo/bin/bank" + std::to_string(bank) + ".bin"),
                          std::string(16384, 'A'));
            // An empty file under the writer's name at the workspace root.
            WriteText(dir / "FlashWrite.exe", "");
            // Restores the workspace on the temporary root first, then opens Demo inside it, so
            // the window sees project Demo.
            workspace.RestoreWorkspace(dir.path());
            workspace.OpenFolder((dir / "PROJECTS/Demo").string());
        }
    };

private slots:
    void controlsCarryTheirNames() {
        Program p;
        GenerateFirmwareWindow w(p.form, p.prompter);
        QCOMPARE(w.windowTitle(), QString("Generate Firmware"));
        // The title bar offers no close button; LbButton1 is the way out, as
        // closeButtonEndsTheShowing checks.
        QVERIFY(!w.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        auto* execute = w.findChild<QPushButton*>("LbButton2");
        QVERIFY(execute);
        QCOMPARE(execute->text(), QString("Execute update firmware"));
        auto* port = w.findChild<QComboBox*>("cbport");
        QVERIFY(port && !port->isEditable());
        // Eight fixed entries, so index 7 is the last port.
        QCOMPARE(port->count(), 8);
        QCOMPARE(port->itemText(7), QString("COM8"));
        QVERIFY(w.findChild<QProgressBar*>("Avanzamento"));
        QVERIFY(w.findChild<QPushButton*>("LbButton1"));
        w.show();
        // isVisible is only meaningful once the window is on screen, so the hidden-control checks
        // come after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // These controls exist but stay hidden while the window is shown; QVERIFY2 reports the
        // name that failed.
        for (const char* name : {"Options", "GbBank", "DirFileBin", "OpenFile", "Label3", "NewFileSx",
                                 "ExeModFileSx", "ExeUpdateFir"}) {
            QWidget* hidden = w.findChild<QWidget*>(name);
            QVERIFY2(hidden, name);
            QVERIFY2(!hidden->isVisible(), name);
        }
        QVERIFY(execute->isEnabled());
        QVERIFY(w.findChild<QCheckBox*>("Cbbank5"));
        // With the template present, showing reports nothing.
        QVERIFY(p.prompter.all.empty());
        // The title names the project, and the device once an update command opened the window.
        QCOMPARE(w.windowTitle(), QString("Generate Firmware - Demo"));
        // The title is set on showing, so the window is hidden and shown again to pick up the new
        // target.
        w.hide();
        w.form().target = "Device 1";
        w.show();
        QCOMPARE(w.windowTitle(), QString("Generate Firmware - Demo, Device 1"));
    }

    // The desktop shell watches the writer it started, and tells how it ended on the windows' thread.
    void theShellReportsHowTheWriterEnded() {
        TempDir dir;
        // fail.txt sits in the working folder passed to StartProgram; the exit code and lines
        // checked below come from the program run in that folder.
        WriteText(dir / "fail.txt", "no answer on COM2\n");
        gui::QtShell shell;
        std::optional<ProgramEnd> end;
        // An empty returned string means the process started; the callback fires later, when it
        // ends.
        QCOMPARE(shell.StartProgram(ZANTOR_FAKE_FLASH_WRITE, "x", dir.path(),
                                    [&end](const ProgramEnd& e) { end = e; }),
                 std::string());
        // QTRY polls while spinning the event loop, for up to 10000 ms, so the end can be
        // delivered to this thread.
        QTRY_VERIFY_WITH_TIMEOUT(end.has_value(), 10000);
        QCOMPARE(end->exitCode, 3);
        // The last output lines are joined by \n, with no trailing newline.
        QCOMPARE(end->lastLines, std::string("connecting\nno answer on COM2"));
        // A program that does not exist gives back error text beginning with "No such file"
        // instead of an empty string; no callback is passed.
        QVERIFY(shell.StartProgram(dir / "missing", "x", dir.path(), {}).find("No such file") == 0);
    }

    // The new firmware's name set without a key typed (a screen reader, a test tool) is the one used.
    void aNameSetThroughTheAccessibilityInterfaceReachesTheForm() {
        Program p;
        GenerateFirmwareWindow w(p.form, p.prompter);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* name = w.findChild<QLineEdit*>("NewFileSx");
        // The interface assistive tools use; setText on Value changes the text without any key
        // events.
        QAccessibleInterface* field = QAccessible::queryAccessibleInterface(name);
        QVERIFY(field);
        field->setText(QAccessible::Value, "Plant.sx");
        QCOMPARE(name->text(), QString("Plant.sx"));
        // The form's newFirmwareName follows the change, not just the widget's text.
        QCOMPARE(w.form().values.newFirmwareName, std::string("Plant.sx"));
    }

    void executeBuildsAndStartsTheFlashWriter() {
        Program p;
        GenerateFirmwareWindow w(p.form, p.prompter);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* port = w.findChild<QComboBox*>("cbport");
        // The fourth entry; the writer's argument ends with this index as a digit.
        port->setCurrentIndex(3);
        QTest::mouseClick(w.findChild<QPushButton*>("LbButton2"), Qt::LeftButton);
        // On failure the message is the first prompt recorded.
        QVERIFY2(p.prompter.all.empty(), p.prompter.all.empty() ? "" : p.prompter.all.front().c_str());
        QCOMPARE(p.shell.starts.size(), std::size_t(1));
        // The quoted path of New_ plus the template name in the project folder, then byte 0xB6,
        // then the port index 3.
        std::string expected = "\"" + (p.dir / "PROJECTS/Demo/New_KS40913RT.sx").string() +
                               "\"\xB6"
                               "3";
        QCOMPARE(p.shell.starts[0].argument, expected);
        auto* bar = w.findChild<QProgressBar*>("Avanzamento");
        // The bar is full once the start is recorded, and the window stays open.
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(w.isVisible());

        // Shown again: port back to COM1, progress to 0.
        w.hide();
        // Showing again resets the port to index 0 and the progress to 0.
        w.show();
        QCOMPARE(port->currentIndex(), 0);
        QCOMPARE(bar->value(), 0);
    }

    void bankNotPlacedIsReportedAndMarked() {
        Program p;
        // With only the template's last line left, Execute reports one message, starts nothing and
        // gives Cbbank2 a red style sheet.
        WriteText(p.dir / "MASTER/KS40913RT.sx", "S9030000FC\r\n");
        GenerateFirmwareWindow w(p.form, p.prompter);
        w.show();
        QTest::mouseClick(w.findChild<QPushButton*>("LbButton2"), Qt::LeftButton);
        QCOMPARE(p.prompter.messages.size(), std::size_t(1));
        QVERIFY(p.shell.starts.empty());
        QVERIFY(w.findChild<QCheckBox*>("Cbbank2")->styleSheet().contains("255, 0, 0"));
    }

    void missingTemplateLeavesExecuteDisabled() {
        Program p;
        // Removed before the window is built, so the first showing finds no template.
        fs::remove(p.dir / "MASTER/KS40913RT.sx");
        GenerateFirmwareWindow w(p.form, p.prompter);
        w.show();
        QVERIFY(!w.findChild<QPushButton*>("LbButton2")->isEnabled());
        // The error names the template file alone, not its path.
        QCOMPARE(p.prompter.errors, std::vector<std::string>{"Error file KS40913RT.sx not found"});
    }

    void closeButtonEndsTheShowing() {
        Program p;
        GenerateFirmwareWindow w(p.form, p.prompter);
        w.show();
        // LbButton1 hides the window.
        QTest::mouseClick(w.findChild<QPushButton*>("LbButton1"), Qt::LeftButton);
        QVERIFY(!w.isVisible());
    }
};

QTEST_MAIN(FirmwareWindowTest)
#include "FirmwareWindowTest.moc"
