#pragma once

#include "tools/SelectStringForm.h"

#include <QDialog>

class QLabel;
class QTableView;

namespace zantor::gui {

class SelectStringModel;

// "Select String": one of up to 1000 strings, picked by its index. The caller sets the strings
// file, shows the window and, after OK, takes the selected index from the form.
class SelectStringWindow : public QDialog {
    Q_OBJECT
public:
    explicit SelectStringWindow(SelectStringForm& form, QWidget* parent = nullptr);

    SelectStringForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SelectCell(int row);

    SelectStringForm& form_;
    SelectStringModel* model_;
    QTableView* grid_;
    QLabel* label_;
    // Putting the last selection back on show is not a selection by the user.
    bool restoring_ = false;
};

} // namespace zantor::gui
