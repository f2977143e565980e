/*
 * Lets the user pick one row of the select-string form's table, passing each row the user moves to
 * into the form as it happens. A single-row, read-only table view shows the form through a
 * SelectStringModel, with the form's label text and OK and Cancel below it. Each show the program
 * asks for has the form Show, reloads the model and puts the current row back on the form's
 * selectedIndex. restoring_ is set meanwhile, so this restore is not sent back to the form. Moving
 * the current row or clicking goes through SelectCell to the form's SelectRow and refreshes the
 * label; a double click or OK accepts and Cancel rejects.
 */
#include "tools/SelectStringWindow.h"

#include "platform/QtPorts.h"
#include "platform/Widgets.h"
#include "tools/SelectStringModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace zantor::gui {

SelectStringWindow::SelectStringWindow(SelectStringForm& form, QWidget* parent)
    : QDialog(parent), form_(form) {
    setObjectName("TFSELstringhe");
    setWindowTitle(SelectStringForm::kCaption);
    setSizeGripEnabled(true);

    model_ = new SelectStringModel(form_, this);
    grid_ = new QTableView(this);
    grid_->setObjectName("sg");
    grid_->setAccessibleName("Strings");
    grid_->setModel(model_);
    grid_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid_->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid_->setSelectionMode(QAbstractItemView::SingleSelection);
    grid_->setAlternatingRowColors(false);
    grid_->verticalHeader()->hide();
    // Each row is the font's height plus 6 pixels.
    grid_->verticalHeader()->setDefaultSectionSize(grid_->fontMetrics().height() + 6);
    // The index column keeps a narrow width and the string column takes the rest, however wide.
    grid_->horizontalHeader()->setSectionResizeMode(int(SelectStringForm::Column::Index), QHeaderView::Fixed);
    // Wide enough for five digits plus 16 pixels of padding.
    grid_->horizontalHeader()->resizeSection(int(SelectStringForm::Column::Index),
                                             grid_->fontMetrics().horizontalAdvance("00000") + 16);
    grid_->horizontalHeader()->setSectionResizeMode(int(SelectStringForm::Column::String),
                                                    QHeaderView::Stretch);

    label_ = new QLabel(ToQString(form_.label()), this);
    label_->setObjectName("Label1");
    auto* ok = NamedButton("OK", "BitBtn1", this, QStyle::SP_DialogOkButton);
    ok->setDefault(true);
    auto* cancel = NamedButton("Cancel", "BitBtn2", this, QStyle::SP_DialogCancelButton);

    auto* panel = new QHBoxLayout;
    panel->addWidget(label_);
    panel->addStretch();
    panel->addWidget(ok);
    panel->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid_, 1);
    layout->addLayout(panel);

    connect(grid_->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                // An invalid current index, as after a model reset, selects nothing in the form.
                if (current.isValid()) SelectCell(current.row());
            });
    // A click on a row selects it even when it is already the current one.
    connect(grid_, &QTableView::clicked, this, [this](const QModelIndex& index) { SelectCell(index.row()); });
    connect(grid_, &QTableView::doubleClicked, this, &QDialog::accept);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    resize(460, 540);
}

void SelectStringWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        form_.Show();
        model_->reload();
        // setCurrentIndex emits currentRowChanged, which would reach SelectCell and call the
        // form's SelectRow; the flag makes SelectCell return early until the restore is over.
        restoring_ = true;
        // A selectedIndex past the last row gives an invalid model index here.
        const QModelIndex last =
            model_->index(int(form_.selectedIndex()), int(SelectStringForm::Column::String));
        grid_->selectionModel()->setCurrentIndex(last, QItemSelectionModel::ClearAndSelect |
                                                           QItemSelectionModel::Rows);
        grid_->scrollTo(last, QAbstractItemView::PositionAtCenter);
        restoring_ = false;
        grid_->setFocus();
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void SelectStringWindow::SelectCell(int row) {
    // Invalid indexes report row -1, so a negative row is ignored like a restore.
    if (restoring_ || row < 0) return;
    form_.SelectRow(std::size_t(row));
    // The label is read back from the form after each SelectRow, so it follows the form's text for
    // the new row.
    label_->setText(ToQString(form_.label()));
}

} // namespace zantor::gui
