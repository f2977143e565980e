#pragma once

#include "tools/XmlToolForm.h"

#include <QAbstractItemModel>
#include <QIcon>

#include <array>

namespace zantor::gui {

// The XML tool's tree seen through its form: the form holds the nodes, this only shows them.
class XmlTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // The image index of a node's kind, as the form numbers them.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;
    // The deepest level the view is given. Qt's tree view lays out expanded nodes recursively, one
    // stack frame per level, and each way of expanding (the "*" key, Full Expand, expandAll, ...)
    // would overflow the stack on a file of thirty thousand levels; a node at this depth is shown
    // without children, which Write still writes.
    static constexpr std::size_t kMaxShownDepth = 1000;
    static constexpr const char* kDeeperNotShown = "Deeper levels are not shown; Write keeps them.";

    explicit XmlTreeModel(XmlToolForm& form, QObject* parent = nullptr);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    std::size_t itemOf(const QModelIndex& index) const { return std::size_t(index.internalId()); }
    // The children the view is given: none below kMaxShownDepth.
    std::size_t shownChildren(std::size_t item) const;
    QModelIndex indexOf(std::size_t item) const;

    // After the form replaced or emptied its tree, or changed one node's text.
    void reload();
    void itemChanged(std::size_t item);

private:
    XmlToolForm& form_;
    // Per kind: the normal image and, for a selected node, the selected one.
    std::array<QIcon, 5> icons_;
};

} // namespace zantor::gui
