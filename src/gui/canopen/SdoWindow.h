#pragma once

#include "canopen/GridEditorWindow.h"
#include "canopen/SdoForm.h"

#include <array>

class QLabel;

namespace zantor::gui {
class EdsImportDialog;
}

namespace zantor::gui {

// "Set SDO Access": grids sga and sgb under their header bands.
class SdoWindow : public GridEditorWindow {
    Q_OBJECT
public:
    SdoWindow(SdoForm& form, Prompter& prompter, QWidget* parent = nullptr);

protected:
    // Every column a tenth of the grid; the left band over the first four, the right one over the rest.
    void layOutColumns() override;

    std::array<std::array<QLabel*, 2>, SdoForm::kDirectionCount> bands_{};

private:
    // "Import EDS..." on each grid's context menu.
    void AddEdsImport(std::size_t page);

    SdoForm& form_;
    EdsImportDialog* edsImport_;
};

} // namespace zantor::gui
