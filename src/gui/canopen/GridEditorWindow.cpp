#include "canopen/GridEditorWindow.h"

#include "canopen/EditorButtons.h"

#include "grid/GridModel.h"
#include "grid/GridView.h"
#include "platform/Ports.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zantor::gui {

GridEditorWindow::GridEditorWindow(Prompter& prompter, const char* objectName, const char* caption,
                                   std::vector<Page> pages, Actions actions, QWidget* parent)
    : QDialog(parent), prompter_(prompter), actions_(std::move(actions)) {
    setObjectName(objectName);
    setWindowTitle(caption);
    setSizeGripEnabled(true);

    tabs_ = new QTabWidget(this);
    for (const Page& page : pages) {
        auto* widget = new QWidget(tabs_);
        auto* layout = new QVBoxLayout(widget);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // The form's save takes every row that holds something, so a paste may add rows as an import does.
        page.table->SetGrowsOnPaste(true);
        auto* model = new GridModel(*page.table, this);
        auto* grid = new GridView(model, prompter_, widget);
        grid->setObjectName(page.gridName);
        grid->setAccessibleName(page.caption);
        grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        layout->addWidget(grid, 1);
        tabs_->addTab(widget, page.caption);
        models_.push_back(model);
        grids_.push_back(grid);
        layouts_.push_back(layout);
    }
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && actions_.currentPage) *actions_.currentPage = std::size_t(index);
    });

    // Enter belongs to the grid, never to a button.
    EditorButtons buttons = MakeEditorButtons(this);
    connect(buttons.ok, &QPushButton::clicked, this, &GridEditorWindow::Confirm);
    connect(buttons.exportButton, &QPushButton::clicked, this, &GridEditorWindow::ExportTable);
    connect(buttons.importButton, &QPushButton::clicked, this, &GridEditorWindow::ImportTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons.layout);
    resize(820, 560);
}

// The grids read the form's tables, so they go before the form does.
GridEditorWindow::~GridEditorWindow() {
    delete tabs_;
}

void GridEditorWindow::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    layOutColumns();
}

void GridEditorWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        actions_.load();
        reloadGrids();
        if (actions_.currentPage) tabs_->setCurrentIndex(int(*actions_.currentPage));
        for (GridView* grid : grids_)
            grid->setCurrentIndex(grid->model()->index(0, 1));
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
    layOutColumns();
}

void GridEditorWindow::reloadGrids() {
    for (GridModel* model : models_)
        model->reload();
}

void GridEditorWindow::Confirm() {
    if (actions_.ok()) accept();
}

void GridEditorWindow::ExportTable() {
    RunReported(prompter_, actions_.exportTable);
}

void GridEditorWindow::ImportTable() {
    if (actions_.import()) reloadGrids();
}

} // namespace zantor::gui
