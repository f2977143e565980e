#pragma once

#include "canopen/GridEditorWindow.h"
#include "canopen/PdoForm.h"

namespace zantor::gui {

// "Define Translate PDO": grids sga and sgb.
class PdoWindow : public GridEditorWindow {
    Q_OBJECT
public:
    PdoWindow(PdoForm& form, Prompter& prompter, QWidget* parent = nullptr);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // The default column width: the grid's width shared among its columns, less 5.
    void LayOutColumns();
};

} // namespace zantor::gui
