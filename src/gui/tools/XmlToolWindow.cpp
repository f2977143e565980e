/*
 * Lets the user open an XML file into the XmlToolForm, browse it as a tree, change single node
 * texts and have the form write the tree out. The tree view reads the nodes through an
 * XmlTreeModel that shares the same form. Every change the form makes to its nodes must therefore
 * be followed by the model's reload or itemChanged before the view touches them again. Open and
 * Write call the form with their buttons disabled. F2 on the tree and a right press on its
 * viewport are caught by the event filter and sent to EditNode, which runs the form's edit through
 * the one-line dialog.
 */
#include "tools/XmlToolWindow.h"

#include "platform/EditXmlDialog.h"
#include "platform/Widgets.h"
#include "tools/XmlTreeModel.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTreeView>
#include <QVBoxLayout>

namespace zantor::gui {

XmlToolWindow::XmlToolWindow(XmlToolForm& form, EditXmlDialog& lineDialog, QWidget* parent)
    : QDialog(parent), form_(form), lineDialog_(lineDialog) {
    setObjectName("TFXML");
    setWindowTitle(XmlToolForm::kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);

    open_ = NamedButton("Open ", "btnOpen", this, QStyle::SP_DialogOpenButton);
    auto* fullExpand =
        NamedButton("Full Expand", "btnFullExpand", this, QStyle::SP_ToolBarVerticalExtensionButton);
    write_ = NamedButton("Write", "btnWrite", this, QStyle::SP_DialogSaveButton);

    model_ = new XmlTreeModel(form_, this);
    tree_ = new QTreeView(this);
    tree_->setObjectName("TvXml");
    tree_->setAccessibleName("XML nodes");
    tree_->setModel(model_);
    tree_->setHeaderHidden(true);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setSelectionMode(QAbstractItemView::SingleSelection);
    tree_->setUniformRowHeights(true);
    // The single column takes the width of its widest text, so long node texts make the view
    // scroll sideways instead of being cut off.
    tree_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tree_->header()->setStretchLastSection(false);
    tree_->setToolTip("F2 or the right mouse button edits the selected node");
    // F2 and the right button edit the selected node; the right button leaves the selection as it is.
    tree_->installEventFilter(this);
    // Key presses reach the tree itself, while mouse presses go to its viewport, so the filter is
    // installed on both.
    tree_->viewport()->installEventFilter(this);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(open_);
    buttons->addWidget(fullExpand);
    buttons->addStretch();
    buttons->addWidget(write_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(tree_, 1);

    connect(open_, &QPushButton::clicked, this, &XmlToolWindow::OpenFile);
    connect(fullExpand, &QPushButton::clicked, this, &XmlToolWindow::FullExpand);
    connect(write_, &QPushButton::clicked, this, &XmlToolWindow::Write);

    setTabOrder(open_, fullExpand);
    setTabOrder(fullExpand, write_);
    setTabOrder(write_, tree_);
    resize(560, 520);
}

void XmlToolWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        form_.Show();
        model_->reload();
        open_->setFocus();
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

bool XmlToolWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == tree_->viewport() && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) {
        EditNode();
        // Returning true keeps the press from the view, so EditNode acts on the item that was
        // already selected.
        return true;
    }
    if (watched == tree_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2) {
        EditNode();
        return true;
    }
    // Every other event takes its normal path.
    return QDialog::eventFilter(watched, event);
}

void XmlToolWindow::OpenFile() {
    // The button stays disabled while the form's Open runs. The model is reset only when Open
    // returns true; on false the shown tree is left as it was.
    open_->setEnabled(false);
    if (form_.Open()) model_->reload();
    open_->setEnabled(true);
}

// model_->index(0, 0) is the file node, the only top row, so everything shown below it opens.
void XmlToolWindow::FullExpand() {
    // The model gives the view no more levels than it can lay out, so this and the "*" key alike
    // stop there.
    tree_->expandRecursively(model_->index(0, 0));
}

void XmlToolWindow::EditNode() {
    const QModelIndex current = tree_->currentIndex();
    // A current index can exist with nothing selected, so both are required before editing.
    if (!current.isValid() || !tree_->selectionModel()->isSelected(current)) return;
    // The index's internal id is the node's position in the form's items.
    const std::size_t item = model_->itemOf(current);
    // The form gets the dialog's Edit XML data and a callback that runs the dialog. When EditNode
    // returns true, only that node is reported changed instead of resetting the tree, so expansion
    // and selection stay as they were.
    if (form_.EditNode(item, lineDialog_.editXml(), [this] { return lineDialog_.execEditXml(); }))
        model_->itemChanged(item);
}

void XmlToolWindow::Write() {
    // Write, like Open, runs with its button disabled.
    write_->setEnabled(false);
    form_.Write();
    write_->setEnabled(true);
}

} // namespace zantor::gui
