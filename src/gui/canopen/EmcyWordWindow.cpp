/*
 * Builds the EMCY word editor. Each page shows a tree of words, with each word's bit nodes beneath
 * it, next to text fields that are bound to the form's page fields and split between a word group
 * and a nested bit group. NodeIndex maps a tree item to an absolute node index, kNodesPerWord per
 * word with the word node at offset 0, and selection changes reach form_.SelectNode through
 * runOnPage. renderTree rebuilds the tree only when the form's labels differ from those last
 * shown, then sets the current item from page.selectedNode. renderPage then fills the fields and
 * the group captions, which both pages take from the same form members.
 */
#include "canopen/EmcyWordWindow.h"

#include "canopen/Controls.h"
#include "canopen/TreeImages.h"
#include "platform/QtPorts.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSet>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

using Form = EmcyWordForm;

// The edit fields' object names without their page letter, by field.
constexpr std::array<const char*, Form::FieldCount> kEditNames = {
    "Eindex_addrm", "Esubindex", "Edevid", "Eb0", "Eb1", "Eposcomp", "Eposcomp"};

// The suffix is appended after PageName has formed the paged name, and only EmcyByte2 gets it.
QString EditName(Form::Field field, std::size_t list) {
    // The second Emcy byte field carries a 2 after its page letter.
    return PageName(kEditNames[field], list) + (field == Form::EmcyByte2 ? "2" : "");
}

} // namespace

// Each icon is made once here and reused for every item renderTree creates.
EmcyWordWindow::EmcyWordWindow(EmcyWordForm& form, Prompter& prompter, QWidget* parent)
    : EditorWindow(form, prompter,
                   {.objectName = "TFWemcy",
                    .caption = EmcyWordForm::kCaption,
                    .buttons = {"bitbtn1", "bitbtn2", "button1", "bitbtn4"},
                    .modal = true},
                   parent),
      form_(form), wordIcon_(WordNodeIcon()), bitIcon_(BitNodeIcon()) {
    for (std::size_t list = 0; list < Form::kListCount; ++list)
        addPage(BuildPage(list), Form::kPageCaptions[list]);
    showForm();
}

QWidget* EmcyWordWindow::BuildPage(std::size_t list) {
    PageControls& c = pages_[list];
    const QString page = Form::kPageCaptions[list];
    auto* widget = new QWidget(tabs());

    c.tree = new QTreeWidget(widget);
    c.tree->setObjectName(PageName("TWCan", list));
    c.tree->setAccessibleName("EMCY words " + page);
    c.tree->setHeaderHidden(true);
    c.tree->setColumnCount(1);
    c.tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.tree->setSelectionMode(QAbstractItemView::SingleSelection);
    c.tree->setIconSize(QSize(16, 16));
    c.tree->setFixedSize(180, 330);
    // Only a node the user selected counts: the one a tree makes current as it takes the focus is not.
    connect(c.tree, &QTreeWidget::itemSelectionChanged, this, [this, list] {
        // Ignoring changes made while rendering keeps setCurrentItem and clearSelection in
        // renderTree from feeding back into SelectNode.
        if (rendering()) return;
        const QList<QTreeWidgetItem*> selected = pages_[list].tree->selectedItems();
        // An empty selection gives nullopt, which SelectNode receives as no node.
        const std::optional<std::size_t> node = NodeIndex(selected.isEmpty() ? nullptr : selected.front());
        runOnPage(list, [this, list, node] { form_.SelectNode(list, node); });
        // The group captions on the other page follow the selection too.
        showPage(1 - list);
    });

    for (std::size_t f = 0; f < Form::FieldCount; ++f) {
        auto* edit = new QLineEdit(widget);
        edit->setObjectName(EditName(Form::Field(f), list));
        // The captions differ by page, so each edit's caption and accessible name come from
        // kFieldCaptions[list][f].
        edit->setAccessibleName(QString(Form::kFieldCaptions[list][f]) + " " + page);
        edit->setMinimumWidth(140);
        // The binding returns a reference to field f of form_.page(list) on each call.
        bindText(edit, [this, list, f]() -> std::string& { return form_.page(list).fields[f]; });
        c.edits[f] = edit;
    }

    c.wordGroup = new QGroupBox(widget);
    c.wordGroup->setObjectName(PageName("GBword_emcy_bitmap", list));
    auto* wordFields = new QFormLayout(c.wordGroup);
    for (Form::Field f : {Form::Index, Form::Subindex, Form::Devid})
        wordFields->addRow(Form::kFieldCaptions[list][f], c.edits[f]);

    // bitGroup is a child of wordGroup and is added as a row of its form layout, so the bit fields
    // sit inside the word box.
    c.bitGroup = new QGroupBox(c.wordGroup);
    c.bitGroup->setObjectName(PageName("Gbebm", list));
    auto* bitFields = new QFormLayout(c.bitGroup);
    for (Form::Field f : {Form::MaskByte1, Form::MaskByte2, Form::EmcyByte1, Form::EmcyByte2})
        bitFields->addRow(Form::kFieldCaptions[list][f], c.edits[f]);
    wordFields->addRow(c.bitGroup);

    auto* right = new QVBoxLayout;
    right->addWidget(c.wordGroup);
    right->addStretch();
    right->addLayout(commandRow(list,
                                {{"Delete", PageName("delete", list), [this, list] { form_.Delete(list); }},
                                 {"New", PageName("new", list), [this, list] { form_.New(list); }},
                                 {"Modify", PageName("modify", list), [this, list] { form_.Modify(list); }}},
                                widget));
    // The word's key makes a word; a bit's fields define the selected bit.
    enterRuns({c.edits[Form::Index], c.edits[Form::Subindex], c.edits[Form::Devid]}, widget,
              PageName("new", list));
    // Enter in a bit field runs the page's "modify" command, not "new".
    enterRuns({c.edits[Form::MaskByte1], c.edits[Form::MaskByte2], c.edits[Form::EmcyByte1],
               c.edits[Form::EmcyByte2]},
              widget, PageName("modify", list));

    auto* layout = new QHBoxLayout(widget);
    layout->addWidget(c.tree);
    layout->addLayout(right);
    return widget;
}

