#include "canopen/StoredPdoWindow.h"

#include "canopen/EditorButtons.h"

#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

// The entry list and edits are shaded, as they belong to the SDO side of the correlation.
constexpr const char* kShaded = "background-color: #E8F0FA;";

// The texts of one page; page "Can1" names the other port in each.
struct PageTexts {
    const char* pdoLabel;
    const char* sdoLabel;
    const char* indexLabel;
    const char* subindexLabel;
    char suffix;
};

constexpr std::array<PageTexts, StoredPdoForm::kSideCount> kTexts = {{
    {"Index PDO in CAN0", "SDO CANB", "Index SDO CAN1", "Subindex SDO CAN1", 'A'},
    {"Index PDO in CAN1", "SDO CANA", "Index SDO CAN0", "Subindex SDO CAN0", 'B'},
}};

QString Named(const char* base, char suffix) {
    return QString(base) + QChar(suffix);
}

// Rebuilds the items only when they changed, so the list keeps its scroll position otherwise.
void SetItems(QListWidget* list, const std::vector<std::string>& texts) {
    bool same = list->count() == int(texts.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == ToQString(texts[i]);
    if (same) return;
    list->clear();
    for (const std::string& text : texts)
        list->addItem(ToQString(text));
}

void SetCurrentRow(QListWidget* list, int row) {
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void SetText(QLineEdit* edit, const std::string& text) {
    if (edit->text() != ToQString(text)) edit->setText(ToQString(text));
}

// A radio group "Selected PDO Byte" with the items "none" and "B1" to "B8", ids 0 to 8.
QButtonGroup* ByteGroup(const QString& name, const QString& accessibleName, QGroupBox*& box,
                        QWidget* parent) {
    box = new QGroupBox("Selected PDO Byte", parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (int item = 0; item < int(StoredPdoForm::kByteItems.size()); ++item) {
        auto* radio = new QRadioButton(StoredPdoForm::kByteItems[item], box);
        radio->setObjectName(name + "_" + QString::number(item));
        radio->setAccessibleName(accessibleName + ": " + StoredPdoForm::kByteItems[item]);
        group->addButton(radio, item);
        layout->addWidget(radio);
    }
    group->button(0)->setChecked(true);
    return group;
}

// "Translate in" over the SDO byte the group feeds.
QWidget* TranslateIn(const char* byte, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addStretch();
    layout->addWidget(new QLabel("Translate in", widget));
    auto* label = new QLabel(byte, widget);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    layout->addWidget(label);
    layout->addStretch();
    return widget;
}

} // namespace

StoredPdoWindow::StoredPdoWindow(StoredPdoForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), form_(form), prompter_(prompter) {
    setObjectName("TFInfopdo");
    setWindowTitle(StoredPdoForm::kCaption);
    setSizeGripEnabled(true);

    tabs_ = new QTabWidget(this);
    tabs_->setObjectName("PageControl1");
    for (std::size_t side = 0; side < StoredPdoForm::kSideCount; ++side)
        tabs_->addTab(BuildPage(side), StoredPdoForm::kPageCaptions[side]);
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
        if (index >= 0 && !rendering_) form_.currentPage = std::size_t(index);
    });

    EditorButtons buttons = MakeEditorButtons(this);
    // Enter confirms from anywhere in the window, Escape cancels.
    buttons.ok->setDefault(true);
    connect(buttons.ok, &QPushButton::clicked, this, &StoredPdoWindow::Confirm);
    connect(buttons.exportButton, &QPushButton::clicked, this, &StoredPdoWindow::ExportTable);
    connect(buttons.importButton, &QPushButton::clicked, this, &StoredPdoWindow::ImportTable);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(tabs_, 1);
    layout->addLayout(buttons.layout);
    resize(760, 480);
    Render();
}

