#pragma once

#include "canopen/EditorWindow.h"
#include "canopen/StoredPdoForm.h"

#include <array>

class QButtonGroup;
class QLineEdit;
class QListWidget;

namespace zantor::gui {

// "Define Store PDO": pages "Can0" and "Can1", each with its PDO list, the selected PDO's stored
// entries, the entry's edits and byte choices, and the five entry buttons.
class StoredPdoWindow : public EditorWindow {
    Q_OBJECT
public:
    StoredPdoWindow(StoredPdoForm& form, Prompter& prompter, QWidget* parent = nullptr);
    StoredPdoForm& form() { return form_; }

protected:
    void renderPage(std::size_t side) override;
    // The PDO list of the page in front takes the focus, selecting nothing.
    void shown() override;

private:
    struct PageControls {
        QListWidget* pdos = nullptr;
        QListWidget* sdos = nullptr;
        QLineEdit* index = nullptr;
        QLineEdit* subindex = nullptr;
        QButtonGroup* msb = nullptr;
        QButtonGroup* lsb = nullptr;
    };

    QWidget* BuildPage(std::size_t side);

    StoredPdoForm& form_;
    std::array<PageControls, StoredPdoForm::kSideCount> pages_{};
};

} // namespace zantor::gui
