#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;

namespace zantor::gui {

// The bottom panel of every CANopen table editor: "OK" and "Cancel" at the left, "Export" and
// "Import" at the right, under the names the editors share. The caller connects them.
struct EditorButtons {
    QPushButton* ok;
    QPushButton* cancel;
    QPushButton* exportButton;
    QPushButton* importButton;
    QHBoxLayout* layout;
};

EditorButtons MakeEditorButtons(QDialog* dialog);

} // namespace zantor::gui
