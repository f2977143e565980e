/*
 * Qt Test suite for the COB-ID editor window, which edits one grid per CAN direction, ASG_C0 and
 * ASG_C1. Most tests use a Setup that sets network type and positive flag on a workspace, opens a
 * temporary folder, and builds a CobIdForm over the workspace, a recording prompter and chooser,
 * with the window shown over that form. Cells are edited through the grid models and buttons
 * clicked by object name, and results are checked in the prompter's records, the saved cobid file
 * and the grids read again at the next showing. The last two tests instead go through the full
 * application and its main window button.
 */
#include "cobid/CobIdWindow.h"
#include "AppFixture.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QtTest>

using namespace zantor;

namespace {

// Members are built in declaration order, so the form is constructed after the workspace, prompter
// and chooser it takes, and the window after the form.
struct Setup {
    test::TempDir dir;
    Workspace workspace;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    CobIdForm form{workspace, prompter, chooser};
    gui::CobIdWindow window{form, prompter};

    // Communication is set before the folder is opened; type 0 gives 2048 rows and type 1 gives
    // 2000, and with positive false the Modify CobID column is read-only.
    explicit Setup(int networkType = 0, bool positive = true) {
        workspace.SetCommunication(networkType, positive);
        workspace.OpenFolder(dir.path().string());
    }
    QTableView* grid(const char* name) { return window.findChild<QTableView*>(name); }
    QPushButton* button(const char* name) { return window.findChild<QPushButton*>(name); }
    // A failed setData is reported by QVERIFY, which only returns from this helper, so the calling
    // test keeps running.
    void edit(const char* grid, int row, int column, const QString& text) {
        QAbstractItemModel* model = this->grid(grid)->model();
        QVERIFY(model->setData(model->index(row, column), text));
    }
};

} // namespace

class CobIdWindowTest : public QObject {
    Q_OBJECT

private slots:
    void showsBothTabsWithTheirGridsAndButtons() {
        // Both network types, with positive false, so column 2 must be read-only in each.
        for (int type : {0, 1}) {
            Setup s(type, false);
            s.window.show();
            QVERIFY(s.window.windowTitle().startsWith("Set CobID Access - "));
            auto* tabs = s.window.findChild<QTabWidget*>();
            QVERIFY(tabs);
            QCOMPARE(tabs->count(), 2);
            QCOMPARE(tabs->tabText(0), QString("Device 0 to Device 1"));
            QCOMPARE(tabs->tabText(1), QString("Device 1 to Device 0"));
            QCOMPARE(tabs->widget(0), s.grid("ASG_C0"));
            QCOMPARE(tabs->widget(1), s.grid("ASG_C1"));
            QCOMPARE(tabs->currentIndex(), 0);
            QAbstractItemModel* model = s.grid("ASG_C1")->model();
            QCOMPARE(model->rowCount(), type == 0 ? 2048 : 2000);
            QCOMPARE(model->headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("N°"));
            QCOMPARE(model->headerData(2, Qt::Horizontal).toString(), QString("Modify CobID"));
            // Column 0 numbers rows from zero, so row 1999 reads "1999" under either type.
            QCOMPARE(model->index(1999, 0).data().toString(), QString("1999"));
            QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
            QVERIFY(model->flags(model->index(0, 1)) & Qt::ItemIsEditable);
            for (const char* name : {"LbButton1", "LbButton2", "LbButton3", "LbButton4"})
                QVERIFY2(s.button(name), name);
            // LbButton3, the compile-all button clicked in a later test, is shown only under
            // network type 0.
            QCOMPARE(s.button("LbButton3")->isVisible(), type == 0);
            QVERIFY(s.button("LbButton4")->isVisible());
            s.window.close();
        }
    }

