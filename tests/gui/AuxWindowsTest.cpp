/*
 * Drives the application's secondary dialogs through a whole Application, built over a recording
 * prompter, chooser and shell in a temporary program folder. Each dialog is opened by name through
 * showWindow, which runs it modally. Checks are therefore queued with a zero-delay timer so they
 * run inside the dialog's own event loop, and the dialog is rejected afterwards if it is still
 * open. The tests cover: building dialogs only on first use, the named-window list, the XML tool's
 * open, edit, expand, depth limit and write paths, string selection with its kept index, and F1
 * help loaded from an RTF file.
 */
#include "TestSupport.h"
#include "app/AboutWindow.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "canopen/EditorWindow.h"
#include "cobid/CobIdWindow.h"
#include "firmware/GenerateFirmwareWindow.h"
#include "settings/CommunicationWindow.h"
#include "tools/HelpWindow.h"
#include "tools/SelectStringWindow.h"
#include "tools/XmlToolWindow.h"
#include "tools/XmlTreeModel.h"
#include "workspace/Workspace.h"

#include <QApplication>

#include <functional>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTextBrowser>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

using namespace zantor;

namespace {

// A program folder whose last project, Demo, is reopened at start-up.
struct Fixture {
    test::TempDir exe;
    test::RecordingPrompter prompter;
    test::RecordingChooser chooser;
    test::RecordingShell shell;
    // Held by pointer so the Application is made only after the constructor has created the
    // project folder and the settings file it reads at start.
    std::unique_ptr<gui::Application> app;

    Fixture() {
        std::filesystem::create_directories(exe / "PROJECTS/Demo/bin");
        // The settings file names /Demo as the last project, so the XML tool's Write saves into
        // PROJECTS/Demo, which is where the tests read the written files back.
        test::WriteText(exe / kSettingsFileName, "[lastproj]\nprojectname=/Demo\n");
        app = std::make_unique<gui::Application>(exe.path().string(), prompter, chooser, shell);
    }
    std::filesystem::path project() const { return exe / "PROJECTS/Demo"; }
};

// Runs act once the named window is on screen, modal, then shows it through the --show registry.
// depth <a> elements, each inside the one before.
std::string NestedElements(int depth) {
    // For depth 3 this returns <a><a><a></a></a></a>; each level adds seven characters.
    std::string xml;
    for (int i = 0; i < depth; ++i)
        xml += "<a>";
    for (int i = 0; i < depth; ++i)
        xml += "</a>";
    return xml;
}

// The timer is queued before showWindow because showWindow does not return while the dialog is
// open. A QVERIFY or QCOMPARE that fails inside the lambda only leaves the lambda, so the reject
// after it still closes the dialog and the test goes on.
void WhileShown(gui::Application& app, const char* name, const std::function<void(QDialog&)>& act) {
    QDialog* window = app.showableWindow(name);
    QVERIFY(window);
    QTimer::singleShot(0, [window, act] {
        QVERIFY(window->isVisible() && window->isModal());
        QCOMPARE(QApplication::activeModalWidget(), window);
        act(*window);
        if (window->isVisible()) window->reject();
    });
    QVERIFY(app.showWindow(name));
}

// Answers the Edit XML dialog with a new text once it is on screen.
void AnswerEditXml(gui::NewProjectDialog& dialog, const QString& text, QString* offered = nullptr) {
    QTimer::singleShot(0, [&dialog, text, offered] {
        QCOMPARE(dialog.windowTitle(), QString("Edit XML"));
        auto* edit = dialog.findChild<QLineEdit*>("Edit1");
        if (offered) *offered = edit->text();
        edit->clear();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    });
}

// Searches the whole model from the first top-level index for an exact, recursive match on display
// text, and keeps at most one hit; when nothing matches, it returns an invalid index.
QModelIndex FindNode(QTreeView* tree, const QString& text) {
    const QModelIndexList found = tree->model()->match(tree->model()->index(0, 0), Qt::DisplayRole, text, 1,
                                                       Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? QModelIndex() : found.first();
}

} // namespace

class AuxWindowsTest : public QObject {
    Q_OBJECT

private slots:
    // Only dialogs whose parent is the main window are counted, so the empty list at start shows
    // that none of the thirteen is built yet. Each getter must return the same object on a second
    // call. The final count shows no getter built an extra dialog.
    void onlyTheMainWindowIsBuiltAtStartAndEveryOtherOneOnFirstUseAndKept() {
        Fixture f;
        const auto dialogs = [&f] {
            QStringList names;
            for (QObject* child : f.app->mainWindow().children())
                if (auto* dialog = qobject_cast<QDialog*>(child)) names << dialog->objectName();
            return names;
        };
        QCOMPARE(dialogs(), QStringList());
        // Asked for in any order, each window is built once, over the main window.
        const std::pair<std::function<QDialog*()>, const char*> windows[] = {
            {[&] { return &f.app->cobIdWindow(); }, "TFCanCobID"},
            {[&] { return &f.app->tableWindow("sdopdo"); }, "TFInfopdo"},
            {[&] { return &f.app->xmlToolWindow(); }, "TFXML"},
            {[&] { return &f.app->tableWindow("emcyword"); }, "TFWemcy"},
            {[&] { return &f.app->tableWindow("emcydef"); }, "TFemcy"},
            {[&] { return &f.app->tableWindow("rpdodef"); }, "TFpdo"},
            {[&] { return &f.app->tableWindow("sdo"); }, "TFsdo"},
            {[&] { return &f.app->communicationWindow(); }, "TFpargen"},
            {[&] { return &f.app->generateFirmwareWindow(); }, "TFModifyFileSx"},
            {[&] { return &f.app->selectStringWindow(); }, "TFSELstringhe"},
            {[&] { return &f.app->aboutWindow(); }, "TFAbout"},
            {[&] { return &f.app->helpWindow(); }, "TFHelp"},
            {[&] { return &f.app->newProjectDialog(); }, "TFsaveproj"},
        };
        for (const auto& [window, name] : windows) {
            QDialog* built = window();
            QCOMPARE(built->objectName(), QString(name));
            QCOMPARE(built->parent(), &f.app->mainWindow());
            QCOMPARE(window(), built);
        }
        QCOMPARE(dialogs().size(), qsizetype(std::size(windows)));
    }

