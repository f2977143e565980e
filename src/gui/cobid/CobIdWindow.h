#pragma once

#include "cobid/CobIdForm.h"

#include <QDialog>

#include <array>

class QPushButton;
class QTabWidget;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

class FillRangeDialog;
class GridModel;
class GridView;

// "Set CobID Access": the two COB-ID translation tables, one tab per direction.
class CobIdWindow : public QDialog {
    Q_OBJECT
public:
    CobIdWindow(CobIdForm& form, Prompter& prompter, QWidget* parent = nullptr);
    ~CobIdWindow() override;

    CobIdForm& form() { return form_; }

    // Opens only when the form may show the project's tables.
    int exec() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Confirm();
    void CompileAll();
    void CancelAll();
    void reloadGrids();
    void refreshCobIdColumns(std::size_t table);
    void AddTableActions(std::size_t table);

    CobIdForm& form_;
    QTabWidget* tabs_;
    std::array<GridModel*, CobIdForm::kTableCount> models_{};
    std::array<GridView*, CobIdForm::kTableCount> grids_{};
    QPushButton* compileAll_;
    FillRangeDialog* fillRange_;
};

} // namespace zantor::gui
