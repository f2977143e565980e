/*
 * Tests the stored-PDO table editor, the window that edits sdopdo.xml, and in one test Enter
 * handling across every table editor. OpenProject writes sdo.xml, rpdodef.xml and sdopdo.xml into
 * project P and opens it. The window lists PDOs on pages Can0 and Can1, each PDO's stored entries
 * beside them, and per-page fields whose names end in A or B. WhileShown queues the test's actions
 * and then runs exec(). If the actions left the window open it rejects it, so each test gets
 * exec's result. The tests check that OK and Export write files, while Cancel and Escape leave
 * sdopdo.xml as it was.
 */
#include "canopen/StoredPdoWindow.h"
#include "AppFixture.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "canopen/TableRegistry.h"
#include "workspace/Workspace.h"

#include <QAccessible>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace zantor;

namespace {

using Fixture = test::AppFixture;

// Two PDOs on page "Can0", one on page "Can1"; the first PDO of "Can0" holds one entry.
void WriteProject(const std::filesystem::path& folder) {
    // One sdo row; no test reads its fields back.
    test::WriteText(folder / "sdo.xml", "<sdo><row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"1\" "
                                        "IndexB=\"1\" SubindexB=\"0\" nbyteB=\"2\" mnemonico=\"\"/></sdo>");
    // Three PDO rows; the tests expect 0x181 and 0x182 on page Can0 and 0x201 on page Can1.
    test::WriteText(
        folder / "rpdodef.xml",
        "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"0\" posind=\"0\" n_tpdo=\"0\"/>"
        "<row cobid=\"0x182\" id_dev_orig=\"1\" en_bypass=\"1\" posind=\"0\" n_tpdo=\"0\"/>"
        "<row cobid=\"0x201\" id_dev_orig=\"1\" en_bypass=\"2\" posind=\"0\" n_tpdo=\"0\"/></rpdodef>");
    // One entry on the first PDO: index 0x3000, subindex 0, poscomp 18. The test reads 18 as MSB
    // button 1 and LSB button 2, which matches 16 × MSB + LSB = 16 × 1 + 2.
    test::WriteText(folder / "sdopdo.xml",
                    "<sdopdo><row index=\"0x3000\" subindex=\"0\" nrpdo=\"1\" poscomp=\"18\"/></sdopdo>");
}

// Project "P", open, holding the tables above.
std::filesystem::path OpenProject(Fixture& f) {
    // The tables are written after the folder is opened. The window reads them on showing, as the
    // not-found messages at each opening in the first test show.
    const std::filesystem::path project = f.exe / "PROJECTS/P";
    std::filesystem::create_directories(project);
    f.app.workspace().OpenFolder(project.string());
    WriteProject(project);
    return project;
}

template <typename T> T* Child(QWidget& window, const QString& name) {
    // Warns with the name instead of failing, so the log tells which control was not found.
    T* child = window.findChild<T*>(name);
    if (!child) qWarning("no %s", qPrintable(name));
    return child;
}

// Clicks a list's row as the mouse does.
void ClickRow(QListWidget* list, int row) {
    // visualItemRect is in viewport coordinates, so the click goes to the viewport, as a real
    // mouse click does, and reaches the list's click handling.
    const QRect rect = list->visualItemRect(list->item(row));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

// Runs what should happen once the window is on screen, then shows it modally.
int WhileShown(QDialog& window, const std::function<void()>& act) {
    // Runs inside the loop exec starts; the reject lets exec return when act did not close the
    // window.
    QTimer::singleShot(0, [&window, act] {
        QVERIFY(window.isVisible());
        act();
        if (window.isVisible()) window.reject();
    });
    return window.exec();
}

} // namespace

class StoredPdoWindowTest : public QObject {
    Q_OBJECT

private slots:
    void everyControlCarriesItsNameAndTheSecondPageComesFirst() {
        Fixture f;
        // No project is open, so the window opens with all three tables missing.
        gui::StoredPdoWindow& window = f.tableWindow<gui::StoredPdoWindow>("sdopdo");
        QCOMPARE(window.objectName(), QString("TFInfopdo"));
        QCOMPARE(window.windowTitle(), QString("Define Store PDO"));
        // Suffix A marks the controls of page Can0 and B those of page Can1.
        for (const char* suffix : {"A", "B"}) {
            for (const char* list : {"LPdoCan", "LSdoCan"})
                QVERIFY(Child<QListWidget>(window, QString(list) + suffix));
            for (const char* edit : {"Eindex", "Esubindex"})
                QVERIFY(!Child<QLineEdit>(window, QString(edit) + suffix)->accessibleName().isEmpty());
            for (const char* group : {"PoscompMsb", "PoscompLsb"}) {
                const QString name = QString(group) + suffix;
                QCOMPARE(Child<QGroupBox>(window, name)->title(), QString("Selected PDO Byte"));
                QStringList items;
                // Nine buttons per group, _0 to _8: "none", then B1 to B8.
                for (int i = 0; i < 9; ++i)
                    items << Child<QRadioButton>(window, name + "_" + QString::number(i))->text();
                QCOMPARE(items, QStringList({"none", "B1", "B2", "B3", "B4", "B5", "B6", "B7", "B8"}));
                // "none" is checked while no entry is chosen.
                QVERIFY(Child<QRadioButton>(window, name + "_0")->isChecked());
            }
            const std::pair<const char*, const char*> buttons[] = {{"Delete", "Delete SDO"},
                                                                   {"New", "New SDO"},
                                                                   {"Modify", "Modify SDO"},
                                                                   {"Copy", "Copy SDO"},
                                                                   {"Paste", "Paste SDO"}};
            for (const auto& [name, text] : buttons)
                QCOMPARE(Child<QPushButton>(window, QString(name) + suffix)->text(), QString(text));
        }
        const std::pair<const char*, const char*> bottom[] = {
            {"BitBtn1", "OK"}, {"BitBtn2", "Cancel"}, {"Button1", "Export"}, {"BitBtn4", "Import"}};
        for (const auto& [name, text] : bottom)
            QCOMPARE(Child<QPushButton>(window, name)->text(), QString(text));
        // Enter in a field belongs to the field's command, never to "OK".
        QVERIFY(!Child<QPushButton>(window, "BitBtn1")->isDefault());

        auto* tabs = window.findChild<QTabWidget*>();
        QCOMPARE(tabs->tabText(0), QString("Can0"));
        QCOMPARE(tabs->tabText(1), QString("Can1"));
        // The first showing puts page Can1 in front with its PDO list focused; the test then
        // brings Can0 forward.
        WhileShown(window, [&] {
            QCOMPARE(tabs->currentIndex(), 1);
            QCOMPARE(window.focusWidget(), Child<QListWidget>(window, "LPdoCanB"));
            tabs->setCurrentIndex(0);
        });
        // The page left in front is in front again at the next opening.
        WhileShown(window, [&] { QCOMPARE(tabs->currentIndex(), 0); });
        // Each of the two showings reports the three missing tables, in the same order.
        QCOMPARE(f.prompter.messages,
                 (std::vector<std::string>{"File SDO XML not found", "File PDO XML not found",
                                           "File SDOPDO XML not found", "File SDO XML not found",
                                           "File PDO XML not found", "File SDOPDO XML not found"}));
    }

