#pragma once

#include "canopen/StoredPdoForm.h"

#include <QDialog>

#include <array>
#include <functional>

class QButtonGroup;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTabWidget;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

// "Define Store PDO": pages "Can0" and "Can1", each with its PDO list, the selected PDO's stored
// entries, the entry's edits and byte choices, and the five entry buttons.
class StoredPdoWindow : public QDialog {
    Q_OBJECT
public:
    StoredPdoWindow(StoredPdoForm& form, Prompter& prompter, QWidget* parent = nullptr);
    StoredPdoForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct PageControls {
        QListWidget* pdos = nullptr;
        QListWidget* sdos = nullptr;
        QLineEdit* index = nullptr;
        QLineEdit* subindex = nullptr;
        QButtonGroup* msb = nullptr;
        QButtonGroup* lsb = nullptr;
        // Each list's current row when the mouse went down, so a click on it selects it again.
        int pdoRowBeforePress = -1;
        int sdoRowBeforePress = -1;
    };

    QWidget* BuildPage(std::size_t side);
    void ConnectList(std::size_t side, QListWidget* list, int PageControls::*rowBeforePress,
                     void (StoredPdoForm::*select)(std::size_t, int));
    // Runs a page command through the error report, then shows the page as the form left it.
    void RunOnPage(std::size_t side, const std::function<void()>& command);
    void RenderPage(std::size_t side);
    void Render();
    void Confirm();
    void ExportTable();
    void ImportTable();

    StoredPdoForm& form_;
    Prompter& prompter_;
    QTabWidget* tabs_ = nullptr;
    std::array<PageControls, StoredPdoForm::kSideCount> pages_{};
    bool rendering_ = false;
};

} // namespace zantor::gui
