#pragma once

#include "tools/SelectStringForm.h"

#include <QAbstractTableModel>

namespace zantor::gui {

// The string selection grid seen through its form: index and string per row, read-only.
class SelectStringModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit SelectStringModel(SelectStringForm& form, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // After the form read its strings.
    void reload();

private:
    SelectStringForm& form_;
};

} // namespace zantor::gui
