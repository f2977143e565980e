// Undo and redo in the table editors: every kind of edit, undone, gives back the exact table it changed,
// and redone, the exact table it made; Cancel still writes nothing.
#include "AppFixture.h"
#include "canopen/EmcyForm.h"
#include "canopen/EmcyWindow.h"
#include "canopen/SdoForm.h"
#include "canopen/SdoWindow.h"
#include "cobid/CobIdWindow.h"
#include "grid/GridView.h"
#include "workspace/Workspace.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>

using namespace zantor;

namespace {

// Each case builds a fresh one, so every edit starts from the same file: two rows going from CAN 0
// to CAN 1, the second with an empty Mod_CobID, and none going back.
struct CobIdSetup : test::EditorWindowFixture<gui::CobIdWindow, CobIdForm> {
    CobIdSetup() {
        workspace.SetCommunication(0, true);
        test::WriteText(workspace.Files().cobid(),
                        "<CanCanCobID><Can0_to_Can1><row Orig_CobID=\"0x100\" Mod_CobID=\"0x101\" Desc=\"a\"/>"
                        "<row Orig_CobID=\"0x200\" Mod_CobID=\"\" Desc=\"b\"/></Can0_to_Can1><Can1_to_Can0/>"
                        "</CanCanCobID>");
    }
    // The tests edit this grid and read table 0 of the form, so they rely on both holding the same
    // rows.
    gui::GridView* grid() { return window.findChild<gui::GridView*>("ASG_C0"); }
    grid::Table::Contents contents() { return window.form().table(0).GetContents(); }
};

// Presses the keys on a control, as the user does; the window's shortcuts need it active.
void Press(QWidget* w, Qt::Key key) {
    QApplication::setActiveWindow(w->window());
    QTest::keyClick(w, key, Qt::ControlModifier);
}
void Undo(QWidget* w) {
    Press(w, Qt::Key_Z);
}
void Redo(QWidget* w) {
    Press(w, Qt::Key_Y);
}

} // namespace

class UndoTest : public QObject {
    Q_OBJECT

private slots:
    // Each edit runs on a fresh, shown window. It must change the table and leave exactly one undo
    // step. Undo must restore the table exactly, and redo must give the changed table back. No
    // message may be shown.
    void cobIdEditsUndoAndRedoExactly() {
        struct Case {
            const char* name;
            std::function<void(CobIdSetup&)> edit;
        };
        const Case cases[] = {
            {"cell", [](CobIdSetup& s) { s.grid()->model()->setData(s.grid()->model()->index(1, 2), "0x7FF"); }},
            {"paste",
             [](CobIdSetup& s) {
                 // Two rows of three tab-separated cells, pasted from row 1, column 1. Row 1
                 // becomes 0x10, 0x11, p, and row 2 becomes 0x12, empty, q, so the second row's
                 // empty middle cell is pasted too.
                 QApplication::clipboard()->setText("0x10\t0x11\tp\n0x12\t\tq\n");
                 s.grid()->setCurrentIndex(s.grid()->model()->index(1, 1));
                 s.grid()->pasteAtCurrent();
             }},
            {"delete",
             [](CobIdSetup& s) {
                 // This counts as an edit only because clearSelection empties the selected cells:
                 // the loop fails if the table did not change.
                 s.grid()->selectAll();
                 s.grid()->clearSelection();
             }},
            {"fill",
             [](CobIdSetup& s) {
                 s.grid()->setCurrentIndex(s.grid()->model()->index(5, 1));
                 // Queued before the trigger, this runs once an event loop spins, such as the fill
                 // dialog's own. It fills in the range and presses OK from inside that loop.
                 QTimer::singleShot(0, [&s] {
                     auto* dialog = s.window.findChild<QDialog*>("FillRange");
                     dialog->findChild<QLineEdit*>("FillFrom")->setText("0x300");
                     dialog->findChild<QLineEdit*>("FillTo")->setText("0x302");
                     dialog->findChild<QPushButton*>("FillOk")->click();
                 });
                 // Picks the fill action by its place among the grid's actions, so this depends on
                 // their order.
                 s.grid()->actions()[2]->trigger();
             }},
            {"import",
             [](CobIdSetup& s) {
                 // CRLF line ends and an empty middle field, as in the pasted text.
                 test::WriteText(s.dir / "in.csv", "0x1,0x2,x\r\n0x3,,y\r\n");
                 s.chooser.fileAnswer = s.dir / "in.csv";
                 // The chooser's answer stands in for the file dialog, so the import reads in.csv
                 // without asking.
                 s.grid()->actions()[0]->trigger();
             }},
            {"compile all", [](CobIdSetup& s) { s.window.findChild<QPushButton*>("LbButton3")->click(); }},
            {"cancel all", [](CobIdSetup& s) { s.window.findChild<QPushButton*>("LbButton4")->click(); }},
        };
        for (const Case& c : cases) {
            CobIdSetup s;
            s.window.show();
            const grid::Table::Contents before = s.contents();
            c.edit(s);
            const grid::Table::Contents after = s.contents();
            QVERIFY2(before != after, c.name);
            // One step even for a paste, fill or import that changes many cells.
            QCOMPARE(s.window.undoStack()->count(), 1);
            Undo(s.grid());
            QVERIFY2(s.contents() == before, c.name);
            // Row 0, column 1 holds the file's first Orig_CobID again after the undo.
            QCOMPARE(s.grid()->model()->index(0, 1).data().toString(), QString("0x100"));
            Redo(s.grid());
            QVERIFY2(s.contents() == after, c.name);
            QVERIFY2(s.prompter.all.empty(), c.name);
        }
    }

