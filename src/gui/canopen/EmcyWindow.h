#pragma once

#include "canopen/EmcyForm.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QListWidget;
class QTabWidget;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

// "Set Translate EMCY": one page per source bus, each with its list box, its fields and the
// "Allias use" options. The form holds the table and does every command.
class EmcyWindow : public QDialog {
    Q_OBJECT
public:
    EmcyWindow(EmcyForm& form, Prompter& prompter, QWidget* parent = nullptr);

    EmcyForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PageControls {
        QListWidget* list = nullptr;
        QCheckBox* enable = nullptr;
        std::array<QLineEdit*, TClEmcy::TextCount> edits{}; // in attribute order
        QButtonGroup* options = nullptr;                    // button ids are the bypass values
    };

    QWidget* BuildPage(std::size_t list);
    void render();
    void renderPage(std::size_t list);

    void ShowEntry(std::size_t list, int row);
    void NewEntry(std::size_t list);
    void ModifyEntry(std::size_t list);
    void DeleteEntry(std::size_t list);
    void Confirm();
    void ExportTable();
    void ImportTable();

    EmcyForm& form_;
    Prompter& prompter_;
    QTabWidget* tabs_;
    std::array<PageControls, EmcyForm::kListCount> pages_;
    bool rendering_ = false;
};

} // namespace zantor::gui
