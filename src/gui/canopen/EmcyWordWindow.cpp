#include "canopen/EmcyWordWindow.h"

#include "canopen/EditorButtons.h"

#include "canopen/TreeImages.h"
#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSet>
#include <QShowEvent>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

using Form = EmcyWordForm;

// The edit fields' object names without their page letter, by field.
constexpr std::array<const char*, Form::FieldCount> kEditNames = {
    "Eindex_addrm", "Esubindex", "Edevid", "Eb0", "Eb1", "Eposcomp", "Eposcomp"};

QString EditName(Form::Field field, std::size_t list) {
    QString name = QString(kEditNames[field]) + (list == 0 ? "A" : "B");
    // The second Emcy byte field carries a 2 after its page letter.
    if (field == Form::EmcyByte2) name += "2";
    return name;
}

QByteArray Suffixed(const char* name, std::size_t list) {
    return QByteArray(name) + (list == 0 ? "A" : "B");
}

} // namespace

EmcyWordWindow::EmcyWordWindow(EmcyWordForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), form_(form), prompter_(prompter), wordIcon_(WordNodeIcon()), bitIcon_(BitNodeIcon()) {
    setObjectName("TFWemcy");
    setWindowTitle(EmcyWordForm::kCaption);
    setModal(true);

    tabs_ = new QTabWidget(this);
    for (std::size_t list = 0; list < Form::kListCount; ++list)
        tabs_->addTab(BuildPage(list), Form::kPageCaptions[list]);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) form_.currentPage = std::size_t(index);
    });

    // Enter belongs to the fields, never to a button: no word is saved or added by accident.
    EditorButtons buttons = MakeEditorButtons(this, {"bitbtn1", "bitbtn2", "button1", "bitbtn4"});
    connect(buttons.ok, &QPushButton::clicked, this, &EmcyWordWindow::Confirm);
    connect(buttons.exportButton, &QPushButton::clicked, this, &EmcyWordWindow::ExportTable);
    connect(buttons.importButton, &QPushButton::clicked, this, &EmcyWordWindow::ImportTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    render();
}

QWidget* EmcyWordWindow::BuildPage(std::size_t list) {
    PageControls& c = pages_[list];
    const QString page = Form::kPageCaptions[list];
    auto* widget = new QWidget(tabs_);

    c.tree = new QTreeWidget(widget);
    c.tree->setObjectName(Suffixed("TWCan", list));
    c.tree->setAccessibleName("EMCY words " + page);
    c.tree->setHeaderHidden(true);
    c.tree->setColumnCount(1);
    c.tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    c.tree->setSelectionMode(QAbstractItemView::SingleSelection);
    c.tree->setIconSize(QSize(16, 16));
    c.tree->setFixedSize(180, 330);
    // Only a node the user selected counts: the one a tree makes current as it takes the focus is not.
    connect(c.tree, &QTreeWidget::itemSelectionChanged, this, [this, list] {
        const QList<QTreeWidgetItem*> selected = pages_[list].tree->selectedItems();
        SelectionChanged(list, selected.isEmpty() ? nullptr : selected.front());
    });

    for (std::size_t f = 0; f < Form::FieldCount; ++f) {
        auto* edit = new QLineEdit(widget);
        edit->setObjectName(EditName(Form::Field(f), list));
        edit->setAccessibleName(QString(Form::kFieldCaptions[list][f]) + " " + page);
        edit->setMinimumWidth(140);
        // Any change counts, typed or not (a screen reader sets text without keys), except rendering's own.
        connect(edit, &QLineEdit::textChanged, this, [this, list, f](const QString& text) {
            if (!rendering_) form_.page(list).fields[f] = ToStdString(text);
        });
        c.edits[f] = edit;
    }

    c.wordGroup = new QGroupBox(widget);
    c.wordGroup->setObjectName(Suffixed("GBword_emcy_bitmap", list));
    auto* wordFields = new QFormLayout(c.wordGroup);
    for (Form::Field f : {Form::Index, Form::Subindex, Form::Devid})
        wordFields->addRow(Form::kFieldCaptions[list][f], c.edits[f]);

    c.bitGroup = new QGroupBox(c.wordGroup);
    c.bitGroup->setObjectName(Suffixed("Gbebm", list));
    auto* bitFields = new QFormLayout(c.bitGroup);
    for (Form::Field f : {Form::MaskByte1, Form::MaskByte2, Form::EmcyByte1, Form::EmcyByte2})
        bitFields->addRow(Form::kFieldCaptions[list][f], c.edits[f]);
    wordFields->addRow(c.bitGroup);

    auto* remove = NamedButton("Delete", Suffixed("delete", list).constData(), widget);
    auto* add = NamedButton("New", Suffixed("new", list).constData(), widget);
    auto* modify = NamedButton("Modify", Suffixed("modify", list).constData(), widget);
    connect(remove, &QPushButton::clicked, this, [this, list] { DeleteWord(list); });
    connect(add, &QPushButton::clicked, this, [this, list] { NewWord(list); });
    connect(modify, &QPushButton::clicked, this, [this, list] { ModifyNode(list); });

    auto* commands = new QHBoxLayout;
    commands->addWidget(remove);
    commands->addStretch();
    commands->addWidget(add);
    commands->addWidget(modify);

    auto* right = new QVBoxLayout;
    right->addWidget(c.wordGroup);
    right->addStretch();
    right->addLayout(commands);

    auto* layout = new QHBoxLayout(widget);
    layout->addWidget(c.tree);
    layout->addLayout(right);
    return widget;
}

