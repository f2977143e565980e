/*
 * Creates the workspace, the project and window forms, and the main window in a fixed order. It
 * then hands the main window a set of callbacks that build and show the other windows on demand.
 * Each secondary window sits in a unique_ptr member: BuiltOnce creates it on first request, with
 * the main window as Qt parent, and reuses it afterwards. Table editors are kept in tables_,
 * indexed like canopen::Tables(). The --show names come from the table list followed by kTools.
 * UpdateDevice builds a device image into the shared bankSet_ and may follow with the firmware
 * window.
 */
#include "app/Application.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "app/ProjectForms.h"
#include "canopen/EditorWindow.h"
#include "canopen/TableRegistry.h"
#include "canopen/TableWindows.h"
#include "cobid/CobIdWindow.h"
#include "firmware/GenerateFirmwareWindow.h"
#include "image/DeviceUpdate.h"
#include "platform/Ports.h"
#include "settings/CommunicationWindow.h"
#include "tools/HelpWindow.h"
#include "tools/SelectStringWindow.h"
#include "tools/XmlToolWindow.h"
#include "workspace/Workspace.h"

#include <QApplication>

#include <stdexcept>

namespace zantor::gui {

struct Application::WindowForms {
    // Members are initialised in declaration order, so the forms are created as help,
    // selectString, firmware, xmlTool, then cobId.
    WindowForms(Workspace& workspace, Prompter& prompter, Chooser& chooser, Shell& shell)
        : help(workspace, prompter), selectString(prompter), firmware(workspace, prompter, chooser, shell),
          xmlTool(workspace, prompter, chooser), cobId(workspace, prompter, chooser) {}

