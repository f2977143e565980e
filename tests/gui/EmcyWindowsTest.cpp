/*
 * Drives the EMCY translate editor and the EMCY word editor through their widgets, and checks what
 * reaches the forms, the XML files and the CSV exports. Each test builds a fixture pairing a
 * window with its form and workspace. It may seed the XML file with rows from EmcyRow or WordRow,
 * then passes a lambda to run, whose return value is the dialog's result. Inside the lambda the
 * test clicks and types, and ends by cancelling with bitbtn2 or accepting with LbButton1 or
 * bitbtn1. Accepting writes the XML file, button1 writes a CSV into the fixture's folder, and
 * bitbtn4 imports the workbook the chooser answers with. The prompter records every message, so
 * each test can check which ones appeared.
 */
#include "AppFixture.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "canopen/EmcyWindow.h"
#include "canopen/EmcyWordWindow.h"
#include "workspace/Workspace.h"

#include <QAccessible>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <set>

using namespace zantor;

namespace {

// Folder of workbook fixtures; the import tests set the chooser to answer with a file from it when
// bitbtn4 asks for one.
const std::filesystem::path kWorkbooks = std::filesystem::path(ZANTOR_FIXTURES) / "workbook";

// Both fixture types differ only in the window and form they pair.
template <class Window, class Form> using Setup = test::EditorWindowFixture<Window, Form>;

using EmcySetup = Setup<gui::EmcyWindow, EmcyForm>;
using WordSetup = Setup<gui::EmcyWordWindow, EmcyWordForm>;

// Builds one emcydef XML row. id_dev takes id, every other attribute in EmcyForm::kAttributes
// takes the same mask, and bypass_set is appended last. EmcyRow("3", "0x1F", "3") thus fills all
// masks with 0x1F, which the window later shows in Emask_eq_m3A.
std::string EmcyRow(const std::string& id, const std::string& mask, const std::string& bypassSet) {
    std::string row = "<row";
    for (const char* name : EmcyForm::kAttributes)
        row += std::string(" ") + name + "=\"" + (std::string(name) == "id_dev" ? id : mask) + "\"";
    return row + " bypass_set=\"" + bypassSet + "\"/>";
}

// Builds one emcyword XML row by attribute position in EmcyWordAttributes. The values go: index, a
// fixed "0", extdata, devid, then empty. Any attribute ending in _poscomp is overridden with
// poscomp, so every bit of the word gets the same poscomp.
std::string WordRow(const std::string& index, const std::string& extdata, const std::string& devid,
                    const std::string& poscomp) {
    std::string row = "<row";
    const std::vector<std::string>& names = EmcyWordAttributes();
    for (std::size_t a = 0; a < names.size(); ++a) {
        // Position decides the value: 0 index, 1 "0", 2 extdata, 3 devid, the rest empty unless
        // the next line overrides them.
        std::string value = a == 0 ? index : a == 1 ? "0" : a == 2 ? extdata : a == 3 ? devid : "";
        if (names[a].ends_with("_poscomp")) value = poscomp;
        row += " " + names[a] + "=\"" + value + "\"";
    }
    return row + "/>";
}

// Clicks a tab as the mouse does; the focus moves into the page that comes to the front.
void ClickTab(QTabWidget* tabs, int index) {
    QTabBar* bar = tabs->tabBar();
    // Clicking the centre of the tab's rectangle makes the bar handle a real press, which is what
    // moves the focus into the page.
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    // Confirms the click landed on the intended tab.
    QCOMPARE(tabs->currentIndex(), index);
}

// Sets a field's text as a screen reader, dictation or a test tool does: through the accessibility
// interface, with no key typed.
void SetAccessibleText(QLineEdit* edit, const QString& text) {
    QAccessibleInterface* field = QAccessible::queryAccessibleInterface(edit);
    QVERIFY(field);
    field->setText(QAccessible::Value, text);
    // The line edit must hold exactly the text that was set, with no editing signal from a key.
    QCOMPARE(edit->text(), text);
}

// Gives the y of the widget's top-left corner in window coordinates. Fields sit in different group
// boxes, so their own y values are relative to different parents and cannot be compared directly.
int Top(QWidget* w) {
    return w->mapTo(w->window(), QPoint(0, 0)).y();
}

} // namespace