    void clicksReachTheFormAndOkWritesTheFile() {
        Fixture f;
        const std::filesystem::path project = OpenProject(f);
        gui::StoredPdoWindow& window = f.tableWindow<gui::StoredPdoWindow>("sdopdo");
        const int result = WhileShown(window, [&] {
            // The list in front takes the focus but selects no PDO.
            QVERIFY(Child<QListWidget>(window, "LPdoCanB")->selectedItems().isEmpty());
            // -1 means no PDO is selected on page B.
            QCOMPARE(window.form().page(1).pdo, -1);
            window.findChild<QTabWidget*>()->setCurrentIndex(0);
            auto* pdos = Child<QListWidget>(window, "LPdoCanA");
            auto* sdos = Child<QListWidget>(window, "LSdoCanA");
            QCOMPARE(pdos->count(), 2);
            QCOMPARE(pdos->item(1)->text(), QString("0x182"));
            QCOMPARE(Child<QListWidget>(window, "LPdoCanB")->item(0)->text(), QString("0x201"));

            // Clicking a PDO fills the entry list with that PDO's entries.
            ClickRow(pdos, 0);
            QCOMPARE(sdos->count(), 1);
            // Entries are labelled Sdo followed by their position.
            QCOMPARE(sdos->item(0)->text(), QString("Sdo0"));
            ClickRow(sdos, 0);
            QCOMPARE(Child<QLineEdit>(window, "EindexA")->text(), QString("0x3000"));
            // poscomp 18 shows as MSB button 1 and LSB button 2.
            QVERIFY(Child<QRadioButton>(window, "PoscompMsbA_1")->isChecked());
            QVERIFY(Child<QRadioButton>(window, "PoscompLsbA_2")->isChecked());

            // Typed and chosen with the mouse, then "New SDO".
            auto* index = Child<QLineEdit>(window, "EindexA");
            index->clear();
            QTest::keyClicks(index, "0x3001");
            QTest::mouseClick(Child<QRadioButton>(window, "PoscompMsbA_3"), Qt::LeftButton);
            QTest::mouseClick(Child<QRadioButton>(window, "PoscompLsbA_4"), Qt::LeftButton);
            // The new entry goes to the end and becomes current.
            Child<QPushButton>(window, "NewA")->click();
            QCOMPARE(sdos->count(), 2);
            QCOMPARE(sdos->currentRow(), 1);

            // The same pair again is refused with the form's message; nothing is added.
            Child<QPushButton>(window, "NewA")->click();
            QCOMPARE(sdos->count(), 2);

            // Deleting the first entry leaves the label of the second until the PDO is clicked again.
            ClickRow(sdos, 0);
            Child<QPushButton>(window, "DeleteA")->click();
            QCOMPARE(sdos->count(), 1);
            QCOMPARE(sdos->item(0)->text(), QString("Sdo1"));
            ClickRow(pdos, 0);
            QCOMPARE(sdos->item(0)->text(), QString("Sdo0"));

            // Export writes sdopdo.csv as index, subindex, nrpdo and poscomp, each followed by a
            // comma, then CR LF. 52 = 16 × 3 + 4 comes from the two buttons clicked above.
            Child<QPushButton>(window, "Button1")->click();
            QCOMPARE(test::ReadText(project / "sdopdo.csv"), std::string("0x3001,0,1,52,\r\n"));
            // OK accepts and writes sdopdo.xml.
            Child<QPushButton>(window, "BitBtn1")->click();
        });
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(f.prompter.messages, std::vector<std::string>{"Index or Subindex Not Valid"});
        // Only the added entry remains, since the original was deleted.
        QCOMPARE(test::ReadText(project / "sdopdo.xml"),
                 std::string(
                     "<sdopdo><row index=\"0x3001\" subindex=\"0\" nrpdo=\"1\" poscomp=\"52\"/></sdopdo>"));
    }

