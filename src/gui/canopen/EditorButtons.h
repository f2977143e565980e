#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;

namespace zantor::gui {

// The bottom panel of every CANopen table editor: "OK" and "Cancel" at the left, "Export" and
// "Import" at the right. Cancel closes the window; the caller connects the others.
struct EditorButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* exportButton;
    QPushButton* importButton;
    QHBoxLayout* layout;
};

// The buttons' object names, which differ between the editors.
struct EditorButtonNames {
    const char* ok = "BitBtn1";
    const char* cancel = "BitBtn2";
    const char* exportButton = "Button1";
    const char* importButton = "BitBtn4";
};

EditorButtons MakeEditorButtons(QDialog* dialog, const EditorButtonNames& names = {});

} // namespace zantor::gui