class EmcyWindowsTest : public QObject {
    Q_OBJECT

private slots:
    void aNewProjectGetsTheEmptyTablesOfBothEditors() {
        test::AppFixture f;
        QCOMPARE(f.tableWindow<gui::EmcyWindow>("emcydef").windowTitle(), QString("Set Translate EMCY"));
        QCOMPARE(f.tableWindow<gui::EmcyWordWindow>("emcyword").windowTitle(), QString("Define EMCY Word"));

        // A word typed into the word editor, never confirmed, is not written: its table is cleared first.
        f.tableWindow<gui::EmcyWordWindow>("emcyword").form().page(0).fields = {"1", "2", "3"};
        // New(0) puts the word into page 0 of the form only. No OK follows, so emcyword.xml can
        // only come out as <emcyword/> if the new project starts from a cleared table.
        QVERIFY(f.tableWindow<gui::EmcyWordWindow>("emcyword").form().New(0));

        const std::filesystem::path folder = f.newProject("Plant2");
        QCOMPARE(test::ReadText(folder / "emcydef.xml"), std::string("<emcydef/>"));
        QCOMPARE(test::ReadText(folder / "emcyword.xml"), std::string("<emcyword/>"));
        // All six default files, and no COB-ID table yet.
        std::set<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            entries.insert(entry.path().filename().string());
        // The set comparison ignores order: no file other than bin and these six XML files may
        // appear.
        QCOMPARE(entries, (std::set<std::string>{"bin", "pargen.xml", "sdo.xml", "emcydef.xml",
                                                 "emcyword.xml", "rpdodef.xml", "sdopdo.xml"}));
        QVERIFY(f.prompter.all.empty());
    }

    void emcyWindowShowsTheFileAndItsControlsAreWhereTheyBelong() {
        EmcySetup s;
        // Of the three rows, the window puts ids 3 and 4 in the From CAN 0 list and id 5 on the
        // From CAN 1 page, as the checks below expect.
        test::WriteText(s.workspace.Files().emcydef(), "<emcydef>" + EmcyRow("3", "0x1F", "3") +
                                                           EmcyRow("4", "0", "0") + EmcyRow("5", "7", "49") +
                                                           "</emcydef>");
        const int shown = s.run([&] {
            auto* tabs = s.window.findChild<QTabWidget*>();
            QCOMPARE(tabs->currentIndex(), 0);
            QCOMPARE(tabs->tabText(0), QString("From CAN 0"));
            QCOMPARE(tabs->tabText(1), QString("From CAN 1"));
            for (const char* page : {"B", "A"}) {
                // Page B is checked first and A last, so tab 0 is current again for the checks
                // after the loop.
                tabs->setCurrentIndex(page[0] == 'A' ? 0 : 1);
                // Each mask directly above its enable mask, the identifier at the top.
                int above = -1;
                for (const char* field : {"Eid_dev", "Emask_eq_ec", "Eenmask_eq_ec", "Emask_eq_er",
                                          "Eenmask_eq_er", "Emask_eq_m1", "Eenmask_eq_m1", "Emask_eq_m2",
                                          "Eenmask_eq_m2", "Emask_eq_m3", "Eenmask_eq_m3"}) {
                    QLineEdit* e = s.edit(QString(field) + page);
                    QVERIFY(e);
                    // Tops must strictly increase down the list, so two fields on one row also
                    // fail.
                    QVERIFY2(Top(e) > above, field);
                    above = Top(e);
                }
                for (const char* name : {"Delete", "New", "Modify"})
                    QVERIFY(s.button(QString(name) + page));
                QCOMPARE(s.find<QGroupBox>(QString("Gbbypass_set") + page)->title(), QString("Allias use"));
            }
            QCOMPARE(s.button("ModifyA")->text(), QString("Modify ENCY"));
            QCOMPARE(s.button("ModifyB")->text(), QString("Modify EMCY"));
            QCOMPARE(s.find<QCheckBox>("enableb")->text(), QString("Enabled_Translate to CAN0"));
            // The options from value 0 at the top to 8 at the bottom.
            int above = -1;
            // The names are out of numeric order: r9a is expected fourth, between r3a and r4a.
            for (const char* name : {"r1a", "r2a", "r3a", "r9a", "r4a", "r5a", "r6a", "r7a", "r8a"}) {
                QRadioButton* r = s.find<QRadioButton>(name);
                QVERIFY(r);
                QVERIFY2(Top(r) > above, name);
                above = Top(r);
            }
            QCOMPARE(s.find<QRadioButton>("r1b")->text(), QString("No translate ID CAN1"));
            QCOMPARE(s.find<QRadioButton>("r2a")->text(), QString("Error code byte  HIGH"));
            for (const char* name : {"LbButton1", "bitbtn2", "button1", "bitbtn4"})
                QVERIFY(s.button(name));

            // The first entry of each list is shown.
            auto* listA = s.find<QListWidget>("LBCanA");
            // Page A opens on row 0, id 3. Its mask 0x1F shows in the fields, and its bypass_set 3
            // shows as enablea checked with r2a chosen. Page B shows id 5, whose bypass_set 49
            // shows as r8b.
            QCOMPARE(listA->count(), 2);
            QCOMPARE(listA->currentRow(), 0);
            QCOMPARE(s.edit("Emask_eq_m3A")->text(), QString("0x1F"));
            QVERIFY(s.find<QCheckBox>("enablea")->isChecked());
            QVERIFY(s.find<QRadioButton>("r2a")->isChecked());
            QVERIFY(s.find<QRadioButton>("r8b")->isChecked());
            QCOMPARE(s.edit("Eid_devB")->text(), QString("5"));

            // A click on another entry shows it.
            QTest::mouseClick(listA->viewport(), Qt::LeftButton, {},
                              listA->visualItemRect(listA->item(1)).center());
            // Row 1 is id 4, whose bypass_set 0 clears enablea and picks r1a.
            QCOMPARE(s.edit("Eid_devA")->text(), QString("4"));
            QVERIFY(!s.find<QCheckBox>("enablea")->isChecked());
            QVERIFY(s.find<QRadioButton>("r1a")->isChecked());
            // Cancelling must give a Rejected result and no message at all.
            s.button("bitbtn2")->click();
        });
        QCOMPARE(shown, int(QDialog::Rejected));
        QVERIFY(s.prompter.all.empty());
    }

