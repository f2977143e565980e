/*
 * Builds the main window: four numbered steps of flat buttons, an About button and a close button,
 * a hidden status label, a product link, and a menu bar of table editors, tools and help. The
 * window owns its form and leaves every other window to the Targets callbacks given through
 * setTargets. A step button is enabled only while its callback is set, and the menu entries check
 * for a callback before calling it. Opening or creating a project refreshes the caption from the
 * form, and closing the window saves the last project.
 */
#include "app/MainWindow.h"

#include "app/Logo.h"
#include "canopen/TableRegistry.h"
#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"
#include "workspace/Workspace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

QLabel* StepLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont f = label->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    label->setFont(f);
    // Grey bold text at 1.15 times the default size, so 10 pt becomes 11.5 pt.
    label->setStyleSheet("color: grey");
    return label;
}

QPushButton* StepButton(const QString& text, const char* name, QStyle::StandardPixmap icon, QWidget* parent) {
    QPushButton* b = NamedButton(text, name, parent, icon);
    b->setFlat(true);
    // Keeps each step button at least 150 pixels wide; About lowers this back to 0 further down.
    b->setMinimumWidth(150);
    // Flat buttons that light up under the pointer and when pressed.
    b->setStyleSheet("QPushButton { text-align: left; padding: 4px 8px; border: 1px solid transparent; }"
                     "QPushButton:hover { background: #dbe8f7; border-color: #7aa7d9; }"
                     "QPushButton:pressed { background: #a9c6ea; }"
                     "QPushButton:disabled { color: #a0a0a0; }");
    return b;
}

} // namespace

