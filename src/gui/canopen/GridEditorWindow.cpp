#include "canopen/GridEditorWindow.h"

#include "grid/GridModel.h"
#include "grid/GridView.h"

#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zantor::gui {

GridEditorWindow::GridEditorWindow(canopen::DirectionTablesEditor& form, Prompter& prompter,
                                   const Frame& frame,
                                   const std::array<const char*, kPageCount>& pageCaptions, QWidget* parent)
    : EditorWindow(form, prompter, frame, parent) {
    const std::array<const char*, kPageCount> gridNames = {"sga", "sgb"};
    for (std::size_t page = 0; page < kPageCount; ++page) {
        grid::Table& table = form.table(page);
        // The form's save takes every row that holds something, so a paste may add rows as an import does.
        table.SetGrowsOnPaste(true);
        auto* widget = new QWidget(tabs());
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        models_[page] = new GridModel(table, this);
        models_[page]->setUndoStack(undoStack());
        grids_[page] = new GridView(models_[page], prompter, widget);
        grids_[page]->setObjectName(gridNames[page]);
        grids_[page]->setAccessibleName(pageCaptions[page]);
        grids_[page]->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(grids_[page], 1);
        // A page behind another gets its size only when it comes to the front.
        grids_[page]->viewport()->installEventFilter(this);
        layouts_[page] = layout;
        addPage(widget, pageCaptions[page]);
    }
}

// The grids read the form's tables, so they go before the form does.
GridEditorWindow::~GridEditorWindow() {
    delete tabs();
}

void GridEditorWindow::renderPages() {
    for (GridModel* model : models_)
        model->reload();
}

void GridEditorWindow::shown() {
    for (GridView* grid : grids_)
        grid->setCurrentIndex(grid->model()->index(0, 1));
}

void GridEditorWindow::showEvent(QShowEvent* event) {
    EditorWindow::showEvent(event);
    layOutColumns();
}

void GridEditorWindow::resizeEvent(QResizeEvent* event) {
    EditorWindow::resizeEvent(event);
    layOutColumns();
}

bool GridEditorWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Resize) layOutColumns();
    return EditorWindow::eventFilter(watched, event);
}

} // namespace zantor::gui
