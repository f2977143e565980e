/*
 * Builds the desktop editor window for a registry table by switching on the table's id and pairing
 * each id with its window class and concrete form class. Each case hands the generic form to one
 * template, which casts it to the form type that window is constructed from. An id that no case
 * matches falls through to a std::logic_error naming the table.
 */
#include "canopen/TableWindows.h"

#include "canopen/EmcyWindow.h"
#include "canopen/EmcyWordWindow.h"
#include "canopen/PdoWindow.h"
#include "canopen/SdoWindow.h"
#include "canopen/StoredPdoWindow.h"
#include "canopen/TableRegistry.h"

#include <stdexcept>
#include <string>

namespace zantor::gui {

namespace {

// The cast is to a reference, so a form of another class throws std::bad_cast instead of giving a
// null that the window would then hold.
template <class Window, class Form>
std::unique_ptr<EditorWindow> Make(canopen::EditorBase& form, Prompter& prompter, QWidget* parent) {
    return std::make_unique<Window>(dynamic_cast<Form&>(form), prompter, parent);
}

} // namespace

std::unique_ptr<EditorWindow> MakeTableWindow(const canopen::TableKind& kind, canopen::EditorBase& form,
                                              Prompter& prompter, QWidget* parent) {
    switch (kind.id) {
    case canopen::TableId::Sdo:
        return Make<SdoWindow, SdoForm>(form, prompter, parent);
    case canopen::TableId::Pdo:
        return Make<PdoWindow, PdoForm>(form, prompter, parent);
    case canopen::TableId::Emcy:
        return Make<EmcyWindow, EmcyForm>(form, prompter, parent);
    case canopen::TableId::EmcyWord:
        return Make<EmcyWordWindow, EmcyWordForm>(form, prompter, parent);
    case canopen::TableId::StoredPdo:
        return Make<StoredPdoWindow, StoredPdoForm>(form, prompter, parent);
    }
    // Reached only when kind.id matches no case above; the message is built from kind.name.
    throw std::logic_error(std::string("The table \"") + kind.name + "\" has no editor window.");
}

} // namespace zantor::gui
