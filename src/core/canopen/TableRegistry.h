#pragma once

#include "platform/Ports.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace zantor {
class Workspace;
}

namespace zantor::canopen {

class EditorBase;

// The tables, each named once. Code that does something of its own per table switches over this
// without a default case, so a table added here and forgotten there does not compile.
enum class TableId { Sdo, Pdo, Emcy, EmcyWord, StoredPdo };

// One CANopen table editor: what the desktop program, the command line, new projects, the fuzz
// targets and the test sweeps need to know of it. A new table is one more row of Tables().
struct TableKind {
    TableId id;
    // The table's name: its file's root element, its worksheet and its export file's base name.
    const char* name;
    // Its file in the project folder.
    const char* fileName;
    // The editor window's caption.
    const char* caption;
    // Its entry in the desktop program's CANopen menu, with its access key.
    const char* menuText;
    // The editor's form, over the project the workspace holds.
    std::unique_ptr<EditorBase> (*makeForm)(Workspace& workspace, Prompter& prompter, Chooser& chooser);
    // Writes the table's empty file, as a new project holds it; throws AppError when it cannot.
    void (*writeEmpty)(const std::filesystem::path& file);
    // The order in which a new project's default files are written, after pargen.xml (1 first).
    int defaultFileStep;
    // Its place in the CANopen menu (1 first).
    int menuPosition;
    // The other project files the editor reads (and may rewrite with its own) besides its own, by name.
    std::vector<const char*> alsoReads;
};

// Every table editor, in the order their windows are listed.
const std::vector<TableKind>& Tables();

// The table of that name; nullptr when there is none.
const TableKind* FindTable(std::string_view name);

// The tables in the order a new project's default files are written.
std::vector<const TableKind*> TablesInDefaultFileOrder();

// The tables in the order of the CANopen menu.
std::vector<const TableKind*> TablesInMenuOrder();

} // namespace zantor::canopen
