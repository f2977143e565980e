#include "cobid/FillRangeDialog.h"

#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zantor::gui {

namespace {

QLineEdit* Field(const char* name, const char* accessible, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessible);
    return edit;
}

} // namespace

FillRangeDialog::FillRangeDialog(CobIdForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), form_(form), prompter_(prompter) {
    setObjectName("FillRange");
    setWindowTitle("Fill range");
    from_ = Field("FillFrom", "First original CobID", this);
    to_ = Field("FillTo", "Last original CobID", this);
    replacement_ = Field("FillReplacement", "First modified CobID", this);
    replacement_->setPlaceholderText("unchanged");
    description_ = Field("FillDescription", "Description", this);

    auto* fields = new QFormLayout;
    fields->addRow("Original CobID from", from_);
    fields->addRow("to", to_);
    fields->addRow("Modify CobID from", replacement_);
    fields->addRow("Description", description_);

    auto* ok = NamedButton("OK", "FillOk", this, QStyle::SP_DialogOkButton);
    ok->setDefault(true);
    auto* cancel = NamedButton("Cancel", "FillCancel", this, QStyle::SP_DialogCancelButton);
    connect(ok, &QPushButton::clicked, this, &FillRangeDialog::Confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

bool FillRangeDialog::Fill(std::size_t table, std::size_t row) {
    table_ = table;
    row_ = row;
    from_->setFocus();
    return exec() == QDialog::Accepted;
}

void FillRangeDialog::Confirm() {
    const CobIdForm::FillSpec fill{ToStdString(from_->text()), ToStdString(to_->text()),
                                   ToStdString(replacement_->text()), ToStdString(description_->text())};
    if (std::optional<std::string> refused = form_.FillRange(table_, row_, fill)) {
        prompter_.Error(*refused);
        return;
    }
    accept();
}

} // namespace zantor::gui