MainWindow::MainWindow(Workspace& workspace, Prompter& prompter, Chooser& chooser, Shell& shell,
                       const std::string& executableFolder, QWidget* parent)
    : QWidget(parent), prompter_(prompter), form_(workspace, prompter, chooser, shell) {
    setObjectName("TFZantoreFirmWare");
    // No caption-bar buttons: the window closes with its own "X".
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    // The form restores the workspace before any widget exists and before the application creates
    // its other forms on it.
    form_.RestoreWorkspace(executableFolder);

    newProject_ = StepButton("New project", "NewProject", QStyle::SP_FileDialogNewFolder, this);
    openProject_ = StepButton("Open project", "OpenProject", QStyle::SP_DirOpenIcon, this);
    setCommunication_ = StepButton("Set Communication", "SetCommunication", QStyle::SP_ComputerIcon, this);
    setCobId_ = StepButton("Set CobID Access", "SetCobIDAccess", QStyle::SP_FileDialogDetailedView, this);
    update0_ = StepButton("Update Device 0", "CreateBin", QStyle::SP_ArrowDown, this);
    update1_ = StepButton("Update Device 1", "CreateBin1", QStyle::SP_ArrowDown, this);
    about_ = StepButton("About", "About", QStyle::SP_MessageBoxInformation, this);
    auto* close = NamedButton("X", "LbButton1", this);
    close->setAccessibleName("Close");
    close->setToolTip("Close");
    close->setFixedWidth(32);
    // About sits in the top row rather than the grid, so it drops the 150-pixel minimum and takes
    // its text's width.
    about_->setMinimumWidth(0);

    status_ = new QLabel("---", this);
    status_->setObjectName("Labelstate");
    // Starts hidden; setStatus still updates both its text and the form's status.
    status_->hide();

    auto* link = new QLabel(
        QStringLiteral("<a href=\"%1\" style=\"color: grey; text-decoration: none\"><b>%2</b></a>")
            .arg(QString::fromLatin1(kProductPage), QString::fromLatin1(kMakerSite).remove("https://")),
        this);
    link->setObjectName("Label1");
    link->setCursor(Qt::PointingHandCursor);
    link->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    link->setAccessibleName("Product page");
    link->setToolTip(QString::fromLatin1(kProductPage));
    // As in the About dialog, activation goes through the form and the href is not opened
    // directly.
    connect(link, &QLabel::linkActivated, this, [this] { form_.OpenProductPage(); });

    auto* logo = new Logo(this);
    logo->setObjectName("Image1");
    // Made and named but kept hidden, and it is added to no layout.
    logo->hide();

    auto* top = new QHBoxLayout;
    top->addStretch();
    top->addWidget(about_);
    top->addWidget(close);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    grid->addWidget(StepLabel("Step 1", this), 0, 0);
    grid->addWidget(newProject_, 0, 1);
    grid->addWidget(openProject_, 0, 2);
    grid->addWidget(StepLabel("Step 2", this), 1, 0);
    grid->addWidget(setCommunication_, 1, 1);
    grid->addWidget(StepLabel("Step 3", this), 2, 0);
    grid->addWidget(setCobId_, 2, 1);
    grid->addWidget(status_, 3, 1);
    grid->addWidget(StepLabel("Step 4", this), 4, 0);
    grid->addWidget(update0_, 4, 1);
    grid->addWidget(update1_, 4, 2);
    // The link sits at the right end of the Step 4 row; column 3 takes all spare width, which
    // pushes it there.
    grid->addWidget(link, 4, 3, Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(this);
    // The menu bar goes at the top, above the About row and the grid.
    layout->setMenuBar(makeMenuBar());
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->setContentsMargins(16, 8, 16, 16);

    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(about_, &QPushButton::clicked, this, [this] { showModal(targets_.about); });
    // Opening needs no target: the form does the work, then the caption follows whatever project
    // is now open.
    connect(openProject_, &QPushButton::clicked, this, [this] {
        form_.OpenProject();
        refreshCaption();
    });
    connect(newProject_, &QPushButton::clicked, this, [this] {
        // NewProjectClosed and the caption refresh run whether the dialog was accepted or not; the
        // target's result is ignored.
        if (!targets_.newProject) return;
        targets_.newProject();
        form_.NewProjectClosed();
        refreshCaption();
    });
    // showProjectEditor asks the form whether a project is open before showing either editor.
    connect(setCommunication_, &QPushButton::clicked, this,
            [this] { showProjectEditor(targets_.communication); });
    connect(setCobId_, &QPushButton::clicked, this, [this] { showProjectEditor(targets_.cobId); });
    connect(update0_, &QPushButton::clicked, this, [this] {
        if (targets_.updateDevice) targets_.updateDevice(Device::Zero());
    });
    connect(update1_, &QPushButton::clicked, this, [this] {
        if (targets_.updateDevice) targets_.updateDevice(Device::One());
    });

    // Starts with empty targets, so the steps that need a target and About stay disabled until the
    // application calls setTargets; Open project and the close button are always enabled.
    setTargets({});
    refreshCaption();
    adjustSize();
    // At least 640 pixels wide, as tall as the layout asks, and fixed so the window cannot be
    // resized.
    setFixedSize(sizeHint().expandedTo(QSize(640, 0)));
    // Centres the window on the primary screen's available area; with no screen it stays where Qt
    // places it.
    if (QScreen* screen = QApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

QMenuBar* MainWindow::makeMenuBar() {
    auto* bar = new QMenuBar(this);
    bar->setObjectName("MainMenu");
    // Adds an action that runs in this window's context and names it for lookup by object name. It
    // returns the action so a caller can set a shortcut.
    auto add = [this](QMenu* menu, const QString& text, const char* objectName, auto run) {
        QAction* action = menu->addAction(text, this, run);
        action->setObjectName(objectName);
        return action;
    };
    QMenu* canopen = bar->addMenu("&CANopen");
    canopen->setObjectName("MenuCanopen");
    for (const canopen::TableKind* kind : canopen::TablesInMenuOrder()) {
        // "MenuSdo", "MenuRpdodef", ...: the table's name with a capital.
        QString name = QString::fromUtf8(kind->name);
        const QByteArray objectName = ("Menu" + name.left(1).toUpper() + name.mid(1)).toUtf8();
        // The editors read and write the project's tables, as Steps 2 and 3 do.
        add(canopen, QString::fromUtf8(kind->menuText), objectName.constData(), [this, name = kind->name] {
            // The table editors open only while a project is open; CheckProjectOpen is asked
            // before every show.
            if (targets_.showWindow && form_.CheckProjectOpen()) targets_.showWindow(name);
        });
    }
    QMenu* tools = bar->addMenu("&Tools");
    tools->setObjectName("MenuTools");
    // "&&" shows one literal ampersand in the menu text; the single "&" marks the accelerator key.
    add(tools, "&XML Reader && Writer", "MenuXml", [this] {
        if (targets_.showWindow) targets_.showWindow("xml");
    });
    QMenu* help = bar->addMenu("&Help");
    help->setObjectName("MenuHelp");
    add(help, "&Help", "MenuHelpWindow", [this] {
        if (targets_.showWindow) targets_.showWindow("help");
    })->setShortcut(QKeySequence(Qt::Key_F1));
    add(help, "&About", "MenuAbout", [this] { showModal(targets_.about); });
    return bar;
}

void MainWindow::setTargets(Targets targets) {
    targets_ = std::move(targets);
    // Each button follows whether its target is set, so an empty std::function disables it.
    newProject_->setEnabled(bool(targets_.newProject));
    about_->setEnabled(bool(targets_.about));
    setCommunication_->setEnabled(bool(targets_.communication));
    setCobId_->setEnabled(bool(targets_.cobId));
    update0_->setEnabled(bool(targets_.updateDevice));
    update1_->setEnabled(bool(targets_.updateDevice));
}

void MainWindow::refreshCaption() {
    setWindowTitle(ToQString(form_.Caption()));
}

void MainWindow::setStatus(const std::string& text) {
    form_.status = text;
    status_->setText(ToQString(text));
}

void MainWindow::showModal(const WindowTarget& target) {
    // A missing target or a null window does nothing; otherwise the dialog runs modally and its
    // result is dropped.
    if (QDialog* dialog = target ? target() : nullptr) dialog->exec();
}

void MainWindow::showProjectEditor(const WindowTarget& editor) {
    if (form_.CheckProjectOpen()) showModal(editor);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Saves the last project on every close, then always accepts, so closing cannot be cancelled
    // here.
    form_.SaveLastProject();
    event->accept();
}

} // namespace zantor::gui
