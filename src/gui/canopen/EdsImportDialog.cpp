/*
 * A modal dialog that asks for the node id, index offset and communication-area choice for an EDS
 * import. Ask returns the choice only after OK, and OK accepts only once SdoForm::EdsChoiceProblem
 * finds nothing wrong with the typed values; otherwise the problem is shown and the dialog stays
 * open.
 */
#include "canopen/EdsImportDialog.h"

#include "platform/Ports.h"
#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zantor::gui {

EdsImportDialog::EdsImportDialog(Prompter& prompter, QWidget* parent) : QDialog(parent), prompter_(prompter) {
    setObjectName("EdsImport");
    setWindowTitle("Import EDS");
    node_ = NamedLineEdit("EdsNode", "Node id", this);
    node_->setPlaceholderText("the DCF's own");
    offset_ = NamedLineEdit("EdsIndexOffset", "Index offset", this);
    // The offset starts at "0", while the node id starts empty and shows a placeholder instead.
    offset_->setText("0");
    all_ = new QCheckBox("Communication area 0x1000-0x1FFF too", this);
    all_->setObjectName("EdsAll");
    all_->setAccessibleName("Communication area too");

    auto* fields = new QFormLayout;
    fields->addRow("Node id (1-127)", node_);
    fields->addRow("Index offset", offset_);
    fields->addRow(all_);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    // OK is routed through Confirm rather than straight to accept, so the choice is checked first.
    layout->addLayout(OkCancelRow(this, "EdsOk", "EdsCancel", [this] { Confirm(); }));
}

SdoForm::EdsChoice EdsImportDialog::Choice() const {
    // The texts are passed as typed; checking them is left to EdsChoiceProblem.
    return {ToStdString(node_->text()), ToStdString(offset_->text()), all_->isChecked()};
}

std::optional<SdoForm::EdsChoice> EdsImportDialog::Ask() {
    // The focus starts in the node id on each Ask.
    node_->setFocus();
    if (exec() != QDialog::Accepted) return std::nullopt;
    return Choice();
}

void EdsImportDialog::Confirm() {
    // The same Choice that Ask later returns is checked here, so an accepted dialog always returns
    // values that passed the check.
    if (std::optional<std::string> problem = SdoForm::EdsChoiceProblem(Choice())) {
        prompter_.Error(*problem);
        return;
    }
    accept();
}

} // namespace zantor::gui