    // The form is reached through the Application before the window exists, so the window must
    // take the form's file when it is built. Row 1, column 1 then holds the second string.
    void aFormSetBeforeItsWindowIsBuiltIsWhatTheWindowShows() {
        Fixture f;
        const std::filesystem::path strings = f.exe / "strings.xml";
        test::WriteText(strings, "<strings><s>first</s><s>second</s></strings>");
        f.app->selectStringForm().stringsFile = strings;
        WhileShown(*f.app, "strings", [](QDialog& w) {
            auto* grid = w.findChild<QTableView*>("sg");
            QVERIFY(grid);
            QCOMPARE(grid->model()->index(1, 1).data().toString(), QString("second"));
        });
    }

    void showOpensEachNamedWindowAndNothingForAnUnknownName() {
        Fixture f;
        QCOMPARE(gui::Application::ShowNames(),
                 (std::vector<std::string>{"sdo", "rpdodef", "emcydef", "emcyword", "sdopdo", "xml",
                                           "strings", "help"}));
        const std::pair<const char*, const char*> windows[] = {
            {"sdo", "TFsdo"}, {"rpdodef", "TFpdo"},         {"sdopdo", "TFInfopdo"},
            {"xml", "TFXML"}, {"strings", "TFSELstringhe"}, {"help", "TFHelp"}};
        for (const auto& [name, objectName] : windows)
            WhileShown(*f.app, name,
                       [objectName](QDialog& w) { QCOMPARE(w.objectName(), QString(objectName)); });
        // Name lookup is exact: cobid is not in the show list, and XML differs from xml only in
        // case, so neither opens anything and no modal dialog is left behind.
        QVERIFY(!f.app->showWindow("cobid"));
        QVERIFY(!f.app->showableWindow("XML"));
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void xmlToolOpensEditsAndWritesIntoTheProject() {
        Fixture f;
        const std::filesystem::path source = f.exe / "elsewhere/sdo.xml";
        test::WriteText(source,
                        R"(<sdo><row conf="1" mnemonico="Motor"/><row conf="2" mnemonico=""/></sdo>)");
        // The chooser answers Open with a file outside the project; Write still saves under the
        // same file name in the project folder, as the final comparison reads it there.
        f.chooser.fileAnswer = source;
        // The same dialog object serves as the one-line Edit XML prompt, so its reference is what
        // AnswerEditXml waits on.
        gui::NewProjectDialog& lineDialog = f.app->newProjectDialog();

        WhileShown(*f.app, "xml", [&](QDialog& w) {
            QCOMPARE(w.windowTitle(), QString("XML Reader & Writer"));
            auto* open = w.findChild<QPushButton*>("btnOpen");
            auto* write = w.findChild<QPushButton*>("btnWrite");
            auto* tree = w.findChild<QTreeView*>("TvXml");
            QVERIFY(open && write && tree && w.findChild<QPushButton*>("btnFullExpand"));
            QCOMPARE(open->text(), QString("Open "));
            QCOMPARE(tree->model()->rowCount(), 0);

            bool disabledWhileOpen = false;
            // whileOpen runs while the chooser is being asked, so it sees whether Open was
            // disabled during the choice; afterwards the button must be enabled again.
            f.chooser.whileOpen = [&] { disabledWhileOpen = !open->isEnabled(); };
            open->click();
            QVERIFY(disabledWhileOpen);
            QVERIFY(open->isEnabled());
            QCOMPARE(f.chooser.opens.back().title, "Open XML File");

            const QModelIndex file = tree->model()->index(0, 0);
            QCOMPARE(file.data().toString(), QString("File: sdo.xml"));
            // The image index tells node kinds apart: 0 for the file node, and 4 for the conf
            // attribute node checked below.
            QCOMPARE(file.data(gui::XmlTreeModel::ImageIndexRole).toInt(), 0);
            QVERIFY(!tree->isExpanded(file));
            w.findChild<QPushButton*>("btnFullExpand")->click();
            const QModelIndex conf = FindNode(tree, "conf = 1");
            QVERIFY(conf.isValid());
            QVERIFY(tree->isExpanded(conf.parent()) && tree->isExpanded(file));
            QCOMPARE(conf.data(gui::XmlTreeModel::ImageIndexRole).toInt(), 4);

            // F2 edits the selected node.
            tree->setFocus();
            tree->setCurrentIndex(conf);
            QString offered;
            // The answer is queued before F2 because F2 opens the modal Edit XML dialog and does
            // not return until that closes. offered records conf = 1, the text of the current
            // node.
            AnswerEditXml(lineDialog, "conf = 7", &offered);
            QTest::keyClick(tree, Qt::Key_F2);
            QCOMPARE(offered, QString("conf = 1"));
            QCOMPARE(conf.data().toString(), QString("conf = 7"));

            // The right button edits the selected node, wherever it is pressed, and selects nothing.
            const QModelIndex other = FindNode(tree, "mnemonico = Motor");
            AnswerEditXml(lineDialog, "conf = 8");
            // Pressed over the mnemonico node, the right button still edits the current conf node
            // and leaves currentIndex where it was.
            QTest::mousePress(tree->viewport(), Qt::RightButton, {}, tree->visualRect(other).center());
            QCOMPARE(tree->currentIndex(), conf);
            QCOMPARE(conf.data().toString(), QString("conf = 8"));
            QCOMPARE(other.data().toString(), QString("mnemonico = Motor"));

            write->click();
            QVERIFY(write->isEnabled());
        });
        QVERIFY2(f.prompter.all.empty(), f.prompter.all.empty() ? "" : f.prompter.all.front().c_str());
        // Besides the edited attribute, the written file keeps the source exactly, including the
        // empty mnemonico and the order of attributes.
        QCOMPARE(QString::fromStdString(test::ReadText(f.project() / "sdo.xml")),
                 QString(R"(<sdo><row conf="8" mnemonico="Motor"/><row conf="2" mnemonico=""/></sdo>)"));

        // Shown again, the tree starts empty; without a selection F2 does nothing.
        WhileShown(*f.app, "xml", [&](QDialog& w) {
            auto* tree = w.findChild<QTreeView*>("TvXml");
            QCOMPARE(tree->model()->rowCount(), 0);
            // With a fresh, empty tree there is no current node, so F2 must not open the Edit XML
            // dialog.
            QTest::keyClick(tree, Qt::Key_F2);
            QVERIFY(!lineDialog.isVisible());
        });
    }

    void xmlToolReportsAFileItCannotRead() {
        Fixture f;
        test::WriteText(f.exe / "doctype.xml", "<!DOCTYPE r><r/>");
        f.chooser.fileAnswer = f.exe / "doctype.xml";
        WhileShown(*f.app, "xml", [&](QDialog& w) {
            // A DOCTYPE is refused on reading: the tree stays empty, Open is enabled again, and
            // exactly one error names the document type declaration.
            w.findChild<QPushButton*>("btnOpen")->click();
            QCOMPARE(w.findChild<QTreeView*>("TvXml")->model()->rowCount(), 0);
            QVERIFY(w.findChild<QPushButton*>("btnOpen")->isEnabled());
        });
        QCOMPARE(f.prompter.errors.size(), std::size_t(1));
        QVERIFY(f.prompter.errors[0].find("document type declaration") != std::string::npos);
    }

    // The view lays expanded nodes out recursively; expanding every level of this file would
    // overflow the stack.
    void fullExpandOfAHundredThousandLevelsDoesNotCrash() {
        Fixture f;
        const int depth = 100000;
        test::WriteText(f.exe / "deep.xml", NestedElements(depth));
        f.chooser.fileAnswer = f.exe / "deep.xml";
        WhileShown(*f.app, "xml", [&](QDialog& w) {
            w.findChild<QPushButton*>("btnOpen")->click();
            w.findChild<QPushButton*>("btnFullExpand")->click();
            auto* tree = w.findChild<QTreeView*>("TvXml");
            // Walks down through first children while each is expanded; passing 100 levels shows
            // Full Expand went deep, and qWait lets the view paint the expanded tree without
            // crashing.
            QModelIndex node = tree->model()->index(0, 0);
            int expanded = 0;
            while (tree->isExpanded(node)) {
                node = tree->model()->index(0, 0, node);
                ++expanded;
            }
            QVERIFY(expanded > 100);
            QTest::qWait(50); // painted
        });
    }

    // The "*" key on the file node of this 210 KB file expanded all thirty thousand levels and the
    // view overflowed the stack laying them out. Every way of expanding now stops at the deepest level
    // the model gives the view, whose node says why it shows no children.
    void everyWayOfExpandingStopsAtTheShownDepth() {
        Fixture f;
        const int depth = 30000;
        test::WriteText(f.exe / "deep.xml", NestedElements(depth));
        f.chooser.fileAnswer = f.exe / "deep.xml";
        // kMaxShownDepth is the number of levels below the file node that the model offers, and
        // every route below must stop exactly there.
        const int shown = int(gui::XmlTreeModel::kMaxShownDepth);

        struct Route {
            const char* name;
            std::function<void(QTreeView&, QPushButton&)> expand;
        };
        // Every route starts from collapseAll, so expansion left by one route cannot make the next
        // one pass.
        const Route routes[] = {
            {"the * key on the file node",
             [](QTreeView& tree, QPushButton&) {
                 tree.setCurrentIndex(tree.model()->index(0, 0));
                 QTest::keyClick(&tree, Qt::Key_Asterisk);
             }},
            {"Full Expand", [](QTreeView&, QPushButton& fullExpand) { fullExpand.click(); }},
            {"the + key level by level",
             [](QTreeView& tree, QPushButton&) {
                 // Descends by first child until the model gives an invalid index, past the
                 // deepest shown node, pressing + at each level on the way.
                 for (QModelIndex node = tree.model()->index(0, 0); node.isValid();
                      node = tree.model()->index(0, 0, node)) {
                     tree.setCurrentIndex(node);
                     QTest::keyClick(&tree, Qt::Key_Plus);
                 }
             }},
            {"expandAll", [](QTreeView& tree, QPushButton&) { tree.expandAll(); }},
            {"expandRecursively without a depth",
             [](QTreeView& tree, QPushButton&) { tree.expandRecursively(tree.model()->index(0, 0)); }},
            {"expandToDepth beyond the last level",
             [depth](QTreeView& tree, QPushButton&) { tree.expandToDepth(depth); }},
        };
        WhileShown(*f.app, "xml", [&](QDialog& w) {
            w.findChild<QPushButton*>("btnOpen")->click();
            auto* tree = w.findChild<QTreeView*>("TvXml");
            auto* fullExpand = w.findChild<QPushButton*>("btnFullExpand");
            QAbstractItemModel* model = tree->model();
            for (const Route& route : routes) {
                tree->collapseAll();
                route.expand(*tree, *fullExpand);
                tree->doItemsLayout(); // the whole tree laid out again, as a reset or resize does
                tree->viewport()->repaint();

                int level = 0;
                QModelIndex node = model->index(0, 0);
                // Counts expanded levels from the file node and stops where the model offers no
                // first child. The node reached must have no rows and must carry the tooltip about
                // deeper levels.
                while (tree->isExpanded(node) && model->index(0, 0, node).isValid()) {
                    node = model->index(0, 0, node);
                    ++level;
                }
                QVERIFY2(level == shown, route.name);
                QCOMPARE(model->rowCount(node), 0);
                QCOMPARE(node.data(Qt::ToolTipRole).toString(),
                         QString("Deeper levels are not shown; Write keeps them."));
                QVERIFY2(tree->indexBelow(node.parent()) == node, route.name); // laid out
            }
            // A node above the cut keeps no such word.
            QVERIFY(model->index(0, 0).data(Qt::ToolTipRole).isNull());
            w.findChild<QPushButton*>("btnWrite")->click();
        });
        QVERIFY(f.prompter.all.empty());
        // Write must still save all 30000 levels: depth-1 opening tags, the innermost element
        // closed as <a/> because it has nothing in it, then depth-1 closing tags.
        std::string written;
        for (int i = 0; i + 1 < depth; ++i)
            written += "<a>";
        written += "<a/>";
        for (int i = 0; i + 1 < depth; ++i)
            written += "</a>";
        QVERIFY(test::ReadText(f.project() / "deep.xml") == written);
    }

    void stringSelectionKeepsTheSelectionThroughCancel() {
        Fixture f;
        const std::filesystem::path strings = f.exe / "strings.xml";
        test::WriteText(strings, "<s><a>zero</a><a>one</a><a>two</a><a>three</a><a>four</a></s>");
        gui::SelectStringWindow& window = f.app->selectStringWindow();
        window.form().stringsFile = strings;

        WhileShown(*f.app, "strings", [&](QDialog& w) {
            QCOMPARE(w.windowTitle(), QString("Select String"));
            auto* grid = w.findChild<QTableView*>("sg");
            auto* label = w.findChild<QLabel*>("Label1");
            // The grid always has 1000 rows, with the index in column 0, although the file holds
            // five strings; the label shows the chosen index after Sel str:.
            QCOMPARE(grid->model()->rowCount(), 1000);
            QCOMPARE(grid->model()->headerData(0, Qt::Horizontal).toString(), QString("Index"));
            QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QString("String"));
            QCOMPARE(grid->model()->index(999, 0).data().toString(), QString("999"));
            QCOMPARE(grid->model()->index(4, 1).data().toString(), QString("four"));
            QCOMPARE(label->text(), QString("Sel str:"));
            QCOMPARE(grid->currentIndex().row(), 0);

            // The fifth row of the grid is the string with index 4.
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                              grid->visualRect(grid->model()->index(4, 1)).center());
            QCOMPARE(label->text(), QString("Sel str: 4"));
            w.findChild<QPushButton*>("BitBtn2")->click();
        });
        // The BitBtn2 click does not drop the index; the form keeps row 4 after the dialog closes.
        QCOMPARE(window.form().selectedIndex(), std::size_t(4));

