/*
 * Builds the EMCY translation editor, with one tab per source list. Each tab has an identifier
 * list box, text fields bound to the form's page fields, an enable check box and a radio group of
 * bypass options. The controls write into form_.page(list), and the toggle handlers ignore changes
 * made while rendering() is true. renderPage copies the page state back into the controls. The
 * list box selection reaches form_.Select through runOnPage, and the Delete, New and Modify
 * buttons call the form's commands.
 */
#include "canopen/EmcyWindow.h"

#include "canopen/Controls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace zantor::gui {

namespace {

// The option controls by bypass value: "Error Reg" (3) is r9, the others follow their place.
constexpr std::array<const char*, EmcyForm::kOptionCount> kOptionNames = {"r1", "r2", "r3", "r9", "r4",
                                                                          "r5", "r6", "r7", "r8"};

} // namespace

// Each page is built and added in list order before showForm runs, so pages_[list] already holds
// its controls when the window is shown.
EmcyWindow::EmcyWindow(EmcyForm& form, Prompter& prompter, QWidget* parent)
    : EditorWindow(form, prompter,
                   {.objectName = "TFemcy",
                    .caption = EmcyForm::kCaption,
                    .buttons = {"LbButton1", "bitbtn2", "button1", "bitbtn4"},
                    .modal = true},
                   parent),
      form_(form) {
    for (std::size_t list = 0; list < EmcyForm::kListCount; ++list)
        addPage(BuildPage(list), EmcyForm::kPageCaptions[list]);
    showForm();
}

