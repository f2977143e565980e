/*
 * The shared frame of the CANopen table editors: a tab widget of pages over the bottom panel,
 * bound to an EditorBase form. The rendering_ flag, raised by Raised guards, separates the
 * window's own updates of its controls from the user's changes: while it is up, the text,
 * selection and tab signals are not taken back into the form. Edits run through recordEdit, which
 * snapshots the form's state before and after and pushes one EditorStateCommand when they differ.
 * Each non-spontaneous show loads the form, clears the undo stack, renders every page and brings
 * the form's page to the front.
 */
#include "canopen/EditorWindow.h"

#include "canopen/Controls.h"
#include "canopen/EditorBase.h"
#include "grid/TableUndo.h"
#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include <algorithm>

namespace zantor::gui {

namespace {

// Notes a list's selected row as the mouse goes down, so a click can tell the row it selects from the
// one that was selected already.
class PressWatch : public QObject {
public:
    // The filter goes on the viewport, where mouse presses arrive, and the watch is parented to
    // the list, so it lives as long as the list.
    explicit PressWatch(QListWidget* list) : QObject(list), list_(list) {
        list->viewport()->installEventFilter(this);
    }
    int rowBeforePress = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        // The row is noted before the list handles the press; returning false lets the press go on
        // to the list.
        if (event->type() == QEvent::MouseButtonPress) rowBeforePress = SelectedRow(list_);
        return false;
    }

private:
    QListWidget* list_;
};

// Raises a flag for a scope and puts back what it was, so renders may nest.
class Raised {
public:
    // The old value is kept, so an inner guard ending inside an outer one puts the flag back to
    // true rather than false.
    explicit Raised(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~Raised() { flag_ = was_; }
    Raised(const Raised&) = delete;
    Raised& operator=(const Raised&) = delete;

private:
    bool& flag_;
    bool was_;
};

// A change of an editor's entries on the window's undo stack, kept as the entries before and after it.
class EditorStateCommand : public QUndoCommand {
public:
    EditorStateCommand(const QString& text, std::unique_ptr<canopen::EditorState> before,
                       std::unique_ptr<canopen::EditorState> after,
                       std::function<void(const canopen::EditorState&)> put)
        : QUndoCommand(text), before_(std::move(before)), after_(std::move(after)), put_(std::move(put)) {}
    void undo() override { put_(*before_); }
    // QUndoStack::push calls redo at once; the first call is skipped because the form already
    // holds the after state, and later redos restore it.
    void redo() override {
        // Pushed once the change is made.
        if (made_)
            made_ = false;
        else
            put_(*after_);
    }

private:
    std::unique_ptr<canopen::EditorState> before_, after_;
    std::function<void(const canopen::EditorState&)> put_;
    bool made_ = true;
};

} // namespace

EditorWindow::EditorWindow(canopen::EditorBase& editor, Prompter& prompter, const Frame& frame,
                           QWidget* parent)
    : QDialog(parent), editor_(editor), prompter_(prompter), caption_(frame.caption),
      undo_(new QUndoStack(this)) {
    undoActions_ = UndoActions(undo_, this);
    setObjectName(frame.objectName);
    setWindowTitle(frame.caption);
    setModal(frame.modal);

    tabs_ = new QTabWidget(this);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        // The index is -1 when the tab widget holds no pages; changes made while rendering, such
        // as the first page being added, are not taken as the user's choice.
        if (index >= 0 && !rendering_) editor_.currentPage = std::size_t(index);
    });

    EditorButtons buttons = MakeEditorButtons(this, frame.buttons);
    panel_ = {buttons.ok, buttons.cancel, buttons.exportButton, buttons.importButton};
    connect(buttons.ok, &QPushButton::clicked, this, &EditorWindow::Confirm);
    connect(buttons.exportButton, &QPushButton::clicked, this, &EditorWindow::ExportTable);
    connect(buttons.importButton, &QPushButton::clicked, this, &EditorWindow::ImportTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons.layout);
    // An empty size means the layout fixes the window to its pages' size; otherwise the window is
    // resizable and opens at that size.
    if (frame.size.isEmpty()) {
        layout->setSizeConstraint(QLayout::SetFixedSize);
    } else {
        setSizeGripEnabled(true);
        resize(frame.size);
    }
}

void EditorWindow::addPage(QWidget* page, const char* caption) {
    // The first page added becomes current; that is no choice of the user's.
    {
        const Raised guard(rendering_);
        tabs_->addTab(page, caption);
    }
    // The page's lists, trees and grids offer undo and redo on their context menus.
    for (QAbstractItemView* view : page->findChildren<QAbstractItemView*>()) {
        // Views whose window is another one, such as a drop-down's popup list, get no undo
        // actions.
        if (view->window() != this) continue; // a drop-down's list, in a popup of its own
        view->setContextMenuPolicy(Qt::ActionsContextMenu);
        view->addActions(undoActions_);
    }
    // The page's controls came after the bottom panel, which stays last in the Tab order.
    QWidget* last = previousInFocusChain();
    while (last != this && (last->focusPolicy() == Qt::NoFocus ||
                            std::find(panel_.begin(), panel_.end(), last) != panel_.end()))
        last = last->previousInFocusChain();
    for (QPushButton* button : panel_) {
        QWidget::setTabOrder(last, button);
        last = button;
    }
}

