#pragma once

#include "grid/TableEdit.h"

#include <QList>
#include <QUndoCommand>

class QAction;
class QUndoStack;
class QWidget;

namespace zantor::gui {

class GridModel;

// Undo and Redo of a window's stack, their keys (Ctrl+Z; Ctrl+Y and Ctrl+Shift+Z) on the whole window, for
// its context menus too.
QList<QAction*> UndoActions(QUndoStack* stack, QWidget* window);

// An edit of a grid's table on its window's undo stack: undo and redo put the cells back and tell the
// model. It is pushed once the edit is made, so its first redo leaves the table as it is.
class TableEditCommand : public QUndoCommand {
public:
    TableEditCommand(GridModel* model, grid::TableEdit edit, const QString& text);
    void undo() override;
    void redo() override;

private:
    void Show();

    GridModel* model_;
    grid::TableEdit edit_;
    bool made_ = true;
};

} // namespace zantor::gui
