/*
 * Sizes the columns of both PDO grids so they share each viewport's width evenly.
 */
#include "canopen/PdoWindow.h"

#include "grid/GridView.h"

#include <QHeaderView>
#include <QResizeEvent>

#include <cmath>

namespace zantor::gui {

PdoWindow::PdoWindow(PdoForm& form, Prompter& prompter, QWidget* parent)
    : GridEditorWindow(form, prompter,
                       {.objectName = "TFpdo", .caption = PdoForm::kCaption, .size = {640, 420}},
                       PdoForm::kPageCaptions, parent) {}

void PdoWindow::layOutColumns() {
    for (std::size_t page = 0; page < PdoForm::kDirectionCount; ++page) {
        GridView* view = grid(page);
        const int columns = view->model()->columnCount();
        // Example: a viewport 600 wide with 8 columns gives lround(75.0) - 5 = 70. The width used
        // never drops below 20.
        const int width = int(std::lround(double(view->viewport()->width()) / columns)) - 5;
        view->horizontalHeader()->setDefaultSectionSize(std::max(width, 20));
        for (int c = 0; c < columns; ++c)
            view->setColumnWidth(c, std::max(width, 20));
    }
}

} // namespace zantor::gui