        WhileShown(*f.app, "strings", [&](QDialog& w) {
            auto* grid = w.findChild<QTableView*>("sg");
            // Shown again, the grid starts on the row kept in the form; Down moves the choice to
            // 5, and Return accepts the dialog.
            QCOMPARE(grid->currentIndex().row(), 4);
            QVERIFY(grid->selectionModel()->isRowSelected(4, {}));
            QTest::keyClick(grid, Qt::Key_Down);
            QCOMPARE(w.findChild<QLabel*>("Label1")->text(), QString("Sel str: 5"));
            QTest::keyClick(grid, Qt::Key_Return); // Enter is OK
            QCOMPARE(w.result(), int(QDialog::Accepted));
        });
        QCOMPARE(window.form().selectedIndex(), std::size_t(5));
        QVERIFY(f.prompter.all.empty());

        // With the strings file cleared, the grid shows empty text and exactly one message is
        // recorded.
        window.form().stringsFile.clear();
        WhileShown(*f.app, "strings", [&](QDialog& w) {
            QCOMPARE(w.findChild<QTableView*>("sg")->model()->index(0, 1).data().toString(), QString());
        });
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"File strings XML not found"});
    }

    void f1InTheMainWindowShowsTheHelpFile() {
        Fixture f;
        test::WriteText(f.exe / "help2.dat",
                        R"({\rtf1\ansi{\fonttbl{\f0 Arial;}}{\b Step 1}\par New project})");
        gui::MainWindow& main = f.app->mainWindow();
        // The main window must be shown and active for the F1 key click to reach it.
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        gui::HelpWindow& help = f.app->helpWindow();
        QString text;
        bool bold = false;
        // Queued before F1 because the help dialog runs modally. The first character's bold weight
        // shows the \b group was kept, and \par became the line break in the plain text.
        QTimer::singleShot(0, [&] {
            QVERIFY(help.isVisible() && help.isModal());
            QCOMPARE(help.windowTitle(), QString("Help"));
            auto* view = help.findChild<QTextBrowser*>("RichEdit1");
            QVERIFY(view->isReadOnly());
            text = view->toPlainText();
            QTextCursor cursor(view->document());
            cursor.movePosition(QTextCursor::NextCharacter);
            bold = cursor.charFormat().fontWeight() == QFont::Bold;
            help.reject();
        });
        QTest::keyClick(&main, Qt::Key_F1);
        QCOMPARE(text, QString("Step 1\nNew project"));
        QVERIFY(bold);

        // With the help file removed, the view comes up empty and exactly one message is recorded.
        std::filesystem::remove(f.exe / "help2.dat");
        // The offscreen platform leaves the closed dialog as the active window.
        QApplication::setActiveWindow(&main);
        QTimer::singleShot(0, [&] {
            text = help.findChild<QTextBrowser*>("RichEdit1")->toPlainText();
            help.reject();
        });
        QTest::keyClick(&main, Qt::Key_F1);
        QCOMPARE(text, QString());
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Impossible to read file Help"});
    }
};

// QTEST_MAIN creates the QApplication the widgets need and runs each private slot as a test.
QTEST_MAIN(AuxWindowsTest)
#include "AuxWindowsTest.moc"
