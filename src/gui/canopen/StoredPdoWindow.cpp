/*
 * Builds the stored-PDO correlation editor, one page per side. Each page lists the PDOs, the SDO
 * entries stored for the selected PDO and that entry's index and subindex fields. Two byte radio
 * groups say which PDO byte goes into the high and the low SDO byte. The edits are bound to the
 * form's page fields, the radio groups write msb and lsb through idToggled, and list selections
 * reach SelectPdo and SelectEntry through runOnPage. renderPage writes the form's state back into
 * every control, and shown gives the focus to the PDO list of the form's current page.
 */
#include "canopen/StoredPdoWindow.h"

#include "canopen/Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

// The entry list and edits are shaded, as they belong to the SDO side of the correlation.
constexpr const char* kShaded = "background-color: #E8F0FA;";

// The texts of one page; page "Can1" names the other port in each.
struct PageTexts {
    // Caption and accessible name of the PDO list.
    const char* pdoLabel;
    // Caption of the SDO entry list, and the start of its accessible name.
    const char* sdoLabel;
    // Caption and accessible name of the index edit.
    const char* indexLabel;
    // Caption and accessible name of the subindex edit.
    const char* subindexLabel;
};

// Indexed by side. Side 0 names CAN0 for the PDO and CAN1 for the SDO, and side 1 the reverse.
constexpr std::array<PageTexts, StoredPdoForm::kSideCount> kTexts = {{
    {"Index PDO in CAN0", "SDO CANB", "Index SDO CAN1", "Subindex SDO CAN1"},
    {"Index PDO in CAN1", "SDO CANA", "Index SDO CAN0", "Subindex SDO CAN0"},
}};

// A radio group "Selected PDO Byte" with the items "none" and "B1" to "B8", ids 0 to 8.
QButtonGroup* ByteGroup(const QString& name, const QString& accessibleName, QGroupBox*& box,
                        QWidget* parent) {
    // The box goes back through the reference parameter so the caller can place it, while the
    // group is the return value.
    box = new QGroupBox("Selected PDO Byte", parent);
    box->setObjectName(name);
    box->setAccessibleName(accessibleName);
    auto* group = new QButtonGroup(box);
    auto* layout = new QHBoxLayout(box);
    for (int item = 0; item < int(StoredPdoForm::kByteItems.size()); ++item) {
        auto* radio = new QRadioButton(StoredPdoForm::kByteItems[item], box);
        radio->setObjectName(name + "_" + QString::number(item));
        radio->setAccessibleName(accessibleName + ": " + StoredPdoForm::kByteItems[item]);
        // Each id equals the item's position, which is the value stored in page.msb or page.lsb
        // and looked up by renderPage.
        group->addButton(radio, item);
        layout->addWidget(radio);
    }
    // Item 0 starts checked. This happens before BuildPage connects idToggled, so the initial
    // check never reaches the form.
    group->button(0)->setChecked(true);
    return group;
}

