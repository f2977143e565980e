#pragma once

#include "canopen/SdoForm.h"

#include <QDialog>

#include <optional>

class QCheckBox;
class QLineEdit;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

// "Import EDS": the node id, the index offset and whether the communication area is read too.
class EdsImportDialog : public QDialog {
    Q_OBJECT
public:
    EdsImportDialog(Prompter& prompter, QWidget* parent = nullptr);

    // The fields once confirmed; nothing when cancelled. The fields keep what was typed for the next time.
    std::optional<SdoForm::EdsChoice> Ask();

private:
    SdoForm::EdsChoice Choice() const;
    void Confirm();

    Prompter& prompter_;
    QLineEdit* node_;
    QLineEdit* offset_;
    QCheckBox* all_;
};

} // namespace zantor::gui
