#pragma once

#include "grid/Table.h"

#include <QAbstractTableModel>

namespace zantor::gui {

// A table of the core seen by a view: the table holds the text, this only shows it.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(grid::Table& table, QObject* parent = nullptr);

    grid::Table& table() { return table_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // After the table changed wholesale (show, load, import) or in part (commands, paste, clear).
    void reload();
    void cellsChanged(const grid::CellRange& range);
    void allCellsChanged();

private:
    grid::Table& table_;
};

} // namespace zantor::gui
