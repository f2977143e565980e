#pragma once

// A project folder with recording ports, and a table editor over it: what every editor test starts from.

#include "TestSupport.h"
#include "canopen/EditorBase.h"
#include "canopen/TableRegistry.h"
#include "workspace/Workspace.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zantor::test {

struct ProjectFixture {
    TempDir dir;
    Workspace workspace;
    RecordingPrompter prompter;
    RecordingChooser chooser;

    ProjectFixture() {
        workspace.SetProjectFolder(dir.path().string());
        workspace.spreadsheetFolder = dir.path().string();
    }
    std::filesystem::path File(const std::string& name) const { return dir / name; }
};

// An editor of a known form type.
template <class Form> struct EditorFixture : ProjectFixture {
    Form form{workspace, prompter, chooser};
    std::filesystem::path file() const { return form.FilePath(); }
};

// An editor made through the registry, for what every table editor does alike.
struct RegistryEditor : ProjectFixture {
    const canopen::TableKind& kind;
    std::unique_ptr<canopen::EditorBase> form;

    explicit RegistryEditor(const canopen::TableKind& k)
        : kind(k), form(k.makeForm(workspace, prompter, chooser)) {}
    std::filesystem::path file() const { return form->FilePath(); }
};

} // namespace zantor::test
