/*
 * Puts a spreadsheet-like table view over a GridModel. The key handler sends Copy, Paste and a
 * bare Delete to methods that read the selection and call the model's table, paste or clear. Enter
 * and a committed edit both move the cursor one row down. After a paste, the covered cells are
 * selected, and the prompter reports rows a fixed table could not take.
 */
#include "grid/GridView.h"

#include "grid/GridModel.h"
#include "grid/Table.h"
#include "platform/Ports.h"
#include "platform/QtPorts.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>

#include <algorithm>
#include <climits>

namespace zantor::gui {

namespace {

// The bounding rectangle of the selection; spreadsheets copy one rectangle too.
std::optional<grid::CellRange> SelectedRange(const QItemSelection& selection) {
    // An empty selection gives no range, so copying nothing leaves the clipboard untouched.
    if (selection.isEmpty()) return std::nullopt;
    // The sides start past every possible cell so the first range sets all four. For example, rows
    // 2-3 cols 1-1 and rows 5-6 cols 0-2 give rows 2-6, cols 0-2, and the unselected cells between
    // them come along.
    int top = INT_MAX, left = INT_MAX, bottom = -1, right = -1;
    for (const QItemSelectionRange& r : selection) {
        top = std::min(top, r.top());
        left = std::min(left, r.left());
        bottom = std::max(bottom, r.bottom());
        right = std::max(right, r.right());
    }
    return grid::CellRange{std::size_t(top), std::size_t(left), std::size_t(bottom), std::size_t(right)};
}

} // namespace

GridView::GridView(GridModel* model, Prompter& prompter, QWidget* parent)
    : QTableView(parent), model_(model), prompter_(prompter) {
    setModel(model);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                    QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    setAlternatingRowColors(true);
    setWordWrap(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The number column is the row title; fixed row heights keep scrolling thousands of rows cheap.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Eight pixels over the font height leave each fixed row room around its text.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setStretchLastSection(true);
    // The first column is sized to five digits plus padding.
    setColumnWidth(0, fontMetrics().horizontalAdvance("00000") + 16);
}

void GridView::copySelection() {
    auto range = SelectedRange(selectionModel()->selection());
    if (!range) return;
    // Rows of the copied text are joined with LF line ends.
    QApplication::clipboard()->setText(ToQString(model_->table().CopyRange(*range, grid::LineEnd::Lf)));
}

void GridView::pasteAtCurrent() {
    QModelIndex at = currentIndex();
    // Without a current cell there is no place to start, so the clipboard is left unread.
    if (!at.isValid()) return;
    const GridModel::Pasted pasted = model_->paste(std::size_t(at.row()), std::size_t(at.column()),
                                                   ToStdString(QApplication::clipboard()->text()));
    // Selecting what the paste covered shows the user the cells it set; a paste that set nothing
    // leaves the selection as it was.
    if (const std::optional<grid::CellRange>& covered = pasted.covered) {
        selectionModel()->select(QItemSelection(model_->index(int(covered->top), int(covered->left)),
                                                model_->index(int(covered->bottom), int(covered->right))),
                                 QItemSelectionModel::ClearAndSelect);
    }
    if (pasted.rowsLeftOut != 0)
        prompter_.Message(grid::PasteLeftOutMessage(pasted.rowsLeftOut, model_->table().RowCount()));
}

void GridView::clearSelection() {
    // Unlike copy, each selected range goes to the model on its own, so unselected cells between
    // them stay as they are.
    std::vector<grid::CellRange> ranges;
    for (const QItemSelectionRange& r : selectionModel()->selection())
        ranges.push_back({std::size_t(r.top()), std::size_t(r.left()), std::size_t(r.bottom()),
                          std::size_t(r.right())});
    model_->clear(ranges);
}

void GridView::showRow(int row, int column) {
    QModelIndex at = model_->index(row, column);
    setCurrentIndex(at);
    // The Rows flag widens the selection from the cell to its whole row.
    selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(at, QAbstractItemView::PositionAtCenter);
}

void GridView::keyPressEvent(QKeyEvent* event) {
    // While an editor is open every key goes to Qt, so Ctrl+C, Ctrl+V, Delete and Enter act inside
    // the cell text.
    if (state() != QAbstractItemView::EditingState) {
        if (event->matches(QKeySequence::Copy)) {
            copySelection();
            return;
        }
        if (event->matches(QKeySequence::Paste)) {
            pasteAtCurrent();
            return;
        }
        if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
            clearSelection();
            return;
        }
        // Escape belongs to the dialog unless it ends an edit.
        if (event->key() == Qt::Key_Escape) {
            // Ignoring the event lets it pass on to the parent, where the dialog handles Escape.
            event->ignore();
            return;
        }
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            moveDown();
            return;
        }
    }
    QTableView::keyPressEvent(event);
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
    QTableView::closeEditor(editor, hint);
    // Enter confirms the cell and goes on to the next row, as in a spreadsheet.
    if (hint == QAbstractItemDelegate::SubmitModelCache) moveDown();
}

void GridView::moveDown() {
    QModelIndex at = currentIndex();
    if (!at.isValid()) return;
    // Clamped to the last row: with 10 rows the cursor on index 9 stays put, on index 3 it goes to
    // 4.
    setCurrentIndex(model_->index(std::min(at.row() + 1, model_->rowCount() - 1), at.column()));
}

} // namespace zantor::gui
