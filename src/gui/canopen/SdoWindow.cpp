/*
 * Adds to each SDO grid page a two-label header band above the grid and an "Import EDS..." action
 * on the grid's context menu; layOutColumns sizes both to the viewport. Both pages ask through one
 * EdsImportDialog. The import runs form_.ImportEdsFile inside recordEdit, and the grids reread the
 * tables only when something was imported.
 */
#include "canopen/SdoWindow.h"

#include "canopen/EdsImportDialog.h"
#include "grid/GridView.h"

#include <QAction>

#include <QHeaderView>
#include <QLabel>
#include <QResizeEvent>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

// The shade that sets the target address apart, on its band as on its columns.
constexpr const char* kShadedBand = "background-color: #E8F0FA;";

} // namespace

SdoWindow::SdoWindow(SdoForm& form, Prompter& prompter, QWidget* parent)
    : GridEditorWindow(form, prompter,
                       {.objectName = "TFsdo", .caption = SdoForm::kCaption, .size = {900, 600}},
                       SdoForm::kPageCaptions, parent),
      form_(form), edsImport_(new EdsImportDialog(prompter, this)) {
    for (std::size_t page = 0; page < SdoForm::kDirectionCount; ++page) {
        auto* band = new QWidget(this);
        // The band's height follows the font height plus 8. Its labels have no layout and are
        // placed by layOutColumns.
        band->setFixedHeight(fontMetrics().height() + 8);
        for (std::size_t side = 0; side < 2; ++side) {
            auto* label = new QLabel(SdoForm::kBands[page][side], band);
            label->setAlignment(Qt::AlignCenter);
            label->setFrameShape(QFrame::Panel);
            // Only the right-hand label (side 1) is shaded.
            if (side == 1) label->setStyleSheet(kShadedBand);
            bands_[page][side] = label;
        }
        // Inserting at index 0 puts the band above the grid in the page's layout.
        pageLayout(page)->insertWidget(0, band);
        AddEdsImport(page);
    }
}

void SdoWindow::AddEdsImport(std::size_t page) {
    GridView* view = grid(page);
    view->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* action = new QAction("Import EDS...", view);
    action->setObjectName(page == 0 ? "EdsImportSga" : "EdsImportSgb");
    connect(action, &QAction::triggered, this, [this, page] {
        const std::optional<SdoForm::EdsChoice> choice = edsImport_->Ask();
        if (!choice) return;
        bool imported = false;
        // imported is captured by reference so that its result is known after recordEdit returns.
        // renderPages then reloads every grid.
        recordEdit(tr("Import EDS"), [&] { imported = form_.ImportEdsFile(page, *choice); });
        if (imported) renderPages();
    });
    // First on the menu, before the frame's Undo and Redo.
    auto* separator = new QAction(view);
    separator->setSeparator(true);
    const QList<QAction*> undo = view->actions();
    // QList::value(0) gives null on an empty list, and insertActions with a null anchor appends,
    // so the import entry still appears when the grid has no other actions.
    view->insertActions(undo.value(0), {action, separator});
}

void SdoWindow::layOutColumns() {
    for (std::size_t page = 0; page < SdoForm::kDirectionCount; ++page) {
        GridView* view = grid(page);
        const int width = view->viewport()->width();
        // Example: a viewport 900 wide gives columns of 90. The left band covers 0 to 360, and the
        // right band starts at 361 and is 900 - 360 - 1 = 539 wide.
        const int column = width / 10;
        for (int c = 0; c < view->model()->columnCount(); ++c)
            view->setColumnWidth(c, column);
        // Both labels take the height of the band they sit in.
        const int height = bands_[page][0]->parentWidget()->height();
        bands_[page][0]->setGeometry(0, 0, 4 * column, height);
        bands_[page][1]->setGeometry(4 * column + 1, 0, std::max(0, width - 4 * column - 1), height);
    }
}

} // namespace zantor::gui
