#pragma once

// A project folder with recording ports, and a table editor over it: what every editor test starts from.

#include "TestSupport.h"
#include "canopen/EditorBase.h"
#include "canopen/TableRegistry.h"
#include "workspace/Workspace.h"

#include <cstddef>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zantor::test {

struct ProjectFixture {
    TempDir dir;
    Workspace workspace;
    RecordingPrompter prompter;
    RecordingChooser chooser;

    ProjectFixture() { workspace.OpenFolder(dir.path().string()); }
    std::filesystem::path File(const std::string& name) const { return dir / name; }
};

// An editor of a known form type.
template <class Form> struct EditorFixture : ProjectFixture {
    Form form{workspace, prompter, chooser};
    std::filesystem::path file() const { return form.FilePath(); }

    // Writes the editor's file: its root element around the given rows.
    void WriteRows(const std::string& rows) const {
        const std::string root = Form::kTableName;
        WriteText(file(), "<" + root + ">" + rows + "</" + root + ">");
    }
    // Of an editor with a grid per direction: types cells into a row, from its first data column. A cell
    // the grid refuses throws, so the test fails where it typed.
    void Put(std::size_t direction, std::size_t row, const std::vector<std::string>& cells) {
        for (std::size_t c = 0; c < cells.size(); ++c)
            if (!form.table(direction).SetCell(row, c + 1, cells[c]))
                throw std::invalid_argument("the grid refuses \"" + cells[c] + "\" in row " +
                                            std::to_string(row) + ", column " + std::to_string(c + 1));
    }
    // The data cells of a grid row.
    std::vector<std::string> GridRow(std::size_t direction, std::size_t row) const {
        const auto cells = form.table(direction).Row(row);
        return {cells.begin(), cells.end()};
    }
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