    void emcyWindowCommandsReachTheFormAndOkWritesTheFile() {
        EmcySetup s;
        const int shown = s.run([&] {
            // No file was seeded, so opening reports the missing file once before any click.
            QCOMPARE(s.prompter.messages, std::vector<std::string>{"File XML not found"});
            auto* tabs = s.window.findChild<QTabWidget*>();
            tabs->setCurrentIndex(1);
            s.type("Eid_devB", "9");
            s.type("Emask_eq_erB", "0xFF");
            s.find<QCheckBox>("enableb")->click();
            s.find<QRadioButton>("r9b")->click();
            s.button("NewB")->click();
            auto* listB = s.find<QListWidget>("LBCanB");
            QCOMPARE(listB->count(), 1);
            // The list shows entries by their identifier text.
            QCOMPARE(listB->currentItem()->text(), QString("9"));

            s.button("NewB")->click(); // the same identifier again
            // A second New with id 9 is refused with this message and adds nothing.
            QCOMPARE(s.prompter.messages.back(), std::string("Index Not Valid"));
            s.type("Eid_devB", "8");
            s.button("NewB")->click();
            s.type("Eid_devB", "7");
            // After New with id 8, that row is current, so Modify with id 7 rewrites row 1 and the
            // list reads 9, 7.
            s.button("ModifyB")->click();
            QCOMPARE(listB->item(1)->text(), QString("7"));
            listB->setCurrentRow(0);
            // Row 0 (id 9) is made current and deleted, leaving only id 7, with nothing selected
            // afterwards.
            s.button("DeleteB")->click();
            QCOMPARE(listB->count(), 1);
            QVERIFY(listB->selectedItems().isEmpty());
            // The remaining entry keeps the enable flag and the option picked before the first
            // New, which the form holds as bypass 3.
            QCOMPARE(s.form.page(1).entries[0].bypass, 3);
            QVERIFY(s.form.page(1).entries[0].enable);

            s.button("button1")->click();
            // The typed 0xFF lands in the third column and every other mask is 0. The form's
            // bypass 3 with enable set is written as 39. The row ends with a comma and CRLF.
            QCOMPARE(test::ReadText(s.dir / "emcydef.csv"), std::string("7,0,0xFF,0,0,0,0,0,0,0,0,39,\r\n"));
            s.button("LbButton1")->click();
        });
        QCOMPARE(shown, int(QDialog::Accepted));
        // The expected XML is one row with id 7, masks 0 and bypass_set 39. In it, the 14
        // characters of mask_eq_er="0" are swapped for the typed 0xFF value.
        std::string row = EmcyRow("7", "0", "39");
        row.replace(row.find("mask_eq_er=\"0\""), 14, "mask_eq_er=\"0xFF\"");
        QCOMPARE(test::ReadText(s.workspace.Files().emcydef()), "<emcydef>" + row + "</emcydef>");
    }

