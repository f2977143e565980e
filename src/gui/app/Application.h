#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QDialog;

namespace zantor {
struct BankSet;
class Device;
class Workspace;
struct ProjectForms;
class Prompter;
class Chooser;
class Shell;
class SelectStringForm;
} // namespace zantor

namespace zantor::gui {

class MainWindow;
class AboutWindow;
class CobIdWindow;
class GenerateFirmwareWindow;
class NewProjectDialog;
class CommunicationWindow;
class EditorWindow;
class HelpWindow;
class SelectStringWindow;
class XmlToolWindow;

// Every window of the program. The forms, which hold what the windows show, are all created at start-up
// in the program's order and kept until the end, so a window's values persist between showings and one
// form may use another whose window was never opened. Of the windows only the main one is built at
// start-up; each other one is built the first time it is asked for, and kept.
class Application {
public:
    // dataFolder: where MASTER/, PROJECTS/ and the settings file are; empty for the executable folder.
    Application(const std::string& executableFolder, Prompter& prompter, Chooser& chooser, Shell& shell,
                const std::string& dataFolder = {});
    ~Application();

    Workspace& workspace() { return *workspace_; }
    MainWindow& mainWindow() { return *main_; }
    AboutWindow& aboutWindow();
    CobIdWindow& cobIdWindow();
    GenerateFirmwareWindow& generateFirmwareWindow();
    NewProjectDialog& newProjectDialog();
    CommunicationWindow& communicationWindow();
    HelpWindow& helpWindow();
    SelectStringWindow& selectStringWindow();
    XmlToolWindow& xmlToolWindow();
    // The form of "Select String", whose strings file the command line may set before it is shown.
    SelectStringForm& selectStringForm();
    // The editor window of the named table of canopen::Tables(); throws std::out_of_range for another
    // name.
    EditorWindow& tableWindow(std::string_view name);

    // The windows "zantor --show NAME" can open, by name.
    static std::vector<std::string> ShowNames();
    // The window of that name, or nullptr when there is none.
    QDialog* showableWindow(std::string_view name);
    // Shows the named window modally over the main window; false (nothing shown) for an unknown name.
    bool showWindow(std::string_view name);

private:
    struct WindowForms;

    std::unique_ptr<Workspace> workspace_;
    Prompter& prompter_;
    Chooser& chooser_;
    Shell& shell_;
    // Forms first, so they outlive the windows that render them.
    std::unique_ptr<ProjectForms> forms_;
    std::unique_ptr<MainWindow> main_;
    // The forms of the windows that are not about a project's default files.
    std::unique_ptr<WindowForms> windowForms_;
    std::unique_ptr<NewProjectDialog> newProject_;
    std::unique_ptr<HelpWindow> help_;
    std::unique_ptr<AboutWindow> about_;
    std::unique_ptr<SelectStringWindow> selectString_;
    std::unique_ptr<XmlToolWindow> xmlTool_;
    std::unique_ptr<CobIdWindow> cobId_;
    std::unique_ptr<GenerateFirmwareWindow> firmware_;
    // The device image, kept for the whole run and rebuilt by every update.
    std::unique_ptr<BankSet> bankSet_;

    void UpdateDevice(Device device);
    std::unique_ptr<CommunicationWindow> communication_;
    // One per table of canopen::Tables(), in its order; empty until built.
    std::vector<std::unique_ptr<EditorWindow>> tables_;
};

} // namespace zantor::gui
