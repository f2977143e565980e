/*
 * Presents the select-string form as a flat read-only table whose cells are read from the form on
 * every request. Nothing is cached, so reload only makes attached views ask again. The index
 * column is right aligned and drawn in the application palette's button colours, and the column
 * titles come from the form's title array.
 */
#include "tools/SelectStringModel.h"

#include "platform/QtPorts.h"

#include <QApplication>
#include <QPalette>

namespace zantor::gui {

using Column = SelectStringForm::Column;

SelectStringModel::SelectStringModel(SelectStringForm& form, QObject* parent)
    : QAbstractTableModel(parent), form_(form) {}

int SelectStringModel::rowCount(const QModelIndex& parent) const {
    // A valid parent means a cell, and in a flat table cells have no rows beneath them.
    return parent.isValid() ? 0 : int(form_.RowCount());
}

int SelectStringModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(SelectStringForm::kColumnCount);
}

QVariant SelectStringModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    // The column number is cast straight to the form's enum, which holds because columnCount
    // reports exactly the form's kColumnCount.
    const auto column = Column(index.column());
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(form_.Cell(std::size_t(index.row()), column));
    case Qt::TextAlignmentRole:
        if (column == Column::Index) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    case Qt::BackgroundRole:
        // The index column stands fixed, like a title column.
        if (column == Column::Index) return QApplication::palette().brush(QPalette::Button);
        return {};
    case Qt::ForegroundRole:
        if (column == Column::Index) return QApplication::palette().brush(QPalette::ButtonText);
        return {};
    default:
        return {};
    }
}

QVariant SelectStringModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // The bounds check keeps section inside kColumnTitles; vertical headers and every other role
    // fall back to the base class.
    if (role == Qt::DisplayRole && orientation == Qt::Horizontal && section >= 0 &&
        section < int(SelectStringForm::kColumnCount))
        return QString::fromUtf8(SelectStringForm::kColumnTitles[std::size_t(section)]);
    return QAbstractTableModel::headerData(section, orientation, role);
}

void SelectStringModel::reload() {
    // Nothing happens between begin and end because the form has already changed. The pair makes
    // views drop their rows and selection and call rowCount and data again.
    beginResetModel();
    endResetModel();
}

} // namespace zantor::gui