QWidget* StoredPdoWindow::BuildPage(std::size_t side) {
    const PageTexts& texts = kTexts[side];
    const char s = texts.suffix;
    PageControls& c = pages_[side];
    auto* page = new QWidget(tabs_);
    page->setObjectName(QString("Page") + s);

    auto* correlated = new QGroupBox("Correlated", page);
    auto* correlatedLayout = new QVBoxLayout(correlated);
    auto* pdoLabel = new QLabel(texts.pdoLabel, correlated);
    c.pdos = new QListWidget(correlated);
    c.pdos->setObjectName(Named("LPdoCan", s));
    c.pdos->setAccessibleName(texts.pdoLabel);
    c.pdos->setMinimumWidth(140);
    pdoLabel->setBuddy(c.pdos);
    correlatedLayout->addWidget(pdoLabel);
    correlatedLayout->addWidget(c.pdos, 1);

    auto* sdoLabel = new QLabel(texts.sdoLabel, page);
    c.sdos = new QListWidget(page);
    c.sdos->setObjectName(Named("LSdoCan", s));
    c.sdos->setAccessibleName(QString(texts.sdoLabel) + ": entries stored for the selected PDO");
    c.sdos->setStyleSheet(kShaded);
    c.sdos->setMinimumWidth(110);
    sdoLabel->setBuddy(c.sdos);

    auto edit = [&](const char* name, const char* label, QLineEdit*& target,
                    std::string StoredPdoForm::Page::*field) {
        auto* caption = new QLabel(label, page);
        target = new QLineEdit(page);
        target->setObjectName(Named(name, s));
        target->setAccessibleName(label);
        target->setStyleSheet(kShaded);
        caption->setBuddy(target);
        // Any change counts, typed or not (a screen reader sets text without keys), except rendering's own.
        connect(target, &QLineEdit::textChanged, this, [this, side, field](const QString& text) {
            if (!rendering_) form_.page(side).*field = ToStdString(text);
        });
        return caption;
    };
    QLabel* indexLabel = edit("Eindex", texts.indexLabel, c.index, &StoredPdoForm::Page::index);
    QLabel* subindexLabel =
        edit("Esubindex", texts.subindexLabel, c.subindex, &StoredPdoForm::Page::subindex);

    QGroupBox* msbBox = nullptr;
    QGroupBox* lsbBox = nullptr;
    c.msb = ByteGroup(Named("PoscompMsb", s), "PDO byte translated in the high SDO byte", msbBox, page);
    c.lsb = ByteGroup(Named("PoscompLsb", s), "PDO byte translated in the low SDO byte", lsbBox, page);
    for (auto [group, field] :
         {std::pair{c.msb, &StoredPdoForm::Page::msb}, {c.lsb, &StoredPdoForm::Page::lsb}}) {
        connect(group, &QButtonGroup::idToggled, this, [this, side, field](int id, bool checked) {
            if (checked && !rendering_) form_.page(side).*field = id;
        });
    }

    struct Command {
        const char* text;
        const char* name;
        std::function<void()> run;
    };
    const Command commands[] = {
        {"Delete SDO", "Delete", [this, side] { form_.DeleteEntry(side); }},
        {"New SDO", "New", [this, side] { form_.NewEntry(side); }},
        {"Modify SDO", "Modify", [this, side] { form_.ModifyEntry(side); }},
        {"Copy SDO", "Copy", [this, side] { form_.CopyEntry(side); }},
        {"Paste SDO", "Paste", [this, side] { form_.PasteEntry(side); }},
    };
    auto* buttonColumn = new QVBoxLayout;
    std::vector<QPushButton*> buttons;
    for (const Command& command : commands) {
        QPushButton* button = NamedButton(command.text, Named(command.name, s).toLatin1().constData(), page);
        connect(button, &QPushButton::clicked, this,
                [this, side, run = command.run] { RunOnPage(side, run); });
        buttonColumn->addWidget(button);
        buttons.push_back(button);
    }
    buttonColumn->addStretch();

    ConnectList(side, c.pdos, &PageControls::pdoRowBeforePress, &StoredPdoForm::SelectPdo);
    ConnectList(side, c.sdos, &PageControls::sdoRowBeforePress, &StoredPdoForm::SelectEntry);

    auto* edits = new QVBoxLayout;
    edits->addWidget(indexLabel);
    edits->addWidget(c.index);
    edits->addSpacing(8);
    edits->addWidget(subindexLabel);
    edits->addWidget(c.subindex);
    edits->addStretch();

    auto* entries = new QVBoxLayout;
    entries->addWidget(sdoLabel);
    entries->addWidget(c.sdos, 1);

    auto* grid = new QGridLayout(page);
    grid->addWidget(correlated, 0, 0);
    grid->addLayout(entries, 0, 1);
    grid->addLayout(edits, 0, 2);
    grid->addLayout(buttonColumn, 0, 3);
    grid->addWidget(msbBox, 1, 0, 1, 3);
    grid->addWidget(TranslateIn("High SDO Byte", page), 1, 3);
    grid->addWidget(lsbBox, 2, 0, 1, 3);
    grid->addWidget(TranslateIn("Low SDO Byte", page), 2, 3);
    grid->setRowStretch(0, 1);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    // Reading order: the lists, the entry's fields, then the commands.
    std::vector<QWidget*> order = {c.pdos, c.sdos, c.index, c.subindex};
    for (QAbstractButton* radio : c.msb->buttons())
        order.push_back(radio);
    for (QAbstractButton* radio : c.lsb->buttons())
        order.push_back(radio);
    order.insert(order.end(), buttons.begin(), buttons.end());
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return page;
}

