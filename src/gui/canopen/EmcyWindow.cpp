#include "canopen/EmcyWindow.h"

#include "canopen/EditorButtons.h"

#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

// The option controls by bypass value: "Error Reg" (3) is r9, the others follow their place.
constexpr std::array<const char*, EmcyForm::kOptionCount> kOptionNames = {"r1", "r2", "r3", "r9", "r4",
                                                                          "r5", "r6", "r7", "r8"};

QString Suffixed(const char* name, std::size_t list) {
    return QString(name) + (list == 0 ? "A" : "B");
}

} // namespace

EmcyWindow::EmcyWindow(EmcyForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), form_(form), prompter_(prompter) {
    setObjectName("TFemcy");
    setWindowTitle(EmcyForm::kCaption);
    setModal(true);

    tabs_ = new QTabWidget(this);
    for (std::size_t list = 0; list < EmcyForm::kListCount; ++list)
        tabs_->addTab(BuildPage(list), EmcyForm::kPageCaptions[list]);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0) form_.currentPage = std::size_t(index);
    });

    // Enter belongs to the fields, never to a button: no entry is saved or added by accident.
    EditorButtons buttons = MakeEditorButtons(this, {"LbButton1", "bitbtn2", "button1", "bitbtn4"});
    connect(buttons.ok, &QPushButton::clicked, this, &EmcyWindow::Confirm);
    connect(buttons.exportButton, &QPushButton::clicked, this, &EmcyWindow::ExportTable);
    connect(buttons.importButton, &QPushButton::clicked, this, &EmcyWindow::ImportTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_);
    layout->addLayout(buttons.layout);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    render();
}

QWidget* EmcyWindow::BuildPage(std::size_t list) {
    PageControls& c = pages_[list];
    const QString page = EmcyForm::kPageCaptions[list];
    auto* widget = new QWidget(tabs_);

    c.list = new QListWidget(widget);
    c.list->setObjectName(Suffixed("LBCan", list));
    c.list->setAccessibleName("EMCY identifiers " + page);
    c.list->setFixedWidth(120);
    // Only an item the user selected counts: the row a list makes current as it takes the focus is not.
    connect(c.list, &QListWidget::itemSelectionChanged, this, [this, list] {
        if (rendering_) return;
        const QList<QListWidgetItem*> selected = pages_[list].list->selectedItems();
        if (selected.isEmpty())
            form_.page(list).selected.reset();
        else
            ShowEntry(list, pages_[list].list->row(selected.front()));
    });
    // A click on the selected item shows it again, dropping what was typed over it.
    connect(c.list, &QListWidget::itemClicked, this, [this, list](QListWidgetItem* item) {
        if (item->isSelected()) ShowEntry(list, pages_[list].list->row(item));
    });

    c.enable = new QCheckBox(EmcyForm::kEnableCaptions[list], widget);
    c.enable->setObjectName(list == 0 ? "enablea" : "enableb");
    connect(c.enable, &QCheckBox::toggled, this, [this, list](bool checked) {
        if (!rendering_) form_.page(list).enableChecked = checked;
    });

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    int row = 0;
    for (TClEmcy::Text t : EmcyForm::kScreenOrder) {
        auto* edit = new QLineEdit(widget);
        edit->setObjectName(QString("E") + EmcyForm::kAttributes[t] + (list == 0 ? "A" : "B"));
        edit->setAccessibleName(QString(EmcyForm::kFieldCaptions[t]) + " " + page);
        edit->setMinimumWidth(110);
        auto* caption = new QLabel(EmcyForm::kFieldCaptions[t], widget);
        caption->setBuddy(edit);
        auto* range = new QLabel(EmcyForm::kFieldRanges[t], widget);
        fields->addWidget(caption, row, 0);
        fields->addWidget(edit, row, 1);
        fields->addWidget(range, row, 2);
        // Any change counts, typed or not (a screen reader sets text without keys), except rendering's own.
        connect(edit, &QLineEdit::textChanged, this, [this, list, t](const QString& text) {
            if (!rendering_) form_.page(list).fields[t] = ToStdString(text);
        });
        c.edits[t] = edit;
        ++row;
        // A little room after the identifier and after each enable mask sets the pairs apart.
        if (t == TClEmcy::id_dev || t >= TClEmcy::enmask_eq_ec) fields->setRowMinimumHeight(row++, 6);
    }

    auto* group = new QGroupBox(EmcyForm::kBypassGroupCaption, widget);
    group->setObjectName(Suffixed("Gbbypass_set", list));
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->setSpacing(2);
    for (const char* text : EmcyForm::kBypassTexts[list]) {
        auto* label = new QLabel(text, group);
        QFont bold = label->font();
        bold.setBold(true);
        label->setFont(bold);
        groupLayout->addWidget(label);
    }
    groupLayout->addSpacing(6);
    c.options = new QButtonGroup(this);
    for (std::size_t value = 0; value < EmcyForm::kOptionCount; ++value) {
        const char* text =
            value == 0 && list == 1 ? EmcyForm::kNoTranslateCan1 : EmcyForm::kOptionCaptions[value];
        auto* radio = new QRadioButton(text, group);
        radio->setObjectName(QString(kOptionNames[value]) + (list == 0 ? "a" : "b"));
        c.options->addButton(radio, int(value));
        groupLayout->addWidget(radio);
    }
    groupLayout->addStretch();
    connect(c.options, &QButtonGroup::idToggled, this, [this, list](int id, bool checked) {
        if (!rendering_ && checked) form_.page(list).option = id;
    });

    auto* remove = NamedButton("Delete EMCY", Suffixed("Delete", list).toLatin1().constData(), widget);
    auto* add = NamedButton("New EMCY", Suffixed("New", list).toLatin1().constData(), widget);
    auto* modify = NamedButton(list == 0 ? "Modify ENCY" : "Modify EMCY",
                               Suffixed("Modify", list).toLatin1().constData(), widget);
    connect(remove, &QPushButton::clicked, this, [this, list] { DeleteEntry(list); });
    connect(add, &QPushButton::clicked, this, [this, list] { NewEntry(list); });
    connect(modify, &QPushButton::clicked, this, [this, list] { ModifyEntry(list); });

    auto* entry = new QVBoxLayout;
    entry->addWidget(c.enable);
    entry->addSpacing(6);
    entry->addLayout(fields);
    entry->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(c.list);
    top->addLayout(entry);
    top->addWidget(group);

    auto* commands = new QHBoxLayout;
    commands->addWidget(remove);
    commands->addStretch();
    commands->addWidget(add);
    commands->addWidget(modify);

    auto* layout = new QVBoxLayout(widget);
    layout->addLayout(top, 1);
    layout->addLayout(commands);
    return widget;
}

