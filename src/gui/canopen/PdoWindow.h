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
    // The default column width: the grid's width shared among its columns, less 5.
    void layOutColumns() override;
};

} // namespace zantor::gui
