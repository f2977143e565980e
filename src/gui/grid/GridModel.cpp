/*
 * Exposes a grid::Table to Qt views as a flat table model. Reads go straight to the table. Each
 * change goes through record, which opens a TableEdit over the affected range, runs the change,
 * and pushes an undoable TableEditCommand when the edit reports something changed. Column 0 is the
 * number column, titled by the schema's numberTitle. Editability and shading come from the table
 * and the schema column by column. After a change, callers repaint cells with cellsChanged, or
 * call reload to reset the view when the rows change.
 */
#include "grid/GridModel.h"

#include "grid/TableEdit.h"
#include "grid/TableUndo.h"
#include "platform/QtPorts.h"

#include <QUndoStack>

#include <algorithm>

#include <QApplication>
#include <QColor>
#include <QPalette>

namespace zantor::gui {

GridModel::GridModel(grid::Table& table, QObject* parent) : QAbstractTableModel(parent), table_(table) {}

int GridModel::rowCount(const QModelIndex& parent) const {
    // A flat table: any valid parent has no rows or columns below it.
    return parent.isValid() ? 0 : int(table_.RowCount());
}

int GridModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(table_.ColumnCount());
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto row = std::size_t(index.row());
    const auto column = std::size_t(index.column());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return ToQString(table_.Cell(row, column));
    case Qt::TextAlignmentRole:
        // Only the number column is right-aligned.
        if (column == 0) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // The number column stands fixed like a title column; read-only cells look it too.
        if (!table_.IsEditable(column)) return QApplication::palette().brush(QPalette::Button);
        if (table_.schema().DataColumn(column).shaded) return QColor(0xE8, 0xF0, 0xFA);
        return {};
    case Qt::ForegroundRole:
        if (!table_.IsEditable(column)) return QApplication::palette().brush(QPalette::ButtonText);
        return {};
    case Qt::ToolTipRole: {
        // With no tooltip function set, or an empty string returned, the cell has no tooltip.
        if (!toolTip_) return {};
        const std::string text = toolTip_(row, column);
        return text.empty() ? QVariant() : QVariant(ToQString(text));
    }
    default:
        return {};
    }
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < int(table_.ColumnCount())) {
        const grid::Schema& schema = table_.schema();
        // Section 0 takes the schema's numberTitle; every other section passes the view's section
        // index straight to DataColumn.
        return ToQString(section == 0 ? schema.numberTitle : schema.DataColumn(std::size_t(section)).title);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    // Read-only columns stay selectable but never open an editor.
    if (table_.IsEditable(std::size_t(index.column()))) f |= Qt::ItemIsEditable;
    return f;
}

bool GridModel::record(const grid::CellRange& range, const QString& text,
                       const std::function<bool()>& change) {
    // Without an undo stack the change runs unrecorded.
    if (!undo_) return change();
    // The edit is opened before the change and finished after it; a step is pushed only when
    // Finish returns true, and the change's own result is returned either way.
    grid::TableEdit edit(table_, range);
    const bool result = change();
    if (edit.Finish(table_)) undo_->push(new TableEditCommand(this, std::move(edit), text));
    return result;
}

grid::CellRange GridModel::wholeTable() const {
    // Covers columns 1 to the last, skipping the number column. With no rows it still spans row 0:
    // 0 rows and 4 columns give rows 0 to 0 and columns 1 to 3.
    return {0, 1, std::max<std::size_t>(table_.RowCount(), 1) - 1, table_.ColumnCount() - 1};
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (!index.isValid() || role != Qt::EditRole) return false;
    const auto row = std::size_t(index.row());
    const auto column = std::size_t(index.column());
    // A one-cell range; when SetCell refuses the value, no dataChanged is sent and the view's
    // editor is told the edit failed.
    if (!record({row, column, row, column}, tr("Edit cell"),
                [&] { return table_.SetCell(row, column, ToStdString(value.toString())); }))
        return false;
    emit dataChanged(index, index, {Qt::DisplayRole, Qt::EditRole});
    return true;
}

GridModel::Pasted GridModel::paste(std::size_t row, std::size_t column, std::string_view text) {
    Pasted pasted;
    // From the cell to the table's end: the lines of the text land there, and any rows it adds below.
    const grid::CellRange reach{row, column, std::max(table_.RowCount(), row + 1) - 1,
                                table_.ColumnCount() - 1};
    record(reach, tr("Paste"), [&] {
        // The number of rows the text reaches past the table's current end.
        const std::size_t beyond = table_.PasteRowsBeyondEnd(row, column, text);
        if (beyond != 0 && table_.GrowsOnPaste()) {
            // The view learns of the rows before they exist, so it keeps its position and selection.
            const int first = rowCount();
            beginInsertRows({}, first, first + int(beyond) - 1);
            table_.Grow(table_.RowCount() + beyond);
            endInsertRows();
        }
        // When the table cannot grow, the count of rows past its end goes back to the caller; when
        // it grew, that count is 0.
        pasted = {table_.PasteAt(row, column, text), table_.GrowsOnPaste() ? 0 : beyond};
        return true;
    });
    // covered is optional; when it is unset, nothing is repainted.
    if (pasted.covered) cellsChanged(*pasted.covered);
    return pasted;
}

void GridModel::clear(const std::vector<grid::CellRange>& ranges) {
    if (ranges.empty()) return;
    // The bounding box of all ranges is recorded as one undo step; for example, ranges {0,1,2,1}
    // and {5,3,6,4} give {0,1,6,4}.
    grid::CellRange bounds = ranges.front();
    for (const grid::CellRange& r : ranges) {
        bounds.top = std::min(bounds.top, r.top);
        bounds.left = std::min(bounds.left, r.left);
        bounds.bottom = std::max(bounds.bottom, r.bottom);
        bounds.right = std::max(bounds.right, r.right);
    }
    record(bounds, tr("Clear"), [&] {
        for (const grid::CellRange& r : ranges)
            table_.ClearRange(r);
        return true;
    });
    // The repaint covers the whole box, including unchanged cells between the ranges.
    cellsChanged(bounds);
}

void GridModel::reload() {
    // A reset makes the views read the row and column counts again, which a plain repaint does
    // not.
    beginResetModel();
    endResetModel();
}

void GridModel::cellsChanged(const grid::CellRange& range) {
    emit dataChanged(index(int(range.top), int(range.left)), index(int(range.bottom), int(range.right)),
                     {Qt::DisplayRole, Qt::EditRole});
}

void GridModel::allCellsChanged() {
    // With no rows, RowCount() - 1 would wrap around, so nothing is emitted.
    if (table_.RowCount() == 0) return;
    cellsChanged({0, 0, table_.RowCount() - 1, table_.ColumnCount() - 1});
}

} // namespace zantor::gui