void EditorWindow::renderPages() {
    for (int page = 0; page < tabs_->count(); ++page)
        renderPage(std::size_t(page));
}

void EditorWindow::showForm() {
    const Raised guard(rendering_);
    renderPages();
}

void EditorWindow::showPage(std::size_t page) {
    const Raised guard(rendering_);
    renderPage(page);
}

void EditorWindow::runOnPage(std::size_t page, const std::function<void()>& command) {
    RunReported(prompter_, command);
    showPage(page);
}

std::vector<QPushButton*> EditorWindow::commandButtons(std::size_t page, const std::vector<Command>& commands,
                                                       QWidget* parent) {
    std::vector<QPushButton*> buttons;
    for (const Command& command : commands) {
        QPushButton* button = NamedButton(command.text, command.name.toLatin1().constData(), parent);
        connect(button, &QPushButton::clicked, this,
                [this, page, run = command.run, text = QString(command.text)] {
                    // The inner lambda may hold references to the slot's captures, because
                    // runOnPage runs it before returning.
                    runOnPage(page, [this, &run, &text] { recordEdit(text, run); });
                });
        buttons.push_back(button);
    }
    return buttons;
}

QHBoxLayout* EditorWindow::commandRow(std::size_t page, const std::vector<Command>& commands,
                                      QWidget* parent) {
    auto* row = new QHBoxLayout;
    const std::vector<QPushButton*> buttons = commandButtons(page, commands, parent);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The stretch goes between the first button and the rest, so a single command gets no
        // stretch.
        if (i == 1) row->addStretch();
        row->addWidget(buttons[i]);
    }
    return row;
}

void EditorWindow::recordEdit(const QString& text, const std::function<void()>& command) {
    std::unique_ptr<canopen::EditorState> before = editor_.SaveState();
    // When the state is unchanged nothing is pushed, so a command that changes no entries leaves
    // no undo step; before is moved away, which is why push runs exactly once on each path.
    auto push = [&] {
        std::unique_ptr<canopen::EditorState> after = editor_.SaveState();
        if (before->Same(*after)) return;
        undo_->push(new EditorStateCommand(text, std::move(before), std::move(after),
                                           [this](const canopen::EditorState& state) {
                                               editor_.RestoreState(state);
                                               showForm();
                                           }));
    };
    // On a failure the partial change is pushed first and the exception rethrown, so the caller's
    // error report still sees it.
    try {
        command();
    } catch (...) {
        push();
        throw;
    }
    push();
}

void EditorWindow::enterRuns(const std::vector<QLineEdit*>& edits, QWidget* page,
                             const QString& commandName) {
    auto* command = page->findChild<QPushButton*>(commandName);
    // Without a button of that name on the page, Enter does nothing extra.
    if (!command) return;
    for (QLineEdit* edit : edits)
        if (edit) connect(edit, &QLineEdit::returnPressed, command, &QPushButton::click);
}

void EditorWindow::bindText(QLineEdit* edit, std::function<std::string&()> text) {
    connect(edit, &QLineEdit::textChanged, this, [this, text = std::move(text)](const QString& shown) {
        if (!rendering_) text() = ToStdString(shown);
    });
}

void EditorWindow::followSelection(QListWidget* list, std::function<void(int row)> select) {
    auto* watch = new PressWatch(list);
    connect(list, &QListWidget::itemSelectionChanged, this, [this, list, select] {
        if (!rendering_) select(SelectedRow(list));
    });
    // A click on the row selected already selects it again: that shows it anew.
    connect(list, &QListWidget::itemClicked, this, [list, watch, select](QListWidgetItem* item) {
        // Clicking the already selected row changes no selection, so itemSelectionChanged stays
        // silent and this call stands in. With row 2 selected, a click on 2 calls select(2) here;
        // a click on 3 calls select(3) through the selection change only, as 3 differs from the
        // noted 2.
        if (list->row(item) == watch->rowBeforePress) select(watch->rowBeforePress);
    });
}

void EditorWindow::showEvent(QShowEvent* event) {
    // Spontaneous shows come from the window system, such as a restore from minimized, and leave
    // the form as it is.
    if (!event->spontaneous()) {
        setWindowTitle(ProjectTitle(caption_, editor_.workspace()));
        // A failed load is reported, and the form is still shown as the load left it.
        RunReported(prompter_, [this] { editor_.Load(); });
        // The stack is cleared after the load, since the loaded entries replace whatever its steps
        // changed.
        undo_->clear();
        showForm();
        // Set after every page is rendered and without the guard, so currentChanged writes the
        // same page back into the form.
        tabs_->setCurrentIndex(int(editor_.currentPage));
        shown();
        // The window is centred on the primary screen's available area, when there is a primary
        // screen.
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void EditorWindow::Confirm() {
    // When Ok refuses, the window stays open.
    if (editor_.Ok()) accept();
}

void EditorWindow::ExportTable() {
    RunReported(prompter_, [this] { editor_.Export(); });
}

void EditorWindow::ImportTable() {
    bool cancelled = false;
    RunReported(prompter_,
                [this, &cancelled] { recordEdit(tr("Import"), [&] { cancelled = !editor_.Import(); }); });
    // A failed import may have changed the table part way, so only a cancelled one leaves the controls.
    if (!cancelled) showForm();
}

} // namespace zantor::gui
