#pragma once

#include "canopen/EditorWindow.h"
#include "canopen/EmcyForm.h"

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;

namespace zantor::gui {

// "Set Translate EMCY": one page per source bus, each with its list box, its fields and the
// "Allias use" options. The form holds the table and does every command.
class EmcyWindow : public EditorWindow {
    Q_OBJECT
public:
    EmcyWindow(EmcyForm& form, Prompter& prompter, QWidget* parent = nullptr);

    EmcyForm& form() { return form_; }

protected:
    void renderPage(std::size_t list) override;

private:
    struct PageControls {
        QListWidget* list = nullptr;
        QCheckBox* enable = nullptr;
        std::array<QLineEdit*, TClEmcy::TextCount> edits{}; // in attribute order
        QButtonGroup* options = nullptr;                    // button ids are the bypass values
    };

    QWidget* BuildPage(std::size_t list);
    // The entry the user selected in the list box, or none (-1).
    void SelectEntry(std::size_t list, int row);

    EmcyForm& form_;
    std::array<PageControls, EmcyForm::kListCount> pages_;
};

} // namespace zantor::gui
