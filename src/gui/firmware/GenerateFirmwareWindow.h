/*
 * Declares the firmware dialog, which holds references to its form and prompter and pointers to Qt
 * widgets that the dialog parents.
 */
#pragma once

#include "firmware/GenerateFirmwareForm.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace zantor::gui {

// "Generate Firmware": builds the new firmware and starts the flash writer on it.
class GenerateFirmwareWindow : public QDialog {
    Q_OBJECT
public:
    GenerateFirmwareWindow(GenerateFirmwareForm& form, Prompter& prompter, QWidget* parent = nullptr);

    // The base of the window title; showEvent passes it to ProjectTitle together with the
    // workspace and the target.
    static constexpr const char* kCaption = "Generate Firmware";

    GenerateFirmwareForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Render();
    void RenderProgress();
    void Run(const std::function<void()>& command);

    // Neither reference is owned, so the form and the prompter must outlive the window.
    Prompter& prompter_;
    GenerateFirmwareForm& form_;
    QPushButton* execute_;
    QComboBox* port_;
    QProgressBar* progress_;
    QPushButton* options_;
    QGroupBox* bankGroup_;
    // Indexed like form_.banks, from 0 to 4; Render and the toggle handlers both rely on that
    // match.
    std::array<QCheckBox*, 5> bankBoxes_{};
    QPushButton* dirFileBin_;
    QPushButton* openFile_;
    QLabel* newNameLabel_;
    QLineEdit* newName_;
    QPushButton* modify_;
    QPushButton* updateOnly_;
};

} // namespace zantor::gui
