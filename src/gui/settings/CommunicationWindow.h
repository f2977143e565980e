/*
 * Declares the modal dialog that edits a CommunicationForm; the form and prompter are held by
 * reference, so both must outlive the window.
 */
#pragma once

#include "settings/CommunicationForm.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

// "SET COMMUNICATION": baud rates, dip switches, network type and positive implementation.
class CommunicationWindow : public QDialog {
    Q_OBJECT
public:
    static constexpr const char* kCaption = "SET COMMUNICATION";

    CommunicationWindow(CommunicationForm& form, Prompter& prompter, QWidget* parent = nullptr);
    CommunicationForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void render();
    void confirm();

    CommunicationForm& form_;
    Prompter& prompter_;
    QComboBox* combo1_;
    QComboBox* combo2_;
    QCheckBox* dip0_;
    QCheckBox* dip1_;
    QCheckBox* positive_;
    QButtonGroup* type_;
    QGroupBox* device1_;
    QPushButton* ok_;
    // True only while render copies the form into the controls; the edit handler ignores signals
    // then.
    bool rendering_ = false;
};

} // namespace zantor::gui
