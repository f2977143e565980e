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
// canopen::Tables(), which the core cannot hold. A table without a window does not compile; a form of
// another table throws std::bad_cast.
std::unique_ptr<EditorWindow> MakeTableWindow(const canopen::TableKind& kind, canopen::EditorBase& form,
                                              Prompter& prompter, QWidget* parent);

} // namespace zantor::gui