    HelpForm help;
    SelectStringForm selectString;
    GenerateFirmwareForm firmware;
    XmlToolForm xmlTool;
    CobIdForm cobId;
};

Application::Application(const std::string& executableFolder, Prompter& prompter, Chooser& chooser,
                         Shell& shell, const std::string& dataFolder)
    : workspace_(std::make_unique<Workspace>()), prompter_(prompter), chooser_(chooser), shell_(shell),
      forms_(std::make_unique<ProjectForms>(*workspace_, prompter_, chooser_)) {
    // The data folder is chosen before the main window's constructor restores the workspace.
    workspace_->UseDataFolder(dataFolder);
    // The main window comes first: creating it restores the workspace every other form reads.
    main_ = std::make_unique<MainWindow>(*workspace_, prompter_, chooser_, shell_, executableFolder);
    // Then the other forms, in the program's start-up order.
    windowForms_ = std::make_unique<WindowForms>(*workspace_, prompter_, chooser_, shell_);
    bankSet_ = std::make_unique<BankSet>();
    // One empty slot per table, so tableWindow can index tables_ with the same i it finds in
    // canopen::Tables().
    tables_.resize(canopen::Tables().size());

    MainWindow::Targets targets;
    // Each target builds its window lazily on the main window's first call. The captured this
    // stays valid because the Application owns main_.
    targets.about = [this] { return &aboutWindow(); };
    targets.showWindow = [this](std::string_view name) { return showWindow(name); };
    targets.communication = [this] { return &communicationWindow(); };
    targets.cobId = [this] { return &cobIdWindow(); };
    targets.newProject = [this] {
        NewProjectDialog& dialog = newProjectDialog();
        dialog.setMode(NewProjectDialog::Mode::NewProject);
        // The destination is reset to the projects folder every time, before the dialog runs in
        // new-project mode. The target returns true only when the dialog is accepted.
        forms_->newProject.destinationFolder = workspace_->ProjectsFolder().string();
        return dialog.exec() == QDialog::Accepted;
    };
    targets.updateDevice = [this](Device device) { UpdateDevice(device); };
    main_->setTargets(std::move(targets));
}

Application::~Application() = default;

namespace {

// One --show name and a plain function pointer returning its window; the captureless lambdas of
// kTools convert to it.
struct ToolWindow {
    const char* name;
    QDialog* (*window)(Application&);
};

// What "zantor --show NAME" opens besides the table editors: one line per window.
const ToolWindow kTools[] = {
    {"xml", [](Application& a) -> QDialog* { return &a.xmlToolWindow(); }},
    {"strings", [](Application& a) -> QDialog* { return &a.selectStringWindow(); }},
    {"help", [](Application& a) -> QDialog* { return &a.helpWindow(); }},
};

// A window is built over the main window the first time it is asked for, then kept.
template <class Window, class... Args> Window& BuiltOnce(std::unique_ptr<Window>& window, Args&&... args) {
    // The arguments are used only on the first call; later calls return the window already built
    // and ignore them.
    if (!window) window = std::make_unique<Window>(std::forward<Args>(args)...);
    return *window;
}

} // namespace

AboutWindow& Application::aboutWindow() {
    return BuiltOnce(about_, main_->form(), main_.get());
}

CobIdWindow& Application::cobIdWindow() {
    return BuiltOnce(cobId_, windowForms_->cobId, prompter_, main_.get());
}

GenerateFirmwareWindow& Application::generateFirmwareWindow() {
    return BuiltOnce(firmware_, windowForms_->firmware, prompter_, main_.get());
}

NewProjectDialog& Application::newProjectDialog() {
    return BuiltOnce(newProject_, forms_->newProject, main_.get());
}

CommunicationWindow& Application::communicationWindow() {
    return BuiltOnce(communication_, forms_->communication, prompter_, main_.get());
}

HelpWindow& Application::helpWindow() {
    return BuiltOnce(help_, windowForms_->help, main_.get());
}

SelectStringWindow& Application::selectStringWindow() {
    return BuiltOnce(selectString_, windowForms_->selectString, main_.get());
}

SelectStringForm& Application::selectStringForm() {
    return windowForms_->selectString;
}

// Building the XML tool also builds the new-project dialog if it does not exist yet, since that
// dialog is passed in.
XmlToolWindow& Application::xmlToolWindow() {
    // Its one-line editor is the new-project dialog in another mode.
    return BuiltOnce(xmlTool_, windowForms_->xmlTool, newProjectDialog(), main_.get());
}

EditorWindow& Application::tableWindow(std::string_view name) {
    const std::vector<canopen::TableKind>& tables = canopen::Tables();
    for (std::size_t i = 0; i < tables.size(); ++i) {
        if (name != tables[i].name) continue;
        // Built from the table's kind and the form ProjectForms keeps under the same name, then
        // cached at index i.
        if (!tables_[i]) tables_[i] = MakeTableWindow(tables[i], forms_->table(name), prompter_, main_.get());
        return *tables_[i];
    }
    // Reached only when name matches no TableKind; showableWindow checks FindTable first and so
    // does not reach it.
    throw std::out_of_range("no table \"" + std::string(name) + "\"");
}

// Table names come first, in canopen::Tables() order, then the kTools names; ParseCommandLine
// checks --show against this list.
std::vector<std::string> Application::ShowNames() {
    std::vector<std::string> names;
    for (const canopen::TableKind& kind : canopen::Tables())
        names.emplace_back(kind.name);
    for (const ToolWindow& w : kTools)
        names.emplace_back(w.name);
    return names;
}

QDialog* Application::showableWindow(std::string_view name) {
    // Tables are tried before kTools, so a table sharing a tool's name would be the one opened.
    if (canopen::FindTable(name)) return &tableWindow(name);
    for (const ToolWindow& w : kTools)
        if (name == w.name) return w.window(*this);
    return nullptr;
}

bool Application::showWindow(std::string_view name) {
    QDialog* window = showableWindow(name);
    if (!window) return false;
    // exec blocks until the window closes; its result is dropped and true is returned either way.
    window->exec();
    return true;
}

void Application::UpdateDevice(Device device) {
    // BuildDevice gets a progress callback that copies the form's status to the label and
    // processes events so the label is painted. Its result says whether the firmware window
    // follows.
    bool show = main_->form().BuildDevice(device, *bankSet_, [this] {
        main_->setStatus(main_->form().status);
        // Let the window repaint once before the work starts.
        QApplication::processEvents();
    });
    main_->setStatus(main_->form().status);
    // The firmware form's target is set even when the window is not shown: "Device " followed by
    // device.number().
    windowForms_->firmware.target = "Device " + std::to_string(device.number());
    if (show) generateFirmwareWindow().exec();
}

} // namespace zantor::gui
