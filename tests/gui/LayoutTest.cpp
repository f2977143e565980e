// Every label and button of every window shows its whole text. ctest runs this at the default scale and
// again with QT_SCALE_FACTOR=1.5.
#include "AppFixture.h"
#include "app/AboutWindow.h"
#include "app/Application.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "canopen/EditorWindow.h"
#include "canopen/TableRegistry.h"
#include "cobid/CobIdWindow.h"
#include "firmware/GenerateFirmwareWindow.h"
#include "settings/CommunicationWindow.h"
#include "tools/HelpWindow.h"
#include "tools/SelectStringWindow.h"
#include "tools/XmlToolWindow.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QtTest>

using namespace zantor;

namespace {

// The width the style leaves a push button's label, inside its frame and padding.
int LabelRoom(QPushButton* button) {
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    if (button->isFlat()) option.features |= QStyleOptionButton::Flat;
    return button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button).width();
}

// What a control's text needs, in pixels, beyond which the control cuts it off; 0 for a control whose
// text wraps or has none. A push button is measured by its label's room, its other controls by their
// whole width.
int NeededWidth(QWidget* w) {
    const QFontMetrics fm = w->fontMetrics();
    if (auto* label = qobject_cast<QLabel*>(w)) {
        if (label->wordWrap() || label->text().isEmpty() || label->pixmap().cacheKey() != 0) return 0;
        // A rich text's width is its laid-out width, which the label's own hint is.
        const int text = Qt::mightBeRichText(label->text()) ? label->minimumSizeHint().width()
                                                           : fm.horizontalAdvance(label->text());
        const int frame = label->width() - label->contentsRect().width();
        return text + frame + 2 * label->margin() + std::max(label->indent(), 0);
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w)) {
        if (button->text().isEmpty()) return 0;
        const int icon = button->icon().isNull() ? 0 : button->iconSize().width() + 4;
        // A check box or radio button: the style's measure of its box and text.
        auto* push = qobject_cast<QPushButton*>(button);
        if (!push) return button->sizeHint().width();
        // The text beside its icon, against the room the label has; not the width the style would like
        // every button to have.
        return fm.horizontalAdvance(button->text()) + icon + (push->width() - LabelRoom(push));
    }
    return 0;
}

QString Describe(QWidget* w) {
    const QString text = qobject_cast<QLabel*>(w)            ? qobject_cast<QLabel*>(w)->text()
                         : qobject_cast<QAbstractButton*>(w) ? qobject_cast<QAbstractButton*>(w)->text()
                                                             : QString();
    return QStringLiteral("%1 \"%2\" (%3) in %4: %5 px wide, its text needs %6")
        .arg(w->metaObject()->className(), text, w->objectName(), w->window()->objectName())
        .arg(w->width())
        .arg(NeededWidth(w));
}

// The controls of a window that cut their text, on each of its pages.
QStringList CutOff(QWidget* window) {
    QStringList found;
    QList<QTabWidget*> tabs = window->findChildren<QTabWidget*>();
    auto check = [&] {
        // Layouts and header bands settle once the events of the showing are handled.
        QCoreApplication::processEvents();
        for (QWidget* w : window->findChildren<QWidget*>()) {
            if (!w->isVisible() || w->window() != window) continue;
            if (w->width() < NeededWidth(w) && !found.contains(Describe(w))) found << Describe(w);
        }
    };
    check();
    for (QTabWidget* tab : tabs) {
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            check();
        }
    }
    return found;
}

} // namespace

class LayoutTest : public QObject {
    Q_OBJECT

private slots:
    void noWindowCutsTheTextOfALabelOrAButton() {
        test::AppFixture f;
        gui::Application& app = f.app;
        // A project open, so every window shows what it shows in use.
        f.newProject("Plant1");
        QList<QWidget*> windows = {&app.mainWindow(),       &app.newProjectDialog(),
                                   &app.helpWindow(),       &app.aboutWindow(),
                                   &app.selectStringWindow(), &app.generateFirmwareWindow(),
                                   &app.communicationWindow(), &app.xmlToolWindow(),
                                   &app.cobIdWindow()};
        for (const canopen::TableKind& kind : canopen::Tables())
            windows << &app.tableWindow(kind.name);
        // Dialogs a window opens from within, such as "Fill range".
        for (QWidget* window : QList<QWidget*>(windows))
            for (QDialog* inner : window->findChildren<QDialog*>())
                if (!windows.contains(inner)) windows << inner;

        QStringList found;
        for (QWidget* window : windows) {
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window));
            found << CutOff(window);
            window->hide();
        }
        QVERIFY2(found.isEmpty(), qPrintable("\n" + found.join("\n")));
    }
};

QTEST_MAIN(LayoutTest)
#include "LayoutTest.moc"
