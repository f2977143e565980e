#pragma once

#include "cobid/CobIdForm.h"

#include <QDialog>

class QLineEdit;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

// "Fill range": a run of COB-IDs into consecutive rows of the tab in front, from the current row.
class FillRangeDialog : public QDialog {
    Q_OBJECT
public:
    FillRangeDialog(CobIdForm& form, Prompter& prompter, QWidget* parent = nullptr);

    // Asks for the range and fills it from the row; true when rows were filled.
    bool Fill(std::size_t table, std::size_t row);

private:
    void Confirm();

    CobIdForm& form_;
    Prompter& prompter_;
    QLineEdit* from_;
    QLineEdit* to_;
    QLineEdit* replacement_;
    QLineEdit* description_;
    std::size_t table_ = 0;
    std::size_t row_ = 0;
};

} // namespace zantor::gui
