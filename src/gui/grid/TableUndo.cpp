#include "grid/TableUndo.h"

#include "grid/GridModel.h"

#include <QAction>
#include <QUndoStack>
#include <QWidget>

namespace zantor::gui {

QList<QAction*> UndoActions(QUndoStack* stack, QWidget* window) {
    QAction* undo = stack->createUndoAction(window, QObject::tr("Undo"));
    undo->setShortcuts(QKeySequence::Undo);
    QAction* redo = stack->createRedoAction(window, QObject::tr("Redo"));
    redo->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    // Keys for the whole window, whichever control has the focus; a field keeps its own Ctrl+Z.
    window->addActions({undo, redo});
    return {undo, redo};
}

TableEditCommand::TableEditCommand(GridModel* model, grid::TableEdit edit, const QString& text)
    : QUndoCommand(text), model_(model), edit_(std::move(edit)) {}

void TableEditCommand::undo() {
    edit_.Undo(model_->table());
    Show();
}

void TableEditCommand::redo() {
    if (made_) {
        made_ = false;
        return;
    }
    edit_.Redo(model_->table());
    Show();
}

void TableEditCommand::Show() {
    // Rows come or go only with a paste that added them; the view then reads the table anew.
    if (edit_.ChangesRows()) model_->reload();
    else model_->cellsChanged(edit_.range());
}

} // namespace zantor::gui
