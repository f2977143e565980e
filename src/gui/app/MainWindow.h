#pragma once

#include "app/MainForm.h"

#include <QWidget>

#include <functional>
#include <string_view>

class QLabel;
class QMenuBar;
class QPushButton;
class QDialog;

namespace zantor {
class Workspace;
class Prompter;
class Chooser;
class Shell;
} // namespace zantor

namespace zantor::gui {

// The main window: the menu bar (the CANopen editors, the XML tool, Help and About), the four steps,
// "About" and "X". Every other window is opened from here.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    // What the commands open, each window given by a function that builds it on first use; a command
    // whose target is missing is disabled.
    using WindowTarget = std::function<QDialog*()>;
    struct Targets {
        WindowTarget about;
        // The windows of the menus and F1, by the names "zantor --show" takes; false for an unknown name.
        std::function<bool(std::string_view name)> showWindow;
        WindowTarget communication; // "Set Communication"
        WindowTarget cobId;         // "Set CobID Access"
        // "New project": runs the new-project dialog modally, true when it closed with OK.
        std::function<bool()> newProject;
        // "Update Device 0" / "Update Device 1": builds the device's image and opens "Generate Firmware".
        std::function<void(Device device)> updateDevice;
    };

    // Creating the window restores the workspace, before any other window exists.
    MainWindow(Workspace& workspace, Prompter& prompter, Chooser& chooser, Shell& shell,
               const std::string& executableFolder, QWidget* parent = nullptr);

    void setTargets(Targets targets);
    MainForm& form() { return form_; }
    void refreshCaption();
    // The hidden status label, which the update commands write to.
    void setStatus(const std::string& text);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showModal(const WindowTarget& target);
    // "Set Communication" and "Set CobID Access": only with an open project.
    void showProjectEditor(const WindowTarget& editor);
    // The menu bar over the steps.
    QMenuBar* makeMenuBar();

    Prompter& prompter_;
    MainForm form_;
    Targets targets_;
    QPushButton* newProject_;
    QPushButton* openProject_;
    QPushButton* setCommunication_;
    QPushButton* setCobId_;
    QPushButton* update0_;
    QPushButton* update1_;
    QPushButton* about_;
    QLabel* status_;
};

} // namespace zantor::gui
