#pragma once

#include "grid/Table.h"

#include <QAbstractTableModel>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

class QUndoStack;

namespace zantor::gui {

// A table of the core seen by a view: the table holds the text, this only shows it.
class GridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit GridModel(grid::Table& table, QObject* parent = nullptr);

    grid::Table& table() { return table_; }

    // The window's undo stack, which every edit below goes on; without one edits are not recorded.
    void setUndoStack(QUndoStack* stack) { undo_ = stack; }
    // Runs a change of the range's cells (and of rows a paste adds below it) as one step of the undo
    // stack, named text; returns what the change returned. A change that changed nothing is no step.
    bool record(const grid::CellRange& range, const QString& text, const std::function<bool()>& change);
    // Every data cell of the table.
    grid::CellRange wholeTable() const;
    // The tooltip of a cell, by row and grid column; an empty text shows none.
    void setToolTips(std::function<std::string(std::size_t row, std::size_t column)> toolTip) {
        toolTip_ = std::move(toolTip);
    }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // What a paste did: the cells it set, and the lines that fell below the last row of a fixed table.
    struct Pasted {
        std::optional<grid::CellRange> covered;
        std::size_t rowsLeftOut = 0;
    };
    // Pastes tab-separated text at the cell, adding the rows it reaches in a table that grows on paste.
    Pasted paste(std::size_t row, std::size_t column, std::string_view text);
    // Empties the editable cells of the ranges, as one step.
    void clear(const std::vector<grid::CellRange>& ranges);

    // After the table changed wholesale (show, load, import) or in part (commands, paste, clear).
    void reload();
    void cellsChanged(const grid::CellRange& range);
    void allCellsChanged();

private:
    grid::Table& table_;
    QUndoStack* undo_ = nullptr;
    std::function<std::string(std::size_t, std::size_t)> toolTip_;
};

} // namespace zantor::gui