    void aRefusedCheckKeepsTheWindowOpenOnTheBadRow() {
        Setup s(0);
        s.window.show();
        // 0x800 is one past the 0x7FF limit of an 11-bit identifier.
        s.edit("ASG_C0", 0, 1, "0x800");
        s.edit("ASG_C1", 1500, 2, "zz");
        s.button("LbButton1")->click();
        QVERIFY(s.window.isVisible());
        // Only the first bad table is reported, grid row 0 being called "row 2" in the message;
        // nothing is written to the cobid file.
        QCOMPARE(s.prompter.errors,
                 std::vector<std::string>{
                     "Table Can0 to Can1. Error in row 2. The CobID must between 0x000 and 0x7FF"});
        QCOMPARE(s.grid("ASG_C0")->currentIndex().row(), 0);
        QVERIFY(!std::filesystem::exists(s.workspace.Files().cobid()));

        // With the first table valid, the check reaches the "zz" in the second: its tab comes to
        // front, the cell is made current, its row selected and scrolled into view.
        s.edit("ASG_C0", 0, 1, "0x7FF");
        s.button("LbButton1")->click();
        QVERIFY(s.window.isVisible());
        auto* tabs = s.window.findChild<QTabWidget*>();
        QCOMPARE(tabs->currentIndex(), 1);
        QTableView* grid = s.grid("ASG_C1");
        const QModelIndex bad = grid->model()->index(1500, 2);
        QCOMPARE(grid->currentIndex(), bad);
        QVERIFY(grid->selectionModel()->isRowSelected(1500, {}));
        // Scrolled to it: the user sees the cell the message is about.
        QVERIFY(grid->viewport()->rect().contains(grid->visualRect(bad)));
    }

    void theIdentifierCellsTellTheirCanopenRoleUnderCan20A() {
        for (int type : {0, 1}) {
            Setup s(type);
            s.window.show();
            // Under CANopen, 0x181 is 0x180 + 1, TPDO1 of node 1, and 1537 is 0x601, the SDO
            // request to node 1, which also shows that decimal text is read as a number.
            s.edit("ASG_C0", 2, 1, "0x181");
            s.edit("ASG_C0", 2, 2, "1537");
            s.edit("ASG_C0", 2, 3, "0x181");
            s.edit("ASG_C0", 3, 1, "0x001");
            QAbstractItemModel* model = s.grid("ASG_C0")->model();
            auto tip = [&](int row, int column) { return model->index(row, column).data(Qt::ToolTipRole); };
            if (type == 0) {
                QCOMPARE(tip(2, 1).toString(), QString("CANopen: TPDO1 of node 1"));
                QCOMPARE(tip(2, 2).toString(), QString("CANopen: SDO request to node 1"));
            } else {
                QVERIFY(!tip(2, 1).isValid()); // CAN 2.0B has no predefined connection set
            }
            QVERIFY(!tip(2, 3).isValid()); // a description is no identifier
            QVERIFY(!tip(3, 1).isValid()); // 0x001 has no role
            // Cancel closes the window before the Setup of this iteration is destroyed.
            s.button("LbButton2")->click();
        }
    }

    void okSavesAndTheNextShowingReadsItBackWhileCancelWritesNothing() {
        Setup s(0);
        s.window.show();
        s.edit("ASG_C0", 3, 1, "0x123");
        // The angle brackets must survive saving and loading unchanged.
        s.edit("ASG_C0", 3, 3, "brake <left>");
        s.button("LbButton1")->click();
        QVERIFY(!s.window.isVisible());
        QCOMPARE(s.window.result(), int(QDialog::Accepted));
        QVERIFY(s.prompter.all.empty());

        s.window.show();
        s.edit("ASG_C0", 3, 1, "0x124");
        // Cancel drops the edit to 0x124, so the next showing reads back 0x123 from the saved
        // file.
        s.button("LbButton2")->click();
        QVERIFY(!s.window.isVisible());
        QCOMPARE(s.window.result(), int(QDialog::Rejected));

        s.window.show();
        QAbstractItemModel* model = s.grid("ASG_C0")->model();
        QCOMPARE(model->index(3, 1).data().toString(), QString("0x123"));
        QCOMPARE(model->index(3, 3).data().toString(), QString("brake <left>"));
    }

