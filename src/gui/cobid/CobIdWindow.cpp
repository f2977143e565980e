/*
 * A dialog that shows the form's COB-ID translation tables, one grid per tab, with every grid
 * model writing to one shared undo stack. Single cell edits go through each GridModel. CSV import,
 * fill range, Compile All and Cancel All run through recordTable, so each becomes one undo step
 * over the whole table. The form's currentTab follows the tab bar, and OK lets the form validate:
 * a refusal moves to the offending cell instead of closing. A show made by the program refreshes
 * the form, clears the undo history and reloads the grids.
 */
#include "cobid/CobIdWindow.h"

#include "cobid/FillRangeDialog.h"
#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "grid/TableUndo.h"
#include "platform/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QStyle>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace zantor::gui {

CobIdWindow::CobIdWindow(CobIdForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), form_(form), undo_(new QUndoStack(this)) {
    setObjectName("TFCanCobID");
    setWindowTitle(CobIdForm::kCaption);
    setSizeGripEnabled(true);

    // The undo and redo actions must exist before the loop, because AddTableActions adds them to
    // each grid's context menu.
    undoActions_ = UndoActions(undo_, this);
    tabs_ = new QTabWidget(this);
    tabs_->setDocumentMode(true);
    // Object names for the grids, indexed like the form's tables; the array size ties their count
    // to kTableCount.
    const std::array<const char*, CobIdForm::kTableCount> gridNames = {"ASG_C0", "ASG_C1"};
    for (std::size_t t = 0; t < CobIdForm::kTableCount; ++t) {
        models_[t] = new GridModel(form_.table(t), this);
        models_[t]->setUndoStack(undo_);
        // The lambda captures t by value, so each grid asks the form for tooltips of its own
        // table.
        models_[t]->setToolTips(
            [this, t](std::size_t row, std::size_t column) { return form_.CellToolTip(t, row, column); });
        grids_[t] = new GridView(models_[t], prompter, tabs_);
        // Both COB-ID columns fit the widest 29-bit identifier as text, plus 60 pixels of margin.
        const int idWidth = grids_[t]->fontMetrics().horizontalAdvance("0x1FFFFFFF") + 60;
        grids_[t]->setColumnWidth(int(CobIdForm::Column::Original), idWidth);
        grids_[t]->setColumnWidth(int(CobIdForm::Column::Modified), idWidth);
        grids_[t]->setObjectName(gridNames[t]);
        grids_[t]->setAccessibleName(CobIdForm::kTabCaptions[t]);
        AddTableActions(t);
        tabs_->addTab(grids_[t], CobIdForm::kTabCaptions[t]);
    }
    fillRange_ = new FillRangeDialog(form_, prompter, this);
    // currentChanged reports -1 when no tab is left; only real indices are stored in the form.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) form_.currentTab = std::size_t(index);
    });

    auto* ok = NamedButton("OK", "LbButton1", this, QStyle::SP_DialogOkButton);
    auto* cancel = NamedButton("Cancel", "LbButton2", this, QStyle::SP_DialogCancelButton);
    compileAll_ = NamedButton("Compile All CobID", "LbButton3", this, QStyle::SP_FileDialogListView);
    auto* cancelAll = NamedButton("Cancel All CobID", "LbButton4", this, QStyle::SP_DialogResetButton);
    // Enter belongs to the grid, never to a button.
    connect(ok, &QPushButton::clicked, this, &CobIdWindow::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(compileAll_, &QPushButton::clicked, this, &CobIdWindow::CompileAll);
    connect(cancelAll, &QPushButton::clicked, this, &CobIdWindow::CancelAll);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addStretch();
    buttons->addWidget(compileAll_);
    buttons->addWidget(cancelAll);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons);

    // The first width follows the total column width of the first grid plus 260 pixels, but is
    // never less than 640.
    const int width = grids_[0]->horizontalHeader()->length() + 260;
    resize(std::max(width, 640), 600);
}