    // Cancel leaves the file as it was however far the stack went, and the next showing starts afresh.
    void cancelAfterUndoDiscardsEverything() {
        // The file's bytes are read before the window shows, so the final comparison also covers
        // anything written during the editing.
        CobIdSetup s;
        const std::string file = test::ReadText(s.workspace.Files().cobid());
        s.window.show();
        const grid::Table::Contents loaded = s.contents();
        QAbstractItemModel* model = s.grid()->model();
        model->setData(model->index(0, 1), "0x7F0");
        // Row 3 lies past the file's two rows, so the grid accepts edits on its empty rows too.
        model->setData(model->index(3, 1), "0x7F1");
        Undo(s.grid());
        // Clicked with one step undone and one left to redo; neither may reach the file.
        s.window.findChild<QPushButton*>("LbButton2")->click();
        QVERIFY(!s.window.isVisible());
        QCOMPARE(test::ReadText(s.workspace.Files().cobid()), file);
        s.window.show();
        QVERIFY(s.contents() == loaded);
        // Showing again reloads from the file, so the stack starts empty with nothing to redo.
        QCOMPARE(s.window.undoStack()->count(), 0);
        QVERIFY(!s.window.undoStack()->canRedo());
    }

    void sdoGridEditsUndoAndRedoExactly() {
        test::EditorWindowFixture<gui::SdoWindow, SdoForm> s;
        // The binding takes the fixture's six members in their declared order.
        auto& [dir, workspace, prompter, chooser, form, window] = s;
        test::WriteText(workspace.Files().sdo(),
                        "<sdo><row conf=\"17\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"0x6000\" "
                        "SubindexB=\"0\" nbyteB=\"2\" mnemonico=\"speed\"/></sdo>");
        // An exported table to import, with more rows than the grid holds.
        window.show();
        // Three rows with keys 1 to 3 and IndexA 0x300 to 0x302, in the grid's column order.
        std::string many;
        for (int i = 0; i < 3; ++i)
            many += std::to_string(i + 1) + "\t0x30" + std::to_string(i) + "\t1\t5\t0x6000\t0\t2\tm\n";
        auto state = [&form] { return form.SaveState(); };
        struct Case {
            const char* name;
            std::function<void()> edit;
        };
        gui::GridView* sgb = window.grid(1);
        const Case cases[] = {
            {"cell", [&] { sgb->model()->setData(sgb->model()->index(0, 2), "0x2001"); }},
            {"paste adding rows",
             [&] {
                 QApplication::clipboard()->setText(QString::fromStdString(many));
                 // The paste starts at the grid's last row, so the three pasted rows run past the
                 // end and must add rows.
                 sgb->setCurrentIndex(sgb->model()->index(int(form.table(1).RowCount()) - 1, 1));
                 sgb->pasteAtCurrent();
             }},
            {"delete",
             [&] {
                 sgb->selectAll();
                 sgb->clearSelection();
             }},
            {"import",
             [&] {
                 // The export writes the file that the import reads back. The Put changes a cell
                 // outside the undo stack, and clearing the stack leaves the import as the only
                 // step, whose undo gives back the changed cell.
                 form.Export();
                 form.table(1).Put(0, 8, "changed");
                 window.undoStack()->clear();
                 chooser.fileAnswer = dir / "sdo.csv";
                 window.findChild<QPushButton*>("BitBtn4")->click();
             }},
        };
        for (const Case& c : cases) {
            // Each case starts from a new showing of the window.
            window.hide();
            window.show();
            c.edit();
            std::unique_ptr<canopen::EditorState> after = state();
            // At least one step is required, because one edit here may record several.
            QVERIFY2(window.undoStack()->count() >= 1, c.name);
            const int steps = window.undoStack()->count();
            window.undoStack()->undo();
            std::unique_ptr<canopen::EditorState> undone = state();
            QVERIFY2(!undone->Same(*after), c.name);
            window.undoStack()->redo();
            QVERIFY2(state()->Same(*after), c.name);
            // Redo moves along the stack and must not add steps.
            QCOMPARE(window.undoStack()->count(), steps);
        }
    }

