#pragma once

#include <memory>

class QWidget;

namespace zantor {
class Prompter;
namespace canopen {
class EditorBase;
struct TableKind;
} // namespace canopen
} // namespace zantor

namespace zantor::gui {

class EditorWindow;

// The editor window of a table of the registry, over the table's form: the desktop half of
// canopen::Tables(), which the core cannot hold. Throws std::logic_error for a table without a window
// and std::bad_cast for a form of another table.
std::unique_ptr<EditorWindow> MakeTableWindow(const canopen::TableKind& kind, canopen::EditorBase& form,
                                              Prompter& prompter, QWidget* parent);

} // namespace zantor::gui