void EmcyWindow::render() {
    for (std::size_t list = 0; list < EmcyForm::kListCount; ++list)
        renderPage(list);
}

void EmcyWindow::renderPage(std::size_t list) {
    rendering_ = true;
    const EmcyForm::Page& page = form_.page(list);
    PageControls& c = pages_[list];

    QStringList items;
    for (const TClEmcy& entry : page.entries)
        items << ToQString(entry.texts[TClEmcy::id_dev]);
    bool same = c.list->count() == items.size();
    for (int i = 0; same && i < items.size(); ++i)
        same = c.list->item(i)->text() == items[i];
    if (!same) {
        c.list->clear();
        c.list->addItems(items);
    }
    if (page.selected) {
        c.list->setCurrentRow(int(*page.selected));
    } else {
        c.list->setCurrentRow(-1);
        c.list->clearSelection();
    }

    for (std::size_t t = 0; t < c.edits.size(); ++t) {
        const QString text = ToQString(page.fields[t]);
        if (c.edits[t]->text() != text) c.edits[t]->setText(text);
    }
    c.enable->setChecked(page.enableChecked);
    if (QAbstractButton* option = c.options->button(page.option)) option->setChecked(true);
    rendering_ = false;
}

void EmcyWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        form_.Load();
        render();
        tabs_->setCurrentIndex(int(form_.currentPage));
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void EmcyWindow::ShowEntry(std::size_t list, int row) {
    if (row < 0) return;
    form_.Select(list, std::size_t(row));
    renderPage(list);
}

void EmcyWindow::NewEntry(std::size_t list) {
    form_.New(list);
    renderPage(list);
}

void EmcyWindow::ModifyEntry(std::size_t list) {
    form_.Modify(list);
    renderPage(list);
}

void EmcyWindow::DeleteEntry(std::size_t list) {
    form_.Delete(list);
    renderPage(list);
}

void EmcyWindow::Confirm() {
    if (form_.Ok()) accept();
}

void EmcyWindow::ExportTable() {
    RunReported(prompter_, [this] { form_.Export(); });
}

void EmcyWindow::ImportTable() {
    if (form_.Import()) render();
}

} // namespace zantor::gui