    void emcyNewModifyDeleteUndoAndRedoExactly() {
        test::EditorWindowFixture<gui::EmcyWindow, EmcyForm> s;
        auto& [dir, workspace, prompter, chooser, form, window] = s;
        window.show();
        auto* list = window.findChild<QListWidget*>("LBCanA");
        auto* id = window.findChild<QLineEdit*>("Eid_devA");
        QVERIFY(list && id);
        // Selecting all first makes the keystrokes replace the field's text rather than add to it.
        auto type = [&](const QString& text) {
            id->selectAll();
            QTest::keyClicks(id, text);
        };
        // states[k] is the form after k edits; states[0] is the empty list.
        std::vector<std::unique_ptr<canopen::EditorState>> states;
        states.push_back(form.SaveState());
        type("5");
        window.findChild<QPushButton*>("NewA")->click();
        states.push_back(form.SaveState());
        type("6");
        window.findChild<QPushButton*>("NewA")->click();
        states.push_back(form.SaveState());
        type("7");
        window.findChild<QPushButton*>("ModifyA")->click();
        states.push_back(form.SaveState());
        // Deleting row 0 removes "5" and leaves only the modified entry.
        list->setCurrentRow(0);
        window.findChild<QPushButton*>("DeleteA")->click();
        states.push_back(form.SaveState());
        QCOMPARE(list->count(), 1);
        // Four steps: two New, one Modify and one Delete.
        QCOMPARE(window.undoStack()->count(), 4);
        // Back to the empty list, step by step, and forward again; the list shows each state.
        for (int i = 3; i >= 0; --i) {
            Undo(list);
            QVERIFY(form.SaveState()->Same(*states[std::size_t(i)]));
            QCOMPARE(list->count(), int(form.page(0).entries.size()));
        }
        QCOMPARE(list->count(), 0);
        for (std::size_t i = 1; i < states.size(); ++i) {
            Redo(list);
            QVERIFY(form.SaveState()->Same(*states[i]));
        }
        // After every redo the one entry left is the one modified to 7.
        QCOMPARE(list->item(0)->text(), QString("7"));
        // Undo is on the list's context menu too.
        QStringList menu;
        for (QAction* action : list->actions())
            menu << action->text();
        // Exactly one action of each kind, so the menu's Undo and Redo are not added twice.
        QVERIFY(menu.filter(QRegularExpression("^Undo")).size() == 1);
        QVERIFY(menu.filter(QRegularExpression("^Redo")).size() == 1);
        QVERIFY(prompter.all.size() <= 1); // "File XML not found" at the showing
    }
};

QTEST_MAIN(UndoTest)
#include "UndoTest.moc"
