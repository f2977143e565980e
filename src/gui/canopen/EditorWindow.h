#pragma once

#include "canopen/EditorButtons.h"

#include <QDialog>
#include <QList>
#include <QSize>

#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

class QAction;
class QHBoxLayout;
class QUndoStack;
class QLineEdit;
class QPushButton;
class QListWidget;
class QTabWidget;

namespace zantor {
class Prompter;
namespace canopen {
class EditorBase;
}
} // namespace zantor

namespace zantor::gui {

// The frame of every CANopen table editor: its pages in a tab widget over the bottom panel "OK",
// "Cancel", "Export", "Import". Each showing loads the form, shows it, brings the form's page to the
// front and centres the window; the buttons run the form's commands. A window adds its pages and
// renders them; while it renders, what its controls signal is not taken back into the form.
class EditorWindow : public QDialog {
    Q_OBJECT
public:
    struct Frame {
        const char* objectName;
        const char* caption;
        EditorButtonNames buttons = {};
        // A resizable window opens at this size; without one the window keeps the size of its pages.
        QSize size = {};
        // Modal even when shown without exec().
        bool modal = false;
    };

    // The form the window shows.
    canopen::EditorBase& editor() { return editor_; }
    // Every edit since the window was shown, to undo and redo (Ctrl+Z, Ctrl+Y and the lists' and grids'
    // context menus); emptied at each showing, as the load replaces what they changed.
    QUndoStack* undoStack() const { return undo_; }

protected:
    EditorWindow(canopen::EditorBase& editor, Prompter& prompter, const Frame& frame, QWidget* parent);

    // Adds a page after the others.
    void addPage(QWidget* page, const char* caption);
    QTabWidget* tabs() const { return tabs_; }

    // What the controls of a page show of the form; the frame calls these with the guard up.
    virtual void renderPage(std::size_t /*page*/) {}
    // Every page: after a load and after an import.
    virtual void renderPages();
    // Once the form's page is in front at a showing: where the cursor or the focus starts.
    virtual void shown() {}

    // Shows the form, or a page of it, with the guard up.
    void showForm();
    void showPage(std::size_t page);
    // Runs a page command through the error report, then shows the page as the form left it.
    void runOnPage(std::size_t page, const std::function<void()>& command);
    // True while the window renders: its controls' signals then echo the form and are not taken back.
    bool rendering() const { return rendering_; }

    // A button of a page command: its text, its object name and what it runs through runOnPage.
    struct Command {
        const char* text;
        QString name;
        std::function<void()> run;
    };
    std::vector<QPushButton*> commandButtons(std::size_t page, const std::vector<Command>& commands,
                                             QWidget* parent);
    // The commands of a list editor in a row: the first (Delete) at the left, set apart from the others.
    QHBoxLayout* commandRow(std::size_t page, const std::vector<Command>& commands, QWidget* parent);

    // Runs a command that may change the form's entries (New, Modify, Delete, Import, ...), as one step
    // of the undo stack when it changed them, even part way before a failure.
    void recordEdit(const QString& text, const std::function<void()>& command);

    // Enter in the edits runs the page's command button of that object name, as a click does. Enter never
    // confirms the window: typed values would be written before any command took them.
    void enterRuns(const std::vector<QLineEdit*>& edits, QWidget* page, const QString& commandName);

    // Keeps the form's text up to date with an edit, whatever changes it: typing, pasting, a screen
    // reader or dictation, which set the text without keys.
    void bindText(QLineEdit* edit, std::function<std::string&()> text);
    // Calls select with the row the user selects in the list, by mouse or keys, or -1 when the selection
    // empties, and again with the selected row when it is clicked once more. The row a list makes current
    // as it takes the focus is not selected, so it is no choice of the user's and does not count.
    void followSelection(QListWidget* list, std::function<void(int row)> select);

    void showEvent(QShowEvent* event) override;

private:
    void Confirm();
    void ExportTable();
    void ImportTable();

    canopen::EditorBase& editor_;
    Prompter& prompter_;
    const char* caption_;
    QUndoStack* undo_;
    QList<QAction*> undoActions_;
    QTabWidget* tabs_;
    std::array<QPushButton*, 4> panel_; // the bottom panel's buttons, in Tab order
    bool rendering_ = false;
};

} // namespace zantor::gui
