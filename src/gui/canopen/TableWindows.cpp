#include "canopen/TableWindows.h"

#include "canopen/EmcyWindow.h"
#include "canopen/EmcyWordWindow.h"
#include "canopen/PdoWindow.h"
#include "canopen/SdoWindow.h"
#include "canopen/StoredPdoWindow.h"
#include "canopen/TableRegistry.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace zantor::gui {

namespace {

struct TableWindow {
    const char* name;
    std::unique_ptr<EditorWindow> (*make)(canopen::EditorBase& form, Prompter& prompter, QWidget* parent);
};

template <class Window, class Form> TableWindow Row() {
    return {Form::kTableName, [](canopen::EditorBase& form, Prompter& prompter, QWidget* parent) {
                return std::unique_ptr<EditorWindow>(new Window(dynamic_cast<Form&>(form), prompter, parent));
            }};
}

// One line per table.
const TableWindow kWindows[] = {
    Row<SdoWindow, SdoForm>(),
    Row<PdoWindow, PdoForm>(),
    Row<EmcyWindow, EmcyForm>(),
    Row<EmcyWordWindow, EmcyWordForm>(),
    Row<StoredPdoWindow, StoredPdoForm>(),
};

} // namespace

std::unique_ptr<EditorWindow> MakeTableWindow(const canopen::TableKind& kind, canopen::EditorBase& form,
                                              Prompter& prompter, QWidget* parent) {
    for (const TableWindow& window : kWindows)
        if (std::string_view(kind.name) == window.name) return window.make(form, prompter, parent);
    throw std::logic_error(std::string("The table \"") + kind.name + "\" has no editor window.");
}

} // namespace zantor::gui
