#include "app/Application.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "app/ProjectForms.h"
#include "canopen/EditorWindow.h"
#include "canopen/StoredPdoForm.h"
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

Application::Application(const std::string& executableFolder, Prompter& prompter, Chooser& chooser,
                         Shell& shell)
    : workspace_(std::make_unique<Workspace>()), prompter_(prompter), chooser_(chooser), shell_(shell),
      forms_(std::make_unique<ProjectForms>(*workspace_, prompter_, chooser_)) {
    // The main window comes first: creating it restores the workspace every other window reads.
    main_ = std::make_unique<MainWindow>(*workspace_, prompter_, chooser_, shell_, executableFolder);
    // Then every other window once, in the program's start-up order.
    newProject_ = std::make_unique<NewProjectDialog>(forms_->newProject, main_.get());
    help_ = std::make_unique<HelpWindow>(*workspace_, prompter_, main_.get());
    about_ = std::make_unique<AboutWindow>(main_->form(), main_.get());
    selectString_ = std::make_unique<SelectStringWindow>(prompter_, main_.get());
    firmware_ =
        std::make_unique<GenerateFirmwareWindow>(*workspace_, prompter_, chooser_, shell_, main_.get());
    bankSet_ = std::make_unique<BankSet>();
    communication_ = std::make_unique<CommunicationWindow>(forms_->communication, prompter_, main_.get());
    for (const canopen::TableKind& kind : canopen::Tables()) {
        // The XML tool stands among the table editors at start-up, right before the stored-PDO editor,
        // which comes right before the COB-ID editor.
        if (kind.name == std::string_view(StoredPdoForm::kTableName))
            xmlTool_ =
                std::make_unique<XmlToolWindow>(*workspace_, prompter_, chooser_, *newProject_, main_.get());
        tables_.push_back(MakeTableWindow(kind, forms_->table(kind.name), prompter_, main_.get()));
    }
    cobId_ = std::make_unique<CobIdWindow>(*workspace_, prompter_, chooser_, main_.get());

    MainWindow::Targets targets;
    targets.about = about_.get();
    targets.help = help_.get();
    targets.communication = communication_.get();
    targets.cobId = cobId_.get();
    targets.newProject = [this] {
        newProject_->setMode(NewProjectDialog::Mode::NewProject);
        forms_->newProject.destinationFolder = workspace_->ProjectsFolder().string();
        return newProject_->exec() == QDialog::Accepted;
    };
    targets.updateDevice = [this](Device device) { UpdateDevice(device); };
    main_->setTargets(std::move(targets));
}

Application::~Application() = default;

namespace {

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

} // namespace

EditorWindow& Application::tableWindow(std::string_view name) {
    const std::vector<canopen::TableKind>& tables = canopen::Tables();
    for (std::size_t i = 0; i < tables.size(); ++i)
        if (name == tables[i].name) return *tables_[i];
    throw std::out_of_range("no table \"" + std::string(name) + "\"");
}

std::vector<std::string> Application::ShowNames() {
    std::vector<std::string> names;
    for (const canopen::TableKind& kind : canopen::Tables())
        names.emplace_back(kind.name);
    for (const ToolWindow& w : kTools)
        names.emplace_back(w.name);
    return names;
}

QDialog* Application::showableWindow(std::string_view name) {
    if (canopen::FindTable(name)) return &tableWindow(name);
    for (const ToolWindow& w : kTools)
        if (name == w.name) return w.window(*this);
    return nullptr;
}

bool Application::showWindow(std::string_view name) {
    QDialog* window = showableWindow(name);
    if (!window) return false;
    window->exec();
    return true;
}

void Application::UpdateDevice(Device device) {
    bool show = main_->form().UpdateDevice(device, *bankSet_, [this] {
        main_->setStatus(main_->form().status);
        // Let the window repaint once before the work starts.
        QApplication::processEvents();
    });
    main_->setStatus(main_->form().status);
    firmware_->form().target = "Device " + std::to_string(device.number());
    if (show) firmware_->exec();
}

} // namespace zantor::gui
