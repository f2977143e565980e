#include "app/Application.h"

#include "app/AboutWindow.h"
#include "app/MainWindow.h"
#include "app/NewProjectDialog.h"
#include "app/NewProjectForm.h"
#include "canopen/EmcyForm.h"
#include "canopen/EmcyWindow.h"
#include "canopen/EmcyWordForm.h"
#include "canopen/EmcyWordWindow.h"
#include "canopen/PdoForm.h"
#include "canopen/PdoWindow.h"
#include "canopen/SdoForm.h"
#include "canopen/SdoWindow.h"
#include "canopen/StoredPdoForm.h"
#include "canopen/StoredPdoWindow.h"
#include "cobid/CobIdWindow.h"
#include "firmware/DeviceUpdate.h"
#include "firmware/GenerateFirmwareWindow.h"
#include "platform/Ports.h"
#include "settings/CommunicationForm.h"
#include "settings/CommunicationWindow.h"
#include "tools/HelpWindow.h"
#include "tools/SelectStringWindow.h"
#include "tools/XmlToolWindow.h"
#include "workspace/Workspace.h"

#include <QApplication>

namespace zantor::gui {

Application::Application(const std::string& executableFolder, Prompter& prompter, Chooser& chooser,
                         Shell& shell)
    : workspace_(std::make_unique<Workspace>()), prompter_(prompter), chooser_(chooser), shell_(shell) {
    // The main window comes first: creating it restores the workspace every other window reads.
    main_ = std::make_unique<MainWindow>(*workspace_, prompter_, chooser_, shell_, executableFolder);
    // Then every other window once, in the program's start-up order.
    newProjectForm_ = std::make_unique<NewProjectForm>(*workspace_, prompter_);
    newProject_ = std::make_unique<NewProjectDialog>(*newProjectForm_, main_.get());
    help_ = std::make_unique<HelpWindow>(*workspace_, prompter_, main_.get());
    about_ = std::make_unique<AboutWindow>(main_->form(), main_.get());
    selectString_ = std::make_unique<SelectStringWindow>(prompter_, main_.get());
    firmware_ =
        std::make_unique<GenerateFirmwareWindow>(*workspace_, prompter_, chooser_, shell_, main_.get());
    bankSet_ = std::make_unique<BankSet>();
    communicationForm_ = std::make_unique<CommunicationForm>(*workspace_, prompter_);
    communication_ = std::make_unique<CommunicationWindow>(*communicationForm_, prompter_, main_.get());
    sdoForm_ = std::make_unique<SdoForm>(*workspace_, prompter_, chooser_);
    sdo_ = std::make_unique<SdoWindow>(*sdoForm_, prompter_, main_.get());
    pdoForm_ = std::make_unique<PdoForm>(*workspace_, prompter_, chooser_);
    pdo_ = std::make_unique<PdoWindow>(*pdoForm_, prompter_, main_.get());
    emcyForm_ = std::make_unique<EmcyForm>(*workspace_, prompter_, chooser_);
    emcy_ = std::make_unique<EmcyWindow>(*emcyForm_, prompter_, main_.get());
    emcyWordForm_ = std::make_unique<EmcyWordForm>(*workspace_, prompter_, chooser_);
    emcyWord_ = std::make_unique<EmcyWordWindow>(*emcyWordForm_, prompter_, main_.get());
    xmlTool_ = std::make_unique<XmlToolWindow>(*workspace_, prompter_, chooser_, *newProject_, main_.get());
    // The stored-PDO editor comes right before the COB-ID editor, whatever is added ahead of it.
    storedPdoForm_ = std::make_unique<StoredPdoForm>(*workspace_, prompter_, chooser_);
    storedPdo_ = std::make_unique<StoredPdoWindow>(*storedPdoForm_, prompter_, main_.get());
    cobId_ = std::make_unique<CobIdWindow>(*workspace_, prompter_, chooser_, main_.get());

    // A new project's default files, in the order they are written: pargen, sdo, emcydef, emcyword,
    // rpdodef, sdopdo.
    newProjectForm_->AddDefaultFileWriter([this] { communicationForm_->Confirm(); });
    newProjectForm_->AddDefaultFileWriter([this] { sdoForm_->Save(); });
    newProjectForm_->AddDefaultFileWriter([this] { emcyForm_->Save(); });
    newProjectForm_->AddDefaultFileWriter([this] {
        emcyWordForm_->ClearAll();
        emcyWordForm_->Save();
    });
    newProjectForm_->AddDefaultFileWriter([this] { pdoForm_->Save(); });
    // The last writer: no PDO of the new project has stored entries yet.
    newProjectForm_->AddDefaultFileWriter([this] {
        storedPdoForm_->ResetStoredPdoLists();
        storedPdoForm_->Save();
    });

    MainWindow::Targets targets;
    targets.about = about_.get();
    targets.help = help_.get();
    targets.communication = communication_.get();
    targets.cobId = cobId_.get();
    targets.newProject = [this] {
        newProject_->setMode(NewProjectDialog::Mode::NewProject);
        newProjectForm_->destinationFolder = workspace_->state.projectsFolder.string();
        return newProject_->exec() == QDialog::Accepted;
    };
    targets.updateDevice = [this](int device) { UpdateDevice(device); };
    main_->setTargets(std::move(targets));
}

Application::~Application() = default;

namespace {

struct ShowableWindow {
    const char* name;
    QDialog* (*window)(Application&);
};

// What "zantor --show NAME" opens: one line per window.
const ShowableWindow kShowable[] = {
    {"sdo", [](Application& a) -> QDialog* { return &a.sdoWindow(); }},
    {"rpdodef", [](Application& a) -> QDialog* { return &a.pdoWindow(); }},
    {"emcydef", [](Application& a) -> QDialog* { return &a.emcyWindow(); }},
    {"emcyword", [](Application& a) -> QDialog* { return &a.emcyWordWindow(); }},
    {"sdopdo", [](Application& a) -> QDialog* { return &a.storedPdoWindow(); }},
    {"xml", [](Application& a) -> QDialog* { return &a.xmlToolWindow(); }},
    {"strings", [](Application& a) -> QDialog* { return &a.selectStringWindow(); }},
    {"help", [](Application& a) -> QDialog* { return &a.helpWindow(); }},
};

} // namespace

std::vector<std::string> Application::ShowNames() {
    std::vector<std::string> names;
    for (const ShowableWindow& w : kShowable)
        names.emplace_back(w.name);
    return names;
}

QDialog* Application::showableWindow(std::string_view name) {
    for (const ShowableWindow& w : kShowable)
        if (name == w.name) return w.window(*this);
    return nullptr;
}

bool Application::showWindow(std::string_view name) {
    QDialog* window = showableWindow(name);
    if (!window) return false;
    window->exec();
    return true;
}

void Application::UpdateDevice(int device) {
    bool show = main_->form().UpdateDevice(device, *bankSet_, [this] {
        main_->setStatus(main_->form().status);
        // Let the window repaint once before the work starts.
        QApplication::processEvents();
    });
    main_->setStatus(main_->form().status);
    if (show) firmware_->exec();
}

} // namespace zantor::gui