// Example with 17 nodes per word: child 2 of top-level word 1 gives 1 * 17 + 2 + 1 = 20, and word
// 1 itself gives 17. The + 1 is there because offset 0 is the word node.
std::optional<std::size_t> EmcyWordWindow::NodeIndex(QTreeWidgetItem* item) {
    if (!item) return std::nullopt;
    if (QTreeWidgetItem* word = item->parent())
        return std::size_t(word->treeWidget()->indexOfTopLevelItem(word)) * Form::kNodesPerWord +
               std::size_t(word->indexOfChild(item)) + 1;
    return std::size_t(item->treeWidget()->indexOfTopLevelItem(item)) * Form::kNodesPerWord;
}

void EmcyWordWindow::renderTree(std::size_t list) {
    PageControls& c = pages_[list];
    const Form::Page& page = form_.page(list);
    // The rebuild runs only when the labels changed, so a change of fields or selection leaves the
    // items and their expansion alone.
    if (c.shownLabels != page.labels) {
        // Labels are unique within a tree, so they carry the open words over a rebuild.
        QSet<QString> expanded;
        for (int i = 0; i < c.tree->topLevelItemCount(); ++i)
            if (c.tree->topLevelItem(i)->isExpanded()) expanded.insert(c.tree->topLevelItem(i)->text(0));
        c.tree->clear();
        QList<QTreeWidgetItem*> words;
        for (std::size_t w = 0; w < page.labels.size(); ++w) {
            // There is one top-level item per entry of page.labels. The word's text is the label
            // at offset 0, and its bits take offsets 1 to kNodesPerWord - 1.
            auto* word = new QTreeWidgetItem({ToQString(form_.NodeLabel(list, w * Form::kNodesPerWord))});
            word->setIcon(0, wordIcon_);
            for (std::size_t k = 1; k < Form::kNodesPerWord; ++k) {
                auto* bit = new QTreeWidgetItem(
                    word, {ToQString(form_.NodeLabel(list, w * Form::kNodesPerWord + k))});
                bit->setIcon(0, bitIcon_);
            }
            words << word;
        }
        c.tree->addTopLevelItems(words);
        // Expansion is restored once the items are in the tree, matched by their label text.
        for (QTreeWidgetItem* word : words)
            word->setExpanded(expanded.contains(word->text(0)));
        // Remembering the labels lets the next render skip the rebuild when nothing changed.
        c.shownLabels = page.labels;
    }
    QTreeWidgetItem* selected = nullptr;
    if (page.selectedNode) {
        // Example with 17 nodes per word: selectedNode 20 gives word 1 and k 3, which is child 2
        // of that word.
        const std::size_t word = *page.selectedNode / Form::kNodesPerWord;
        const std::size_t k = *page.selectedNode % Form::kNodesPerWord;
        // topLevelItem and child return null for an index that does not exist, so a stale
        // selectedNode ends with no item selected.
        if (QTreeWidgetItem* item = c.tree->topLevelItem(int(word)))
            selected = k == 0 ? item : item->child(int(k) - 1);
    }
    // setCurrentItem is called only on a change. When no node is selected, the tree's selection is
    // cleared as well.
    if (c.tree->currentItem() != selected) c.tree->setCurrentItem(selected);
    if (!selected) c.tree->clearSelection();
}

void EmcyWordWindow::renderPage(std::size_t list) {
    PageControls& c = pages_[list];
    // The tree is rendered first, then the fields and the captions shared by both pages.
    renderTree(list);
    const Form::Page& page = form_.page(list);
    for (std::size_t f = 0; f < Form::FieldCount; ++f)
        ShowText(c.edits[f], page.fields[f]);
    c.wordGroup->setTitle(ToQString(form_.wordGroupCaption));
    c.bitGroup->setTitle(ToQString(form_.bitGroupCaption));
}

} // namespace zantor::gui