    // Text that reaches an edit without a key typed (a screen reader, dictation) is what "New SDO" takes.
    void editsSetThroughTheAccessibilityInterfaceReachNewSdo() {
        Fixture f;
        const std::filesystem::path project = OpenProject(f);
        gui::StoredPdoWindow& window = f.tableWindow<gui::StoredPdoWindow>("sdopdo");
        WhileShown(window, [&] {
            window.findChild<QTabWidget*>()->setCurrentIndex(0);
            // The second PDO of Can0 holds no entries yet.
            ClickRow(Child<QListWidget>(window, "LPdoCanA"), 1);
            for (const auto& [name, text] : {std::pair{"EindexA", "0x3005"}, {"EsubindexA", "2"}}) {
                QLineEdit* edit = Child<QLineEdit>(window, name);
                QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
                QVERIFY(field && field->editableTextInterface());
                // Replaces the field's whole text, from 0 to its length.
                field->editableTextInterface()->replaceText(0, int(edit->text().size()), text);
                QCOMPARE(edit->text(), QString(text));
            }
            Child<QPushButton>(window, "NewA")->click();
            QCOMPARE(Child<QListWidget>(window, "LSdoCanA")->count(), 1);
            // The PDO in row 1 of page 0 now holds the entry with the text set through the
            // interface.
            QCOMPARE(window.form().pdos(0)[1].sdos.at(0), (TClSdo{"0x3005", "2", "0"}));
        });
        QVERIFY(f.prompter.all.empty());
    }

