#pragma once

#include <QTableView>

namespace zantor {
class Prompter;
}

namespace zantor::gui {

class GridModel;

// A grid with what users of a long table expect: Delete clears the selection, Ctrl+C copies it and
// Ctrl+V pastes spreadsheet text at the current cell, Enter moves down, Escape is left to the dialog.
// A paste that does not fit a table of fixed rows tells the user how many rows it left out.
class GridView : public QTableView {
    Q_OBJECT
public:
    GridView(GridModel* model, Prompter& prompter, QWidget* parent = nullptr);

    GridModel* gridModel() const { return model_; }

    void copySelection();
    void pasteAtCurrent();
    void clearSelection();
    // Makes the row current, selected and visible, the cursor on the column.
    void showRow(int row, int column);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    void moveDown();

    GridModel* model_;
    Prompter& prompter_;
};

} // namespace zantor::gui