    void emcyWindowImportsAWorkbookAndOkStaysOpenOnABadIdentifier() {
        EmcySetup s;
        s.chooser.fileAnswer = kWorkbooks / "emcy.xls";
        const int shown = s.run([&] {
            // Importing emcy.xls fills both pages: two entries in the first list, and 0x10 at the
            // top of the second. A non-numeric mask x is kept as text.
            s.button("bitbtn4")->click();
            QCOMPARE(s.find<QListWidget>("LBCanA")->count(), 2);
            QCOMPARE(s.find<QListWidget>("LBCanB")->item(0)->text(), QString("0x10"));
            QCOMPARE(s.edit("Emask_eq_m1B")->text(), QString("x"));
            s.type("Eid_devA", "id");
            // An identifier that is not a number is still accepted into the list by New; only OK
            // rejects it.
            s.button("NewA")->click();
            s.button("LbButton1")->click();
            // OK fails, so the dialog stays open and reports exactly one error, compared by its
            // first line.
            QVERIFY(s.window.isVisible());
            QCOMPARE(test::FirstLines(s.prompter.errors),
                     std::vector<std::string>{"'id' is not a valid integer value"});
            s.button("bitbtn2")->click();
        });
        QCOMPARE(shown, int(QDialog::Rejected));
        // The run ends with cancel, so neither the import nor the bad entry reached emcydef.xml.
        QVERIFY(!std::filesystem::exists(s.workspace.Files().emcydef()));
    }

