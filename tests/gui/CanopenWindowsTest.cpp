/*
 * Qt Test suite for the CANopen table editor windows the application opens by table name. Each
 * test builds a Fixture whose project folder "P" is opened in the workspace, gets a window from
 * the app, finds its grids and buttons by object name and drives them through their models and
 * clicks. Results are read back from the project's xml and csv files and from the recording
 * prompter and chooser. Where a call blocks in a modal dialog, a zero-delay QTimer callback is
 * queued first so that it runs inside the dialog's event loop and closes it.
 */
#include "AppFixture.h"
#include "app/CommandLine.h"
#include "canopen/PdoWindow.h"
#include "canopen/SdoWindow.h"
#include "canopen/TableRegistry.h"
#include "canopen/TableTransfer.h"
#include "grid/GridView.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

using namespace zantor;

namespace {

// Adds a project folder "P", with its bin subfolder, to the app fixture and opens it, so every
// window caption ends in " - P".
struct Fixture : test::AppFixture {
    Fixture() {
        std::filesystem::create_directories(exe / "PROJECTS/P/bin");
        app.workspace().OpenFolder((exe / "PROJECTS/P").string());
    }
    // The folder the tests write table xml files into and read saved tables back from.
    std::filesystem::path project() const { return exe / "PROJECTS/P"; }
};

// Column titles are read from the model's horizontal header, not from the header widget.
QString Header(QTableView* grid, int column) {
    return grid->model()->headerData(column, Qt::Horizontal).toString();
}

} // namespace

class CanopenWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // For each registered table kind, "--show name" must parse to Run with that name, the app's
    // window for it must edit that table and be the showable window, and showWindow must open it
    // with caption and project name.
    void everyTableOfTheRegistryHasAWindowThatShowOpens() {
        Fixture f;
        const std::vector<std::string> showNames = gui::Application::ShowNames();
        for (const canopen::TableKind& kind : canopen::Tables()) {
            // The showable names are passed so the parser can tell a known "--show" value from an
            // unknown one.
            const gui::CommandLine line = gui::ParseCommandLine({"zantor", "--show", kind.name}, showNames);
            QVERIFY2(line.action == gui::CommandLine::Action::Run, kind.name);
            QCOMPARE(line.show, std::string(kind.name));
            gui::EditorWindow& window = f.app.tableWindow(kind.name);
            QCOMPARE(window.editor().TableName(), kind.name);
            QCOMPARE(f.app.showableWindow(kind.name), &window);
            QString shown;
            // showWindow blocks until the dialog closes; this callback runs inside that loop,
            // records the modal widget's title and rejects it so the call returns.
            QTimer::singleShot(0, [&] {
                if (QWidget* modal = QApplication::activeModalWidget()) shown = modal->windowTitle();
                window.reject();
            });
            QVERIFY(f.app.showWindow(kind.name));
            // The open project's name follows the caption.
            QCOMPARE(shown, QString(kind.caption) + " - P");
        }
    }

    // Tab leads through the controls of the pages first; the bottom panel comes last.
    void theBottomPanelComesLastInTheTabOrder() {
        // The four bottom buttons are checked for every table kind, not only for one window.
        Fixture f;
        for (const canopen::TableKind& kind : canopen::Tables()) {
            gui::EditorWindow& window = f.app.tableWindow(kind.name);
            QStringList order;
            // Walks the focus chain from the window round back to it, keeping only widgets that
            // take Tab focus; buttons are named by their text, others by object name.
            for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain()) {
                if (!(w->focusPolicy() & Qt::TabFocus)) continue;
                auto* button = qobject_cast<QPushButton*>(w);
                order << (button ? button->text() : w->objectName());
            }
            // More than four entries proves at least one page control comes before the bottom
            // panel.
            QVERIFY2(order.size() > 4, kind.name);
            QCOMPARE(order.mid(order.size() - 4), QStringList({"OK", "Cancel", "Export", "Import"}));
        }
    }

    // The stored row fills direction B fields, so it shows on the second grid; a row typed into
    // the first grid with RW "1" is saved as conf 16 beside it.
    void sdoShowsBothDirectionsUnderTheirBands() {
        Fixture f;
        test::WriteText(
            f.project() / "sdo.xml",
            "<sdo><row conf=\"17\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"0x6000\" "
            "SubindexB=\"0\" nbyteB=\"2\" mnemonico=\"speed\"/></sdo>");
        gui::SdoWindow& window = f.tableWindow<gui::SdoWindow>("sdo");
        window.show();
        QCOMPARE(window.objectName(), QString("TFsdo"));
        QCOMPARE(window.windowTitle(), QString("Set SDO Access - P"));
        auto* tabs = window.findChild<QTabWidget*>();
        QCOMPARE(tabs->tabText(0), QString("SDO from CAN 0 request to CAN 1"));
        QCOMPARE(tabs->tabText(1), QString("SDO from CAN 1 request to CAN 0"));
        // The second tab is the one in front when the window opens.
        QCOMPARE(tabs->currentIndex(), 1);
        auto* sga = window.findChild<QTableView*>("sga");
        auto* sgb = window.findChild<QTableView*>("sgb");
        QVERIFY(sga && sgb);
        // The SDO grid has a fixed 1500 rows and nine columns whatever the file holds.
        QCOMPARE(sga->model()->rowCount(), 1500);
        QCOMPARE(sga->model()->columnCount(), 9);
        const QStringList titles = {"N",     "RW",       "Index", "Subindex", "devID",
                                    "Index", "Subindex", "nbyte", "mnemonico"};
        for (int c = 0; c < titles.size(); ++c)
            QCOMPARE(Header(sga, c), titles[c]);
        QCOMPARE(sgb->model()->index(0, 8).data().toString(), QString("speed"));
        QCOMPARE(sgb->model()->index(0, 1).data().toString(), QString("1"));
        QStringList bands;
        for (auto* label : window.findChildren<QLabel*>())
            bands << label->text();
        QVERIFY(bands.contains("Define virtual index SDO in CAN 0"));
        QVERIFY(bands.contains("Input index address SDO in CAN 0"));
        // BitBtn1 is OK and Button1 writes sdo.csv, as the clicks below show; all four must exist.
        for (const char* name : {"BitBtn1", "BitBtn2", "Button1", "BitBtn4"})
            QVERIFY2(window.findChild<QPushButton*>(name), name);

        // Every column a tenth of the grid.
        QCOMPARE(sgb->columnWidth(3), sgb->viewport()->width() / 10);

        sga->model()->setData(sga->model()->index(0, 1), "1");
        sga->model()->setData(sga->model()->index(0, 2), "0x2100");
        // The export writes sdo.csv into the project folder without closing the window.
        window.findChild<QPushButton*>("Button1")->click();
        QVERIFY(std::filesystem::exists(f.project() / "sdo.csv"));
        // OK saves both grids to sdo.xml and accepts the dialog.
        window.findChild<QPushButton*>("BitBtn1")->click();
        QVERIFY(!window.isVisible());
        QCOMPARE(window.result(), int(QDialog::Accepted));
        const std::string saved = test::ReadText(f.project() / "sdo.xml");
        QVERIFY(saved.find("<row conf=\"16\" IndexA=\"0x2100\"") != std::string::npos);
        // The row loaded at the start is kept, unchanged, next to the new one.
        QVERIFY(saved.find("conf=\"17\" IndexA=\"0x2000\"") != std::string::npos);
        // No error, message or confirmation of any kind was raised.
        QVERIFY(f.prompter.all.empty());
    }

    void pdoKeepsTheWindowOpenWhenTheSaveIsRefused() {
        Fixture f;
        // An empty table, so every row of the grid starts blank.
        test::WriteText(f.project() / "rpdodef.xml", "<rpdodef/>");
        gui::PdoWindow& window = f.tableWindow<gui::PdoWindow>("rpdodef");
        window.show();
        QCOMPARE(window.objectName(), QString("TFpdo"));
        QCOMPARE(window.windowTitle(), QString("Define Translate PDO - P"));
        auto* sga = window.findChild<QTableView*>("sga");
        QCOMPARE(sga->model()->rowCount(), 10);
        QCOMPARE(Header(sga, 3), QString("en_bypass"));
        // Text that is no number in column 1 makes the check refuse the save.
        sga->model()->setData(sga->model()->index(2, 1), "no number");
        window.findChild<QPushButton*>("BitBtn1")->click();
        // The refused OK keeps the window open, raises exactly one error and leaves the file as it
        // was.
        QVERIFY(window.isVisible());
        QCOMPARE(f.prompter.errors.size(), std::size_t(1));
        QCOMPARE(test::ReadText(f.project() / "rpdodef.xml"), std::string("<rpdodef/>"));

        // Import, cancelled in the dialog, changes nothing; a chosen workbook fills the grids.
        window.findChild<QPushButton*>("BitBtn4")->click();
        // With no file answer set, the chooser yields no file and the grid is untouched.
        QCOMPARE(sga->model()->index(2, 1).data().toString(), QString("no number"));
        f.chooser.fileAnswer = std::filesystem::path(ZANTOR_FIXTURES) / "workbook/sdo_pdo_import.xlsx";
        window.findChild<QPushButton*>("BitBtn4")->click();
        QCOMPARE(sga->model()->index(0, 1).data().toString(), QString("0x181"));
        // An import replaces the grid's contents, so the bad text on row 2 is gone and OK now
        // succeeds.
        QCOMPARE(sga->model()->index(2, 1).data().toString(), QString());
        window.findChild<QPushButton*>("BitBtn1")->click();
        QVERIFY(!window.isVisible());
    }

    // A grid whose rows the form saves wherever they stand takes every pasted line, as an import does.
    void aPasteBelowTheLastRowAddsRowsThatOkSaves() {
        Fixture f;
        test::WriteText(f.project() / "rpdodef.xml", "<rpdodef/>");
        gui::PdoWindow& window = f.tableWindow<gui::PdoWindow>("rpdodef");
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        auto* sga = window.findChild<QTableView*>("sga");
        QString text;
        // Twelve lines "0x181\t1\t1" through "0x18c\t1\t1": 0x181 + 11 is 0x18c, written in
        // lower-case hex.
        for (int i = 0; i < 12; ++i)
            text += QString("0x%1\t1\t1\n").arg(0x181 + i, 0, 16);
        QApplication::clipboard()->setText(text);
        sga->setFocus();
        // Anchoring at column 1 puts each line's first field into the cobid column.
        sga->setCurrentIndex(sga->model()->index(0, 1));
        QTest::keyClick(sga, Qt::Key_V, Qt::ControlModifier);
        // Pasting twelve lines from row 0 grows the ten-row grid to twelve.
        QCOMPARE(sga->model()->rowCount(), 12);
        // Column 0 numbers rows from zero, so row 11 reads "11".
        QCOMPARE(sga->model()->index(11, 0).data().toString(), QString("11"));
        QCOMPARE(sga->model()->index(11, 1).data().toString(), QString("0x18c"));
        // The paste leaves the current cell where it was.
        QCOMPARE(sga->currentIndex(), sga->model()->index(0, 1));
        window.findChild<QPushButton*>("BitBtn1")->click();
        QVERIFY(!window.isVisible());
        const std::string saved = test::ReadText(f.project() / "rpdodef.xml");
        std::size_t rows = 0;
        // Counts "<row " occurrences; searching again from at + 1 moves past the match just found.
        for (std::size_t at = saved.find("<row "); at != std::string::npos; at = saved.find("<row ", at + 1))
            ++rows;
        QCOMPARE(rows, std::size_t(12));
        QVERIFY(saved.find("cobid=\"0x18c\"") != std::string::npos);
        QVERIFY(f.prompter.all.empty());
    }

    // "Import EDS..." on each grid: the dialog takes Enter and Escape, refuses a node id beyond 127 and
    // keeps its fields; the entries land after those of the grid it was asked on.
    void sdoGridsImportAnEds() {
        Fixture f;
        gui::SdoWindow& window = f.tableWindow<gui::SdoWindow>("sdo");
        window.show();
        auto* sgb = window.findChild<QTableView*>("sgb");
        QCOMPARE(sgb->contextMenuPolicy(), Qt::ActionsContextMenu);
        // Four actions: Import EDS, a separator, Undo, and a fourth not checked here.
        QCOMPARE(sgb->actions().size(), 4);
        QCOMPARE(sgb->actions()[0]->text(), QString("Import EDS..."));
        QVERIFY(sgb->actions()[1]->isSeparator());
        QCOMPARE(sgb->actions()[2]->text(), QString("Undo"));
        // Row 0 is filled first so the imported entries must land after it, starting at row 1.
        sgb->model()->setData(sgb->model()->index(0, 2), "0x1000");
        f.chooser.fileAnswer = std::string(ZANTOR_FIXTURES) + "/eds/record.eds";

        // The dialog is looked up by object name among the window's children at each use.
        auto dialog = [&] { return window.findChild<QDialog*>("EdsImport"); };
        QTimer::singleShot(0, [&] {
            QVERIFY(dialog() && dialog()->isVisible());
            for (const char* name : {"EdsNode", "EdsIndexOffset"})
                QVERIFY(!dialog()->findChild<QLineEdit*>(name)->accessibleName().isEmpty());
            QVERIFY(!dialog()->findChild<QCheckBox*>("EdsAll")->accessibleName().isEmpty());
            // Node id 200 is beyond 127: Enter raises the error and the dialog stays open for a
            // new value.
            QTest::keyClicks(dialog()->findChild<QLineEdit*>("EdsNode"), "200");
            QTest::keyClick(dialog()->findChild<QLineEdit*>("EdsNode"), Qt::Key_Return);
            QVERIFY(dialog()->isVisible());
            dialog()->findChild<QLineEdit*>("EdsNode")->setText("5");
            dialog()->findChild<QLineEdit*>("EdsIndexOffset")->setText("0x100");
            QTest::keyClick(dialog()->findChild<QLineEdit*>("EdsIndexOffset"), Qt::Key_Return);
        });
        sgb->actions()[0]->trigger();
        // Exactly one error, the one for the refused node id; the later Enter with node 5 raised
        // none.
        QCOMPARE(f.prompter.errors, std::vector<std::string>{"The node id '200' is not one from 1 to 127."});
        QCOMPARE(sgb->model()->index(1, 2).data().toString(), QString("0x2200"));
        QCOMPARE(sgb->model()->index(2, 8).data().toString(), QString("Motor - Pole pairs"));
        // One summary message tells how many entries were added to which grid and how many objects
        // were left out.
        QCOMPARE(f.prompter.messages.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(f.prompter.messages[0])
                    .startsWith("2 entries were added to \"SDO from CAN 1 request to CAN 0\".\n1 object was left out"));

        // Escape: no file is asked for and nothing changes.
        const std::size_t asked = f.chooser.opens.size();
        QTimer::singleShot(0, [&] {
            // The dialog reopens with the node id typed at the previous import.
            QCOMPARE(dialog()->findChild<QLineEdit*>("EdsNode")->text(), QString("5"));
            QTest::keyClick(dialog(), Qt::Key_Escape);
        });
        sgb->actions()[0]->trigger();
        QCOMPARE(f.chooser.opens.size(), asked);
        QCOMPARE(sgb->model()->index(3, 2).data().toString(), QString());
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class sits in this cpp file.
QTEST_MAIN(CanopenWindowsTest)
#include "CanopenWindowsTest.moc"
