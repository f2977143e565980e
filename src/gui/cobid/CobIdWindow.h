#pragma once

#include "cobid/CobIdForm.h"

#include <QDialog>
#include <QList>

#include <array>
#include <functional>

class QAction;
class QPushButton;
class QTabWidget;
class QUndoStack;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

class FillRangeDialog;
class GridModel;
class GridView;

// "Set CobID Access": the two COB-ID translation tables, one tab per direction.
class CobIdWindow : public QDialog {
    Q_OBJECT
public:
    CobIdWindow(CobIdForm& form, Prompter& prompter, QWidget* parent = nullptr);
    ~CobIdWindow() override;

    CobIdForm& form() { return form_; }
    // Every edit since the window was shown: cells, pastes, fills, imports and the two "All" commands.
    QUndoStack* undoStack() const { return undo_; }

    // Opens only when the form may show the project's tables.
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Confirm();
    void CompileAll();
    void CancelAll();
    void reloadGrids();
    void refreshCobIdColumns(std::size_t table);
    void AddTableActions(std::size_t table);
    // Runs a command that may change any cell of a table, as one step of the undo stack.
    bool recordTable(std::size_t table, const QString& text, const std::function<bool()>& command);

    CobIdForm& form_;
    QUndoStack* undo_;
    QList<QAction*> undoActions_;
    QTabWidget* tabs_;
    std::array<GridModel*, CobIdForm::kTableCount> models_{};
    std::array<GridView*, CobIdForm::kTableCount> grids_{};
    QPushButton* compileAll_;
    FillRangeDialog* fillRange_;
};

} // namespace zantor::gui