    // A list that takes the focus makes its first row current without selecting it: that row is no
    // choice of the user's, so nothing shows it and Delete leaves it.
    void emcyWindowDeletesOnlyAnEntryTheUserSelected() {
        EmcySetup s;
        test::WriteText(s.workspace.Files().emcydef(), "<emcydef>" + EmcyRow("3", "0", "0") +
                                                           EmcyRow("4", "1", "0") + EmcyRow("5", "2", "0") +
                                                           "</emcydef>");
        s.run([&] {
            s.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s.window));
            auto* list = s.find<QListWidget>("LBCanA");
            // Reading the file leaves the first entry shown and selected, so this Delete removes
            // id 3 and the list becomes 4, 5.
            s.button("DeleteA")->click(); // the first entry, shown and selected after reading
            QCOMPARE(list->count(), 2);
            QVERIFY(list->selectedItems().isEmpty());

            // Shift+Tab from the check box below it moves the focus into the list.
            auto* enable = s.find<QCheckBox>("enablea");
            enable->setFocus();
            // Shift+Tab from enablea lands in the list, making row 0 current without selecting it.
            QTest::keyClick(enable, Qt::Key_Backtab);
            QCOMPARE(QApplication::focusWidget(), list);
            QVERIFY(list->selectedItems().isEmpty());
            // The form agrees with the widget: nothing is selected on page 0.
            QVERIFY(!s.form.page(0).selected);
            // The fields still show the deleted id 3; deleting does not refill them.
            QCOMPARE(s.edit("Eid_devA")->text(), QString("3"));
            s.button("DeleteA")->click();
            QCOMPARE(list->count(), 2);

            // The entry the user clicks is the one Delete removes.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                              list->visualItemRect(list->item(1)).center());
            // Row 1 of the list 4, 5 is id 5, which the click shows and Delete then removes.
            QCOMPARE(s.edit("Eid_devA")->text(), QString("5"));
            s.button("DeleteA")->click();
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->item(0)->text(), QString("4"));
            s.button("bitbtn2")->click();
        });
        QCOMPARE(s.prompter.all, std::vector<std::string>{});
    }

    void wordWindowDeletesOnlyAWordTheUserSelected() {
        WordSetup s;
        // Both rows have extdata 0, which the window shows on the first page in TWCanA.
        test::WriteText(s.workspace.Files().emcyword(), "<emcyword>" + WordRow("0x2000", "0", "5", "18") +
                                                            WordRow("0x2001", "0", "6", "18") +
                                                            "</emcyword>");
        s.run([&] {
            s.window.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&s.window));
            auto* tabs = s.window.findChild<QTabWidget*>();
            auto* tree = s.find<QTreeWidget>("TWCanA");
            // The word window opens on the second tab.
            QCOMPARE(tabs->currentIndex(), 1);
            s.edit("Eindex_addrmB")->setFocus();
            // Focus starts in a page B field so the tab click has to move it into the tree on page
            // A.
            ClickTab(tabs, 0);
            QCOMPARE(QApplication::focusWidget(), tree);
            QVERIFY(tree->selectedItems().isEmpty());
            QCOMPARE(s.edit("Eindex_addrmA")->text(), QString());
            // With no word selected, the group title leaves the word number blank.
            QCOMPARE(s.find<QGroupBox>("GBword_emcy_bitmapA")->title(),
                     QString::fromUtf8("Word n°  Emcy Define"));
            // Delete with no word selected leaves both words.
            s.button("deleteA")->click();
            QCOMPARE(tree->topLevelItemCount(), 2);

            // The word the user clicks is the one Delete removes.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                              tree->visualItemRect(tree->topLevelItem(1)).center());
            // Row 1 is the 0x2001 word; deleting it leaves only the first, labelled W0.
            QCOMPARE(s.edit("Eindex_addrmA")->text(), QString("0x2001"));
            s.button("deleteA")->click();
            QCOMPARE(tree->topLevelItemCount(), 1);
            QCOMPARE(tree->topLevelItem(0)->text(0), QString("W0"));
            s.button("bitbtn2")->click();
        });
        QCOMPARE(s.prompter.all, std::vector<std::string>{});
    }

    // Text that reaches a field without a key typed is what the commands take.
    void fieldsSetThroughTheAccessibilityInterfaceReachTheCommands() {
        EmcySetup emcy;
        emcy.run([&] {
            // Only the identifier and one mask are set; the other fields stay empty.
            SetAccessibleText(emcy.edit("Eid_devA"), "42");
            SetAccessibleText(emcy.edit("Emask_eq_m2A"), "0x7F");
            emcy.button("NewA")->click();
            auto* list = emcy.find<QListWidget>("LBCanA");
            QCOMPARE(list->count(), 1);
            QCOMPARE(list->item(0)->text(), QString("42"));
            QCOMPARE(emcy.form.page(0).entries[0].texts[TClEmcy::mask_eq_m2], std::string("0x7F"));
            emcy.button("bitbtn2")->click();
        });
        // The only message is the missing file reported on opening; the values set through
        // accessibility raised nothing.
        QCOMPARE(emcy.prompter.messages, std::vector<std::string>{"File XML not found"});

        WordSetup word;
        word.run([&] {
            // The word window opens on tab 1, so page A is made current before its fields are set.
            word.window.findChild<QTabWidget*>()->setCurrentIndex(0);
            SetAccessibleText(word.edit("Eindex_addrmA"), "0x2000");
            SetAccessibleText(word.edit("EsubindexA"), "1");
            SetAccessibleText(word.edit("EdevidA"), "7");
            word.button("newA")->click();
            QCOMPARE(word.find<QTreeWidget>("TWCanA")->topLevelItemCount(), 1);
            // The form stores the devid text as it arrived through accessibility.
            QCOMPARE(word.form.page(0).words[0].devid, std::string("7"));
            word.button("bitbtn2")->click();
        });
        QCOMPARE(word.prompter.messages, std::vector<std::string>{"File XML not found"});
    }

    void wordWindowShowsTheTreesAndTheSelection() {
        WordSetup s;
        // Rows with extdata 0 go to TWCanA and rows with extdata 1 to TWCanB, so the second tree
        // holds two words. The third word has an empty poscomp.
        test::WriteText(s.workspace.Files().emcyword(), "<emcyword>" + WordRow("0x2000", "0", "5", "18") +
                                                            WordRow("0x2001", "1", "5", "33") +
                                                            WordRow("0x2002", "1", "6", "") + "</emcyword>");
        const int shown = s.run([&] {
            auto* tabs = s.window.findChild<QTabWidget*>();
            QCOMPARE(tabs->currentIndex(), 1);
            QCOMPARE(tabs->tabText(0), QString("Can0"));
            for (const char* name :
                 {"Eindex_addrmA", "EsubindexA", "EdevidA", "Eb0A", "Eb1A", "EposcompA", "EposcompA2",
                  "Eindex_addrmB", "EsubindexB", "EdevidB", "Eb0B", "Eb1B", "EposcompB", "EposcompB2"})
                QVERIFY2(s.edit(name), name);
            for (const char* name : {"deleteA", "newA", "modifyA", "deleteB", "newB", "modifyB", "bitbtn1",
                                     "bitbtn2", "button1", "bitbtn4"})
                QVERIFY2(s.button(name), name);
            auto* wordGroupA = s.find<QGroupBox>("GBword_emcy_bitmapA");
            auto* bitGroupB = s.find<QGroupBox>("GbebmB");
            QCOMPARE(bitGroupB->title(), QString::fromUtf8("Mask BIT n°  Define"));
            QVERIFY(s.find<QGroupBox>("GbebmA")->parentWidget() == wordGroupA);

            auto* tree = s.find<QTreeWidget>("TWCanB");
            QCOMPARE(tree->topLevelItemCount(), 2);
            QCOMPARE(tree->topLevelItem(1)->text(0), QString("W1"));
            // Each word has one child per bit, Bit0 to Bit15.
            QCOMPARE(tree->topLevelItem(1)->childCount(), 16);
            QCOMPARE(tree->topLevelItem(1)->child(15)->text(0), QString("Bit15"));
            QVERIFY(!tree->topLevelItem(0)->icon(0).isNull());
            // A word and its bits carry different icons.
            QVERIFY(tree->topLevelItem(0)->icon(0).cacheKey() !=
                    tree->topLevelItem(0)->child(0)->icon(0).cacheKey());
            // No word or bit is current on opening, so the fields start empty.
            QVERIFY(!tree->currentItem());

            // Selecting bit 2 of the first Can1 word shows poscomp 33 as 2 and 1, and names the word on both
            // pages.
            tree->setCurrentItem(tree->topLevelItem(0)->child(2));
            QCOMPARE(s.edit("Eindex_addrmB")->text(), QString("0x2001"));
            // Poscomp 33 splits into 2 and 1, consistent with first * 16 + second. The write test
            // below agrees: 1 and 20 are stored as 36.
            QCOMPARE(s.edit("EposcompB")->text(), QString("2"));
            QCOMPARE(s.edit("EposcompB2")->text(), QString("1"));
            QCOMPARE(wordGroupA->title(), QString::fromUtf8("Word n°0 Emcy Define "));
            QCOMPARE(bitGroupB->title(), QString::fromUtf8("Mask BIT n°2 Define"));

            // A bit never defined shows empty Emcy byte fields, not the previous bit's, with no message.
            tree->setCurrentItem(tree->topLevelItem(1)->child(0));
            QVERIFY(s.prompter.errors.empty());
            QCOMPARE(s.edit("EposcompB")->text(), QString());
            QCOMPARE(s.edit("EposcompB2")->text(), QString());
            s.button("bitbtn2")->click();
        });
        QCOMPARE(shown, int(QDialog::Rejected));
    }

    void wordWindowCommandsReachTheFormAndOkWritesTheFile() {
        WordSetup s;
        test::WriteText(s.workspace.Files().emcyword(), "<emcyword/>");
        const int shown = s.run([&] {
            s.window.findChild<QTabWidget*>()->setCurrentIndex(0);
            auto* tree = s.find<QTreeWidget>("TWCanA");
            // Three words with the same index and subindex are accepted; only devid differs.
            for (const char* devid : {"1", "2", "3"}) {
                s.type("Eindex_addrmA", "0x2000");
                s.type("EsubindexA", "0");
                s.type("EdevidA", devid);
                s.button("newA")->click();
            }
            QCOMPARE(tree->topLevelItemCount(), 3);
            tree->setCurrentItem(tree->topLevelItem(1));
            s.button("deleteA")->click();
            QCOMPARE(tree->topLevelItemCount(), 2);
            // Labels keep their numbers after a delete: the words read W0, W2, and no item is
            // current.
            QCOMPARE(tree->topLevelItem(1)->text(0), QString("W2"));
            QVERIFY(!tree->currentItem());
            s.type("EdevidA", "4");
            s.button("newA")->click();
            // The new word takes the next number after the highest, W3, not the freed W1.
            QCOMPARE(tree->topLevelItem(2)->text(0), QString("W3"));

            tree->setCurrentItem(tree->topLevelItem(0)->child(3)); // bit 3 of a new word: nothing to show
            s.type("Eb0A", "0xFF");
            s.type("EposcompA", "1");
            s.type("EposcompA2", "20");
            // Modify stores the typed values into bit 3 of word 0, the poscomp pair becoming 1 *
            // 16 + 20 = 36.
            s.button("modifyA")->click();
            s.button("deleteA")->click(); // a bit node: nothing happens
            // Delete on a bit node does nothing: three words remain.
            QCOMPARE(tree->topLevelItemCount(), 3);
            s.button("bitbtn1")->click();
        });
        QCOMPARE(shown, int(QDialog::Accepted));
        QVERIFY(s.prompter.errors.empty());
        // Eb0A fills the first field, the second is left empty, and the poscomp pair is stored as
        // 36.
        QCOMPARE(s.form.page(0).words[0].bits[3], (ClEbm{"0xFF", "", "36"}));
        const std::string written = test::ReadText(s.workspace.Files().emcyword());
        QVERIFY(written.find("devid=\"1\" bit0_b0") != std::string::npos);
        QVERIFY(written.find("bit3_b0=\"0xFF\" bit3_b1=\"\" bit3_poscomp=\"36\"") != std::string::npos);
        // The deleted word with devid 2 is absent from the written file.
        QVERIFY(written.find("devid=\"2\"") == std::string::npos);

        // Shown again, the words come back numbered by position.
        const int shownAgain = s.run([&] {
            auto* tree = s.find<QTreeWidget>("TWCanA");
            // Read back from the file, the words are numbered by position, so the devid 4 word is
            // W2.
            QCOMPARE(tree->topLevelItem(2)->text(0), QString("W2"));
            s.button("button1")->click();
            s.button("bitbtn2")->click();
        });
        QCOMPARE(shownAgain, int(QDialog::Rejected));
        const std::string csv = test::ReadText(s.dir / "emcyword.csv");
        // One line per word, three in all, so the CSV has no header line.
        QCOMPARE(std::count(csv.begin(), csv.end(), '\n'), 3);
        // The first row starts with the first word's index 0x2000, subindex 0 and devid 1.
        QVERIFY(csv.starts_with("0x2000,0,1,0,"));
    }

    void wordWindowImportsAWorkbook() {
        WordSetup s;
        s.chooser.fileAnswer = kWorkbooks / "emcy_openpyxl.xlsx";
        const int shown = s.run([&] {
            // The .xlsx workbook fills one word on each page.
            s.button("bitbtn4")->click();
            QCOMPARE(s.find<QTreeWidget>("TWCanA")->topLevelItemCount(), 1);
            auto* tree = s.find<QTreeWidget>("TWCanB");
            QCOMPARE(tree->topLevelItemCount(), 1);
            tree->setCurrentItem(tree->topLevelItem(0)->child(15));
            // Bit 15 of the imported word shows its poscomp split as 2 and 4.
            QCOMPARE(s.edit("EposcompB")->text(), QString("2"));
            QCOMPARE(s.edit("EposcompB2")->text(), QString("4"));
            s.button("bitbtn2")->click();
        });
        QCOMPARE(shown, int(QDialog::Rejected));
    }
};

QTEST_MAIN(EmcyWindowsTest)
#include "EmcyWindowsTest.moc"