// The grid's context menu: spreadsheet files of the table, and a run of COB-IDs.
void CobIdWindow::AddTableActions(std::size_t t) {
    GridView* grid = grids_[t];
    grid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* import = new QAction("Import CSV...", grid);
    auto* exportCsv = new QAction("Export CSV...", grid);
    auto* fill = new QAction("Fill range...", grid);
    auto* separator = new QAction(grid);
    separator->setSeparator(true);
    connect(import, &QAction::triggered, this, [this, t] {
        form_.currentTab = t;
        // An import may change the row count, so the model is reset rather than repainted, and
        // only when the import reported success.
        if (recordTable(t, tr("Import CSV"), [this] { return form_.ImportCsvFile(); })) models_[t]->reload();
    });
    connect(exportCsv, &QAction::triggered, this, [this, t] {
        form_.currentTab = t;
        // An export leaves the cells alone, so it is not recorded on the undo stack.
        form_.ExportCsvFile();
    });
    connect(fill, &QAction::triggered, this, [this, t] {
        const QModelIndex at = grids_[t]->currentIndex();
        // With no current cell, the fill starts at row 0.
        const std::size_t row = at.isValid() ? std::size_t(at.row()) : 0;
        // After a fill the model signals that every cell changed rather than resetting, so the
        // view keeps its current cell.
        if (recordTable(t, tr("Fill range"), [&] { return fillRange_->Fill(t, row); }))
            models_[t]->allCellsChanged();
    });
    grid->addActions({import, exportCsv, fill, separator});
    grid->addActions(undoActions_);
}

bool CobIdWindow::recordTable(std::size_t t, const QString& text, const std::function<bool()>& command) {
    // wholeTable spans every row from column 1 to the last column, so the undo snapshot covers
    // every data cell.
    return models_[t]->record(models_[t]->wholeTable(), text, command);
}

// The grids read the form's tables, so they go before the form does.
CobIdWindow::~CobIdWindow() {
    // Deleting the tab widget also deletes the grid views it parents.
    delete tabs_;
}

int CobIdWindow::exec() {
    // When the form refuses, the dialog never appears and the call reports Rejected.
    if (!form_.MayOpen()) return QDialog::Rejected;
    return QDialog::exec();
}

void CobIdWindow::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, such as a restore from minimized; only
    // a show made by the program resets the state below.
    if (!event->spontaneous()) {
        setWindowTitle(ProjectTitle(CobIdForm::kCaption, form_.workspace()));
        form_.FormShow();
        // The history is cleared after FormShow, so no undo step from an earlier showing can apply
        // to the freshly loaded tables.
        undo_->clear();
        compileAll_->setVisible(form_.compileVisible());
        tabs_->setCurrentIndex(int(form_.currentTab));
        reloadGrids();
        for (GridView* grid : grids_)
            grid->setCurrentIndex(grid->model()->index(0, int(CobIdForm::Column::Original)));
        // Centres the dialog on the primary screen's available area; the move is skipped when Qt
        // reports no screen.
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void CobIdWindow::reloadGrids() {
    for (GridModel* model : models_)
        model->reload();
}

void CobIdWindow::Confirm() {
    // The dialog closes only when the form accepts; otherwise refused, when set, names the table,
    // row and column to show.
    CobIdForm::OkResult result = form_.Ok();
    if (result.accepted) {
        accept();
        return;
    }
    if (result.refused) {
        tabs_->setCurrentIndex(int(result.refused->table));
        GridView* grid = grids_[result.refused->table];
        grid->showRow(int(result.refused->row), int(result.refused->column));
        grid->setFocus();
    }
}

void CobIdWindow::CompileAll() {
    // The command acts only on the tab in front.
    const std::size_t t = form_.currentTab;
    // The command always reports success; record still pushes an undo step only when its edit
    // finds changed cells.
    recordTable(t, tr("Compile All CobID"), [this] {
        form_.CompileAll();
        return true;
    });
    // Only the two COB-ID columns are repainted, since the command is recorded as touching that
    // table.
    refreshCobIdColumns(t);
}

void CobIdWindow::CancelAll() {
    const std::size_t t = form_.currentTab;
    recordTable(t, tr("Cancel All CobID"), [this] {
        form_.CancelAll();
        return true;
    });
    refreshCobIdColumns(t);
}

void CobIdWindow::refreshCobIdColumns(std::size_t table) {
    // Repaints in place, so the user keeps the position and the selection.
    if (std::size_t rows = form_.RowCount(table); rows != 0)
        models_[table]->cellsChanged({0, std::size_t(CobIdForm::Column::Original), rows - 1,
                                      std::size_t(CobIdForm::Column::Modified)});
}

} // namespace zantor::gui