// "Translate in" over the SDO byte the group feeds.
QWidget* TranslateIn(const char* byte, QWidget* parent) {
    auto* widget = new QWidget(parent);
    auto* layout = new QVBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    // The stretches above and below keep the two labels vertically centred beside their radio
    // group.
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
    : EditorWindow(form, prompter,
                   {.objectName = "TFInfopdo", .caption = StoredPdoForm::kCaption, .size = {760, 480}},
                   parent),
      form_(form) {
    tabs()->setObjectName("PageControl1");
    for (std::size_t side = 0; side < StoredPdoForm::kSideCount; ++side)
        addPage(BuildPage(side), StoredPdoForm::kPageCaptions[side]);
    showForm();
}

QWidget* StoredPdoWindow::BuildPage(std::size_t side) {
    const PageTexts& texts = kTexts[side];
    PageControls& c = pages_[side];
    auto* page = new QWidget(tabs());
    page->setObjectName(PageName("Page", side));

    auto* correlated = new QGroupBox("Correlated", page);
    auto* correlatedLayout = new QVBoxLayout(correlated);
    auto* pdoLabel = new QLabel(texts.pdoLabel, correlated);
    c.pdos = new QListWidget(correlated);
    c.pdos->setObjectName(PageName("LPdoCan", side));
    c.pdos->setAccessibleName(texts.pdoLabel);
    c.pdos->setMinimumWidth(140);
    pdoLabel->setBuddy(c.pdos);
    correlatedLayout->addWidget(pdoLabel);
    correlatedLayout->addWidget(c.pdos, 1);

    auto* sdoLabel = new QLabel(texts.sdoLabel, page);
    c.sdos = new QListWidget(page);
    c.sdos->setObjectName(PageName("LSdoCan", side));
    c.sdos->setAccessibleName(QString(texts.sdoLabel) + ": entries stored for the selected PDO");
    c.sdos->setStyleSheet(kShaded);
    c.sdos->setMinimumWidth(110);
    sdoLabel->setBuddy(c.sdos);

    // The helper creates a caption and a shaded edit and stores the edit in target. It binds the
    // edit through a pointer to member, so each edit writes its own string of form_.page(side),
    // and it returns the caption for the layout.
    auto edit = [&](const char* name, const char* label, QLineEdit*& target,
                    std::string StoredPdoForm::Page::*field) {
        auto* caption = new QLabel(label, page);
        target = new QLineEdit(page);
        target->setObjectName(PageName(name, side));
        target->setAccessibleName(label);
        target->setStyleSheet(kShaded);
        caption->setBuddy(target);
        bindText(target, [this, side, field]() -> std::string& { return form_.page(side).*field; });
        return caption;
    };
    QLabel* indexLabel = edit("Eindex", texts.indexLabel, c.index, &StoredPdoForm::Page::index);
    QLabel* subindexLabel =
        edit("Esubindex", texts.subindexLabel, c.subindex, &StoredPdoForm::Page::subindex);

    QGroupBox* msbBox = nullptr;
    QGroupBox* lsbBox = nullptr;
    c.msb = ByteGroup(PageName("PoscompMsb", side), "PDO byte translated in the high SDO byte", msbBox, page);
    c.lsb = ByteGroup(PageName("PoscompLsb", side), "PDO byte translated in the low SDO byte", lsbBox, page);
    // Both groups are connected alike. Only the checked half of a toggle is stored, and changes
    // made while rendering are ignored.
    for (auto [group, field] :
         {std::pair{c.msb, &StoredPdoForm::Page::msb}, {c.lsb, &StoredPdoForm::Page::lsb}}) {
        connect(group, &QButtonGroup::idToggled, this, [this, side, field](int id, bool checked) {
            if (checked && !rendering()) form_.page(side).*field = id;
        });
    }

    // The returned buttons are placed in the button column and appended to the tab order below.
    const std::vector<QPushButton*> buttons =
        commandButtons(side,
                       {{"Delete SDO", PageName("Delete", side), [this, side] { form_.DeleteEntry(side); }},
                        {"New SDO", PageName("New", side), [this, side] { form_.NewEntry(side); }},
                        {"Modify SDO", PageName("Modify", side), [this, side] { form_.ModifyEntry(side); }},
                        {"Copy SDO", PageName("Copy", side), [this, side] { form_.CopyEntry(side); }},
                        {"Paste SDO", PageName("Paste", side), [this, side] { form_.PasteEntry(side); }}},
                       page);
    // Enter in the index or subindex edit is tied to the page's "New" command.
    enterRuns({c.index, c.subindex}, page, PageName("New", side));
    auto* buttonColumn = new QVBoxLayout;
    for (QPushButton* button : buttons)
        buttonColumn->addWidget(button);
    buttonColumn->addStretch();

    // An empty selection leaves the page as it is; a click on the row selected already brings it back.
    followSelection(c.pdos, [this, side](int row) {
        if (row >= 0) runOnPage(side, [this, side, row] { form_.SelectPdo(side, row); });
    });
    followSelection(c.sdos, [this, side](int row) {
        if (row >= 0) runOnPage(side, [this, side, row] { form_.SelectEntry(side, row); });
    });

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

    // Row 0 holds the lists, the edits and the buttons. Rows 1 and 2 hold the radio boxes across
    // three columns, with their "Translate in" labels in column 3.
    auto* grid = new QGridLayout(page);
    grid->addWidget(correlated, 0, 0);
    grid->addLayout(entries, 0, 1);
    grid->addLayout(edits, 0, 2);
    grid->addLayout(buttonColumn, 0, 3);
    grid->addWidget(msbBox, 1, 0, 1, 3);
    grid->addWidget(TranslateIn("High SDO Byte", page), 1, 3);
    grid->addWidget(lsbBox, 2, 0, 1, 3);
    grid->addWidget(TranslateIn("Low SDO Byte", page), 2, 3);
    // Row 0 takes the spare height, and column 0 takes twice the spare width of columns 1 and 2.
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
    // Chaining each pair gives the tab order of the vector: lists, edits, high byte radios, low
    // byte radios, then the buttons.
    for (std::size_t i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);
    return page;
}

void StoredPdoWindow::renderPage(std::size_t side) {
    PageControls& c = pages_[side];
    const StoredPdoForm::Page& page = form_.page(side);
    // The PDO labels come from the form, and the entry labels from the page.
    ShowItems(c.pdos, form_.PdoLabels(side));
    ShowSelectedRow(c.pdos, page.pdo);
    ShowItems(c.sdos, page.sdoLabels);
    ShowSelectedRow(c.sdos, page.entry);
    ShowText(c.index, page.index);
    ShowText(c.subindex, page.subindex);
    // page.msb and page.lsb are radio ids, 0 to 8 as set up in ByteGroup.
    c.msb->button(page.msb)->setChecked(true);
    c.lsb->button(page.lsb)->setChecked(true);
}

void StoredPdoWindow::shown() {
    // The focus goes to the PDO list of the form's current page, not simply to the first page.
    pages_[form_.currentPage].pdos->setFocus();
}

} // namespace zantor::gui