    void gridKeysClearCopyAndPaste() {
        Setup s(0, false);
        s.window.show();
        QTableView* grid = s.grid("ASG_C0");
        QAbstractItemModel* model = grid->model();
        s.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&s.window));
        grid->setFocus();

        // Fields go to columns 1 to 3 from the current cell; with positive false, column 2 is
        // read-only and "ro" is dropped.
        QApplication::clipboard()->setText("0x10\tro\tfirst\n0x11\tro\tsecond\n");
        grid->setCurrentIndex(model->index(5, 1));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(model->index(6, 1).data().toString(), QString("0x11"));
        QCOMPARE(model->index(6, 2).data().toString(), QString()); // read-only without positive
        QCOMPARE(model->index(6, 3).data().toString(), QString("second"));

        grid->selectionModel()->select(QItemSelection(model->index(5, 0), model->index(6, 3)),
                                       QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        // The copy is tab-separated with one newline-ended line per row, the row number included
        // and the read-only column left empty.
        QCOMPARE(QApplication::clipboard()->text(), QString("5\t0x10\t\tfirst\n6\t0x11\t\tsecond\n"));

        grid->selectionModel()->select(QItemSelection(model->index(5, 1), model->index(5, 3)),
                                       QItemSelectionModel::ClearAndSelect);
        // Delete clears only the selected cells of row 5; row 6 keeps its value.
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(model->index(5, 1).data().toString(), QString());
        QCOMPARE(model->index(5, 3).data().toString(), QString());
        QCOMPARE(model->index(6, 1).data().toString(), QString("0x11"));

        // The rows of a COB-ID table are fixed: lines pasted below the last row are left out, and said so.
        QApplication::clipboard()->setText("0x20\tro\tlast\n0x21\n0x22\n");
        // Pasting at the last row 2047: the first line fills it, the other two have no row and are
        // reported in one message.
        grid->setCurrentIndex(model->index(2047, 1));
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(model->rowCount(), 2048);
        QCOMPARE(model->index(2047, 3).data().toString(), QString("last"));
        QCOMPARE(
            s.prompter.messages,
            std::vector<std::string>{"2 pasted rows were left out: the grid has no rows below row 2047."});

        // Typing edits the cell, Enter confirms it and moves down; Escape inside an edit only reverts it.
        grid->setCurrentIndex(model->index(9, 1));
        // Keys go to the focus widget because the first key opens an editor on the cell, which
        // then holds the focus.
        for (char c : std::string("0x5"))
            QTest::keyClick(QApplication::focusWidget(), c);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Lets the commit and the move to the next row finish before the checks.
        QCoreApplication::processEvents();
        QCOMPARE(model->index(9, 1).data().toString(), QString("0x5"));
        QCOMPARE(grid->currentIndex().row(), 10);
        // '7' opens an edit on row 10; the Escape that follows reverts it and leaves the window
        // open.
        QTest::keyClick(QApplication::focusWidget(), '7');
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(s.window.isVisible());
        QCOMPARE(model->index(10, 1).data().toString(), QString());

        // Escape outside an edit cancels the window.
        QTest::keyClick(grid, Qt::Key_Escape);
        QVERIFY(!s.window.isVisible());
        QCOMPARE(s.window.result(), int(QDialog::Rejected));
    }

    void compileAllThenOkWritesTheFrontTable() {
        Setup s(0);
        s.window.show();
        s.window.findChild<QTabWidget*>()->setCurrentIndex(1);
        // Compile all asks for confirmation and then fills Modify CobID of the front table, here
        // the second, so row 2047 reads "2047".
        s.button("LbButton3")->click();
        QCOMPARE(s.prompter.confirmations,
                 std::vector<std::string>{"Are you sure to cancel all the CobID just write?"});
        QCOMPARE(s.grid("ASG_C1")->model()->index(2047, 2).data().toString(), QString("2047"));
        s.button("LbButton1")->click();
        QVERIFY(!s.window.isVisible());
        DirectionTable c1 = ReadDirectionTable(s.workspace.Files().cobid(), Direction::Can1_to_Can0);
        QCOMPARE(c1.size(), std::size_t(2048));
        QCOMPARE(c1[2047].original, std::string("2047"));
        QCOMPARE(c1[2047].modified, std::string("2047"));
        // Only the front table was compiled: the other direction's row 2047 is saved with an empty
        // original.
        QCOMPARE(ReadDirectionTable(s.workspace.Files().cobid(), Direction::Can0_to_Can1)[2047].original,
                 std::string());
        // The tab in front stays in front at the next showing.
        s.window.show();
        QCOMPARE(s.window.findChild<QTabWidget*>()->currentIndex(), 1);
    }

    void theGridsContextMenuFillsARangeAndExchangesCsvFiles() {
        Setup s(0);
        s.window.show();
        QTableView* grid = s.grid("ASG_C1");
        QStringList texts;
        for (QAction* action : grid->actions())
            texts << action->text();
        // The empty text is the separator; indexes 0, 1 and 2 are import, export and fill range,
        // used below.
        QCOMPARE(texts, QStringList({"Import CSV...", "Export CSV...", "Fill range...", "", "Undo", "Redo"}));
        QCOMPARE(grid->contextMenuPolicy(), Qt::ActionsContextMenu);

        // The fill starts at the current row, so 0x7FE to 0x7FF fills rows 2046 and 2047.
        grid->setCurrentIndex(grid->model()->index(2046, 1));
        QTimer::singleShot(0, [&] {
            auto* dialog = s.window.findChild<QDialog*>("FillRange");
            QVERIFY(dialog && dialog->isVisible());
            dialog->findChild<QLineEdit*>("FillFrom")->setText("0x7FE");
            dialog->findChild<QLineEdit*>("FillTo")->setText("0x7FF");
            dialog->findChild<QLineEdit*>("FillDescription")->setText("last two");
            dialog->findChild<QPushButton*>("FillOk")->click();
        });
        grid->actions()[2]->trigger();
        QCOMPARE(grid->model()->index(2047, 1).data().toString(), QString("0x7FF"));
        QCOMPARE(grid->model()->index(2046, 3).data().toString(), QString("last two"));
        QVERIFY(s.prompter.all.empty());

        s.chooser.saveAnswer = s.dir / "table.csv";
        grid->actions()[1]->trigger();
        QCOMPARE(
            test::ReadText(s.dir / "table.csv"),
            std::string("Original CobID,Modify CobID,Description\r\n0x7FE,,last two\r\n0x7FF,,last two\r\n"));
        s.chooser.fileAnswer = s.dir / "table.csv";
        s.grid("ASG_C0")->actions()[0]->trigger();
        // The import writes the csv rows from row 0 of the other grid, so its row 1 gets 0x7FF.
        QCOMPARE(s.grid("ASG_C0")->model()->index(1, 1).data().toString(), QString("0x7FF"));
    }

    void anImportOfReadOnlyModifiedCobIdsTellsTheUser() {
        Setup s(0, false);
        s.window.show();
        // A semicolon-separated file whose description holds a comma, with the Modify column
        // read-only because positive is false.
        test::WriteText(s.dir / "in.csv", "original;modified;description\r\n0x100;0x101;a, b\r\n");
        s.chooser.fileAnswer = s.dir / "in.csv";
        s.grid("ASG_C1")->actions()[0]->trigger();
        QAbstractItemModel* model = s.grid("ASG_C1")->model();
        // The modified value is still imported into the read-only column, and one message names
        // the line that sets it, with no error.
        QCOMPARE(model->index(0, 2).data().toString(), QString("0x101"));
        QCOMPARE(model->index(0, 3).data().toString(), QString("a, b"));
        QVERIFY(!(model->flags(model->index(0, 2)) & Qt::ItemIsEditable));
        QCOMPARE(s.prompter.messages.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(s.prompter.messages[0]).startsWith("Line 2 sets Modify CobID"));
        QVERIFY(s.prompter.errors.empty());
    }

    void theMainWindowOpensItModally() {
        test::AppFixture f;
        // Binds the fixture's members by name; only prompter and app are used after the project is
        // opened.
        auto& [exe, prompter, chooser, shell, app] = f;
        std::filesystem::create_directories(exe / "PROJECTS/P");
        app.workspace().OpenFolder((exe / "PROJECTS/P").string());
        gui::CobIdWindow& window = app.cobIdWindow();
        bool wasModal = false;
        int rows = 0;
        // The button click blocks in the modal window; this callback checks it, reads the row
        // count and cancels it.
        QTimer::singleShot(0, [&] {
            wasModal = window.isVisible() && window.isModal();
            rows = window.findChild<QTableView*>("ASG_C0")->model()->rowCount();
            window.findChild<QPushButton*>("LbButton2")->click();
        });
        app.mainWindow().findChild<QPushButton*>("SetCobIDAccess")->click();
        QVERIFY(wasModal);
        // The row count follows whichever network type the workspace holds.
        QCOMPARE(rows, app.workspace().NetworkTypeValue() == 0 ? 2048 : 2000);
        QVERIFY(prompter.all.empty());
    }

    void anUnknownNetworkTypeKeepsTheWindowClosed() {
        test::AppFixture f;
        auto& [exe, prompter, chooser, shell, app] = f;
        std::filesystem::create_directories(exe / "PROJECTS/P");
        app.workspace().OpenFolder((exe / "PROJECTS/P").string());
        // Network type 7 is neither 0 nor 1; the positive flag is kept as it was.
        app.workspace().SetCommunication(7, app.workspace().Positive());
        // Were the window to open, the click would not return until it closed.
        app.mainWindow().findChild<QPushButton*>("SetCobIDAccess")->click();
        QVERIFY(!app.cobIdWindow().isVisible());
        QCOMPARE(prompter.errors.size(), std::size_t(1));
        // A single error is raised, pointing to Set Communication, and the window stays hidden.
        QVERIFY(QString::fromStdString(prompter.errors[0]).contains("Set Communication"));
    }
};

// QTEST_MAIN creates the application object and runs every private slot; the moc include is needed
// because the Q_OBJECT class sits in this cpp file.
QTEST_MAIN(CobIdWindowTest)
#include "CobIdWindowTest.moc"