    void enterInAFieldRunsNewSdoAndNeverConfirms() {
        Fixture f;
        const std::filesystem::path project = OpenProject(f);
        const std::string before = test::ReadText(project / "sdopdo.xml");
        gui::StoredPdoWindow& window = f.tableWindow<gui::StoredPdoWindow>("sdopdo");
        const int result = WhileShown(window, [&] {
            window.findChild<QTabWidget*>()->setCurrentIndex(0);
            ClickRow(Child<QListWidget>(window, "LPdoCanA"), 1);
            auto* index = Child<QLineEdit>(window, "EindexA");
            auto* subindex = Child<QLineEdit>(window, "EsubindexA");
            QTest::keyClicks(index, "0x3005");
            QTest::keyClicks(subindex, "2");
            // Return in a field runs "New SDO", not OK.
            QTest::keyClick(subindex, Qt::Key_Return);
            QVERIFY(window.isVisible());
            QCOMPARE(Child<QListWidget>(window, "LSdoCanA")->count(), 1);
            QCOMPARE(window.form().pdos(0)[1].sdos.at(0), (TClSdo{"0x3005", "2", "0"}));
            // Again: the same pair is refused as "New SDO" refuses it, and the window stays open.
            QTest::keyClick(index, Qt::Key_Enter);
            QVERIFY(window.isVisible());
            QCOMPARE(Child<QListWidget>(window, "LSdoCanA")->count(), 1);
        });
        // The window stayed open until WhileShown rejected it.
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(f.prompter.all, std::vector<std::string>{"Index or Subindex Not Valid"});
        // Nothing was confirmed, so the file is unchanged.
        QCOMPARE(test::ReadText(project / "sdopdo.xml"), before);
    }

    void enterInAnyFieldOfAnyEditorLeavesItsWindowOpen() {
        Fixture f;
        const std::filesystem::path project = OpenProject(f);
        // Files for the two EMCY tables, which WriteProject does not write, so each table has its
        // file to compare before and after.
        test::WriteText(project / "emcydef.xml", "<emcydef/>");
        test::WriteText(project / "emcyword.xml", "<emcyword/>");
        for (const canopen::TableKind& kind : canopen::Tables()) {
            gui::EditorWindow& window = f.tableWindow<gui::EditorWindow>(kind.name);
            const std::string before = test::ReadText(project / kind.fileName);
            const int result = WhileShown(window, [&] {
                // Only fields visible within the window, so fields on pages not in front are
                // skipped.
                for (QLineEdit* edit : window.findChildren<QLineEdit*>()) {
                    if (!edit->isVisibleTo(&window)) continue;
                    QTest::keyClick(edit, Qt::Key_Return);
                    QVERIFY2(window.isVisible(), qPrintable(QString(kind.name) + " " + edit->objectName()));
                }
            });
            QCOMPARE(result, int(QDialog::Rejected));
            // Enter in every field left the table file as it was.
            QCOMPARE(test::ReadText(project / kind.fileName), before);
        }
    }

    void escapeCancelsWithoutWriting() {
        Fixture f;
        const std::filesystem::path project = OpenProject(f);
        const std::string before = test::ReadText(project / "sdopdo.xml");
        gui::StoredPdoWindow& window = f.tableWindow<gui::StoredPdoWindow>("sdopdo");
        const int result = WhileShown(window, [&] {
            window.findChild<QTabWidget*>()->setCurrentIndex(0);
            ClickRow(Child<QListWidget>(window, "LPdoCanA"), 0);
            ClickRow(Child<QListWidget>(window, "LSdoCanA"), 0);
            // The deletion is made in the window only; Escape then rejects it.
            Child<QPushButton>(window, "DeleteA")->click();
            QCOMPARE(Child<QListWidget>(window, "LSdoCanA")->count(), 0);
            QTest::keyClick(&window, Qt::Key_Escape);
        });
        QCOMPARE(result, int(QDialog::Rejected));
        // Escape discards the deletion, and the file is unchanged.
        QCOMPARE(test::ReadText(project / "sdopdo.xml"), before);
    }

    void aNewProjectGetsAnEmptyStoredPdoTable() {
        Fixture f;
        // newProject returns the folder of the project it created.
        const std::filesystem::path folder = f.newProject("Plant2");
        QCOMPARE(test::ReadText(folder / "sdopdo.xml"), std::string("<sdopdo/>"));
        QCOMPARE(test::ReadText(folder / "rpdodef.xml"), std::string("<rpdodef/>"));
        // Creating the project reports nothing.
        QVERIFY(f.prompter.all.empty());
    }
};

QTEST_MAIN(StoredPdoWindowTest)
#include "StoredPdoWindowTest.moc"
