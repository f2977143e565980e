/*
 * Presents the XmlToolForm's flat item list as a single-column tree. Every model index carries an
 * item's position in form_.items() as its internal id, and item 0 is the only top row. Children
 * come from each item's children list, and a parent's row comes from its stored row field. A node
 * at depth kMaxShownDepth or more reports no children, so the view never receives the levels below
 * it. The constructor draws a letter tile per node kind in a normal and a selected form; data()
 * hands out the item's text, its kind's icon, its image index and, for cut-off nodes, a tooltip.
 */
#include "tools/XmlTreeModel.h"

#include "platform/QtPorts.h"

#include <QPainter>
#include <QPixmap>

namespace zantor::gui {

namespace {

// A letter on a coloured tile; the selected image swaps tile and letter colours.
QPixmap Tile(QChar letter, const QColor& colour, bool selected) {
    // The transparent fill leaves the corners outside the rounded tile see-through.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(colour);
    p.setBrush(selected ? QColor(Qt::white) : colour);
    // Offsetting by half a pixel puts the one-pixel border on pixel centres, keeping it inside the
    // 16 by 16 image.
    p.drawRoundedRect(QRectF(0.5, 0.5, 15, 15), 3, 3);
    QFont font = p.font();
    font.setBold(true);
    font.setPixelSize(11);
    p.setFont(font);
    p.setPen(selected ? colour : QColor(Qt::white));
    p.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(letter));
    return pixmap;
}

} // namespace

XmlTreeModel::XmlTreeModel(XmlToolForm& form, QObject* parent) : QAbstractItemModel(parent), form_(form) {
    const struct {
        QChar letter;
        QColor colour;
    } looks[] = {
        {'F', QColor(0x55, 0x60, 0x70)}, // file
        {'E', QColor(0x1f, 0x5f, 0xbf)}, // element
        {'A', QColor(0x2e, 0x8b, 0x3e)}, // attribute
        {'P', QColor(0xc0, 0x6a, 0x10)}, // processing instruction
        {'D', QColor(0x80, 0x3a, 0x9a)}, // declaration
    };
    // data() picks icons_ by the kind's numeric value, so looks must list the kinds in that
    // numbering; both arrays hold five entries.
    for (std::size_t kind = 0; kind < icons_.size(); ++kind) {
        icons_[kind].addPixmap(Tile(looks[kind].letter, looks[kind].colour, false), QIcon::Normal);
        icons_[kind].addPixmap(Tile(looks[kind].letter, looks[kind].colour, true), QIcon::Selected);
    }
}

QModelIndex XmlTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (row < 0 || column != 0) return {};
    const auto& items = form_.items();
    if (!parent.isValid()) {
        // The file node is the only top node.
        if (row != 0 || items.empty()) return {};
        // The file node's internal id is 0, so item 0 of the form is taken as the file.
        return createIndex(0, 0, quintptr(0));
    }
    const std::size_t item = itemOf(parent);
    // Rows past shownChildren are refused, so a node cut off at kMaxShownDepth yields no child
    // indexes.
    if (std::size_t(row) >= shownChildren(item)) return {};
    return createIndex(row, 0, quintptr(items[item].children[std::size_t(row)]));
}

QModelIndex XmlTreeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    const std::size_t parent = form_.items()[itemOf(child)].parent;
    if (parent == XmlToolForm::kNoParent) return {};
    // The parent's own row is its stored row field, which must equal its place in its own parent's
    // children for index and parent to agree.
    return createIndex(int(form_.items()[parent].row), 0, quintptr(parent));
}

int XmlTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid()) return form_.items().empty() ? 0 : 1;
    // Only column 0 has children.
    if (parent.column() != 0) return 0;
    return int(shownChildren(itemOf(parent)));
}

std::size_t XmlTreeModel::shownChildren(std::size_t item) const {
    const XmlToolForm::Item& node = form_.items()[item];
    // With kMaxShownDepth at 1000, a node of depth 999 shows its children and a node of depth 1000
    // shows none.
    return node.depth < kMaxShownDepth ? node.children.size() : 0;
}

int XmlTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant XmlTreeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const XmlToolForm::Item& item = form_.items()[itemOf(index)];
    switch (role) {
    case Qt::DisplayRole:
        return ToQString(item.text);
    case Qt::DecorationRole:
        return icons_[std::size_t(item.kind)];
    case ImageIndexRole:
        return XmlToolForm::ImageIndex(item.kind);
    case Qt::ToolTipRole:
        // The tooltip appears only on nodes that have children the view is not given.
        if (item.depth >= kMaxShownDepth && !item.children.empty()) return QString(kDeeperNotShown);
        return {};
    default:
        return {};
    }
}

QModelIndex XmlTreeModel::indexOf(std::size_t item) const {
    // An item number out of range gives an invalid index.
    if (item >= form_.items().size()) return {};
    return createIndex(int(form_.items()[item].row), 0, quintptr(item));
}

void XmlTreeModel::reload() {
    // After a reset the tree view forgets its expanded nodes and current index.
    beginResetModel();
    endResetModel();
}

void XmlTreeModel::itemChanged(std::size_t item) {
    const QModelIndex i = indexOf(item);
    // Only the display role is named, so views refresh just the node's text.
    emit dataChanged(i, i, {Qt::DisplayRole});
}

} // namespace zantor::gui