QWidget* EmcyWindow::BuildPage(std::size_t list) {
    // c refers into pages_, so every control stored here is the one renderPage reads later.
    PageControls& c = pages_[list];
    const QString page = EmcyForm::kPageCaptions[list];
    auto* widget = new QWidget(tabs());

    c.list = new QListWidget(widget);
    c.list->setObjectName(PageName("LBCan", list));
    c.list->setAccessibleName("EMCY identifiers " + page);
    c.list->setFixedWidth(120);
    // A click on the selected item shows it again, dropping what was typed over it.
    followSelection(
        c.list, [this, list](int row) { runOnPage(list, [this, list, row] { SelectEntry(list, row); }); });

    c.enable = new QCheckBox(EmcyForm::kEnableCaptions[list], widget);
    // The check box names differ by page: "enablea" on list 0 and "enableb" on the other.
    c.enable->setObjectName(list == 0 ? "enablea" : "enableb");
    connect(c.enable, &QCheckBox::toggled, this, [this, list](bool checked) {
        // The rendering() check keeps the setChecked call in renderPage from writing back into the
        // form.
        if (!rendering()) form_.page(list).enableChecked = checked;
    });

    auto* fields = new QGridLayout;
    fields->setVerticalSpacing(3);
    int row = 0;
    // The fields are laid out in kScreenOrder but stored in c.edits at their Text value t. This
    // keeps edits in attribute order, so renderPage can pair edits[t] with page.fields[t].
    for (TClEmcy::Text t : EmcyForm::kScreenOrder) {
        auto* edit = new QLineEdit(widget);
        edit->setObjectName(PageName(QString("E") + EmcyForm::kAttributes[t], list));
        edit->setAccessibleName(QString(EmcyForm::kFieldCaptions[t]) + " " + page);
        edit->setMinimumWidth(110);
        auto* caption = new QLabel(EmcyForm::kFieldCaptions[t], widget);
        caption->setBuddy(edit);
        auto* range = new QLabel(EmcyForm::kFieldRanges[t], widget);
        fields->addWidget(caption, row, 0);
        fields->addWidget(edit, row, 1);
        fields->addWidget(range, row, 2);
        // The binding looks up form_.page(list) on every call and returns a reference to field t,
        // so the edit reads and writes the form's own string.
        bindText(edit, [this, list, t]() -> std::string& { return form_.page(list).fields[t]; });
        c.edits[t] = edit;
        ++row;
        // A little room after the identifier and after each enable mask sets the pairs apart.
        if (t == TClEmcy::id_dev || t >= TClEmcy::enmask_eq_ec) fields->setRowMinimumHeight(row++, 6);
    }

    auto* group = new QGroupBox(EmcyForm::kBypassGroupCaption, widget);
    group->setObjectName(PageName("Gbbypass_set", list));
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
    // Button ids are the bypass values 0 to kOptionCount - 1. The toggle handler stores an id
    // directly as page.option, and renderPage finds the button again by that value.
    c.options = new QButtonGroup(this);
    for (std::size_t value = 0; value < EmcyForm::kOptionCount; ++value) {
        // Only the value-0 option on page 1 takes the kNoTranslateCan1 caption; every other option
        // uses kOptionCaptions.
        const char* text =
            value == 0 && list == 1 ? EmcyForm::kNoTranslateCan1 : EmcyForm::kOptionCaptions[value];
        auto* radio = new QRadioButton(text, group);
        // The object name comes from kOptionNames by value, so value 3 becomes "r9a" or "r9b".
        radio->setObjectName(QString(kOptionNames[value]) + (list == 0 ? "a" : "b"));
        c.options->addButton(radio, int(value));
        groupLayout->addWidget(radio);
    }
    groupLayout->addStretch();
    connect(c.options, &QButtonGroup::idToggled, this, [this, list](int id, bool checked) {
        // Only the checked half of a toggle is stored, so the unchecked signal from the button
        // that was chosen before does not overwrite the new value.
        if (!rendering() && checked) form_.page(list).option = id;
    });

    auto* entry = new QVBoxLayout;
    entry->addWidget(c.enable);
    entry->addSpacing(6);
    entry->addLayout(fields);
    entry->addStretch();

    auto* top = new QHBoxLayout;
    top->addWidget(c.list);
    top->addLayout(entry);
    top->addWidget(group);

    auto* layout = new QVBoxLayout(widget);
    layout->addLayout(top, 1);
    layout->addLayout(
        commandRow(list,
                   {{"Delete EMCY", PageName("Delete", list), [this, list] { form_.Delete(list); }},
                    {"New EMCY", PageName("New", list), [this, list] { form_.New(list); }},
                    {list == 0 ? "Modify ENCY" : "Modify EMCY", PageName("Modify", list),
                     [this, list] { form_.Modify(list); }}},
                   widget));
    // Enter in any of the page's edits is tied to the page's "New" command by its object name.
    enterRuns({c.edits.begin(), c.edits.end()}, widget, PageName("New", list));
    return widget;
}

void EmcyWindow::renderPage(std::size_t list) {
    const EmcyForm::Page& page = form_.page(list);
    PageControls& c = pages_[list];
    std::vector<std::string> items;
    for (const TClEmcy& entry : page.entries)
        items.push_back(entry.texts[TClEmcy::id_dev]);
    ShowItems(c.list, items);
    // An empty page.selected becomes row -1, so no row is shown selected.
    ShowSelectedRow(c.list, page.selected ? int(*page.selected) : -1);
    for (std::size_t t = 0; t < c.edits.size(); ++t)
        ShowText(c.edits[t], page.fields[t]);
    c.enable->setChecked(page.enableChecked);
    // QButtonGroup::button returns null for an id with no button, so an option outside 0 to
    // kOptionCount - 1 leaves the radios as they are.
    if (QAbstractButton* option = c.options->button(page.option)) option->setChecked(true);
}

void EmcyWindow::SelectEntry(std::size_t list, int row) {
    // A negative row means the list lost its selection, so the page's selection is cleared rather
    // than passed to Select.
    if (row >= 0)
        form_.Select(list, std::size_t(row));
    else
        form_.page(list).selected.reset();
}

} // namespace zantor::gui