void StoredPdoWindow::ConnectList(std::size_t side, QListWidget* list, int PageControls::*rowBeforePress,
                                  void (StoredPdoForm::*select)(std::size_t, int)) {
    list->viewport()->installEventFilter(this);
    // A row selected by mouse or keys is a click on it. The row a list makes current when it takes the
    // focus is not selected, so the page shows no PDO until the user picks one.
    connect(list, &QListWidget::itemSelectionChanged, this, [this, side, list, select] {
        const int row = SelectedRow(list);
        if (rendering_ || row < 0) return;
        RunOnPage(side, [this, side, select, row] { (form_.*select)(side, row); });
    });
    // A click on the row that was selected already selects it again: that refreshes the entry labels.
    connect(list, &QListWidget::itemClicked, this,
            [this, side, list, rowBeforePress, select](QListWidgetItem* item) {
                const int row = list->row(item);
                if (row == pages_[side].*rowBeforePress)
                    RunOnPage(side, [this, side, select, row] { (form_.*select)(side, row); });
            });
}

bool StoredPdoWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonPress) {
        for (PageControls& c : pages_) {
            if (watched == c.pdos->viewport()) c.pdoRowBeforePress = SelectedRow(c.pdos);
            if (watched == c.sdos->viewport()) c.sdoRowBeforePress = SelectedRow(c.sdos);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void StoredPdoWindow::RunOnPage(std::size_t side, const std::function<void()>& command) {
    RunReported(prompter_, command);
    RenderPage(side);
}

void StoredPdoWindow::RenderPage(std::size_t side) {
    const bool wasRendering = rendering_;
    rendering_ = true;
    PageControls& c = pages_[side];
    const StoredPdoForm::Page& page = form_.page(side);
    SetItems(c.pdos, form_.PdoLabels(side));
    SetCurrentRow(c.pdos, page.pdo);
    SetItems(c.sdos, page.sdoLabels);
    SetCurrentRow(c.sdos, page.entry);
    SetText(c.index, page.index);
    SetText(c.subindex, page.subindex);
    c.msb->button(page.msb)->setChecked(true);
    c.lsb->button(page.lsb)->setChecked(true);
    rendering_ = wasRendering;
}

void StoredPdoWindow::Render() {
    for (std::size_t side = 0; side < StoredPdoForm::kSideCount; ++side)
        RenderPage(side);
}

void StoredPdoWindow::showEvent(QShowEvent* event) {
    if (!event->spontaneous()) {
        form_.Load();
        Render();
        rendering_ = true;
        tabs_->setCurrentIndex(int(form_.currentPage));
        rendering_ = false;
        pages_[form_.currentPage].pdos->setFocus();
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

void StoredPdoWindow::Confirm() {
    if (form_.Ok()) accept();
}

void StoredPdoWindow::ExportTable() {
    RunReported(prompter_, [this] { form_.Export(); });
}

void StoredPdoWindow::ImportTable() {
    RunReported(prompter_, [this] { form_.Import(); });
    Render();
}

} // namespace zantor::gui
