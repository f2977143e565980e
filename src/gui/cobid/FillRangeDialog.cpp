/*
 * Asks for a range of original COB-IDs, an optional first replacement and a description, and
 * passes them to the form as text to fill one table from a given row. The form does all the
 * checking: a refused fill shows the form's message through the prompter and leaves the dialog
 * open for another try.
 */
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

FillRangeDialog::FillRangeDialog(CobIdForm& form, Prompter& prompter, QWidget* parent)
    : QDialog(parent), form_(form), prompter_(prompter) {
    setObjectName("FillRange");
    setWindowTitle("Fill range");
    from_ = NamedLineEdit("FillFrom", "First original CobID", this);
    to_ = NamedLineEdit("FillTo", "Last original CobID", this);
    replacement_ = NamedLineEdit("FillReplacement", "First modified CobID", this);
    // An empty replacement only shows the placeholder; the form receives it as an empty string.
    replacement_->setPlaceholderText("unchanged");
    description_ = NamedLineEdit("FillDescription", "Description", this);

    auto* fields = new QFormLayout;
    fields->addRow("Original CobID from", from_);
    fields->addRow("to", to_);
    fields->addRow("Modify CobID from", replacement_);
    fields->addRow("Description", description_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(OkCancelRow(this, "FillOk", "FillCancel", [this] { Confirm(); }));
}

bool FillRangeDialog::Fill(std::size_t table, std::size_t row) {
    // The table and row are kept for Confirm, which the OK button runs later, inside exec.
    table_ = table;
    row_ = row;
    from_->setFocus();
    return exec() == QDialog::Accepted;
}

void FillRangeDialog::Confirm() {
    const CobIdForm::FillSpec fill{ToStdString(from_->text()), ToStdString(to_->text()),
                                   ToStdString(replacement_->text()), ToStdString(description_->text())};
    // A returned message means the form refused and filled nothing; the dialog stays open, so exec
    // has not yet returned.
    if (std::optional<std::string> refused = form_.FillRange(table_, row_, fill)) {
        prompter_.Error(*refused);
        return;
    }
    accept();
}

} // namespace zantor::gui