std::optional<std::size_t> EmcyWordWindow::NodeIndex(QTreeWidgetItem* item) {
    if (!item) return std::nullopt;
    if (QTreeWidgetItem* word = item->parent())
        return std::size_t(word->treeWidget()->indexOfTopLevelItem(word)) * Form::kNodesPerWord +
               std::size_t(word->indexOfChild(item)) + 1;
    return std::size_t(item->treeWidget()->indexOfTopLevelItem(item)) * Form::kNodesPerWord;
}

void EmcyWordWindow::render() {
    for (std::size_t list = 0; list < Form::kListCount; ++list)
        renderPage(list);
}

void EmcyWordWindow::renderTree(std::size_t list) {
    PageControls& c = pages_[list];
    const Form::Page& page = form_.page(list);
    if (c.shownLabels != page.labels) {
        // Labels are unique within a tree, so they carry the open words over a rebuild.
        QSet<QString> expanded;
        for (int i = 0; i < c.tree->topLevelItemCount(); ++i)
            if (c.tree->topLevelItem(i)->isExpanded()) expanded.insert(c.tree->topLevelItem(i)->text(0));
        c.tree->clear();
        QList<QTreeWidgetItem*> words;
        for (std::size_t w = 0; w < page.labels.size(); ++w) {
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
        for (QTreeWidgetItem* word : words)
            word->setExpanded(expanded.contains(word->text(0)));
        c.shownLabels = page.labels;
    }
    QTreeWidgetItem* selected = nullptr;
    if (page.selectedNode) {
        const std::size_t word = *page.selectedNode / Form::kNodesPerWord;
        const std::size_t k = *page.selectedNode % Form::kNodesPerWord;
        if (QTreeWidgetItem* item = c.tree->topLevelItem(int(word)))
            selected = k == 0 ? item : item->child(int(k) - 1);
    }
    if (c.tree->currentItem() != selected) c.tree->setCurrentItem(selected);
    if (!selected) c.tree->clearSelection();
}

void EmcyWordWindow::renderPage(std::size_t list) {
    rendering_ = true;
    PageControls& c = pages_[list];
    renderTree(list);
    const Form::Page& page = form_.page(list);
    for (std::size_t f = 0; f < Form::FieldCount; ++f) {
        const QString text = ToQString(page.fields[f]);
        if (c.edits[f]->text() != text) c.edits[f]->setText(text);
    }
    c.wordGroup->setTitle(ToQString(form_.wordGroupCaption));
    c.bitGroup->setTitle(ToQString(form_.bitGroupCaption));
    rendering_ = false;
}

void EmcyWordWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        form_.Load();
        render();
        tabs_->setCurrentIndex(int(form_.currentPage));
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void EmcyWordWindow::SelectionChanged(std::size_t list, QTreeWidgetItem* item) {
    if (rendering_) return;
    form_.SelectNode(list, NodeIndex(item));
    // The group captions of both pages follow the selection.
    render();
}

void EmcyWordWindow::NewWord(std::size_t list) {
    form_.New(list);
    renderPage(list);
}

void EmcyWordWindow::ModifyNode(std::size_t list) {
    form_.Modify(list);
    renderPage(list);
}

void EmcyWordWindow::DeleteWord(std::size_t list) {
    form_.Delete(list);
    renderPage(list);
}

void EmcyWordWindow::Confirm() {
    if (form_.Ok()) accept();
}

void EmcyWordWindow::ExportTable() {
    RunReported(prompter_, [this] { form_.Export(); });
}

void EmcyWordWindow::ImportTable() {
    if (form_.Import()) render();
}

} // namespace zantor::gui
