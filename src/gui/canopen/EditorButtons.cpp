/*
 * Builds the four bottom-panel buttons under the given object names, lays them out left to right,
 * and sets the Tab order to match.
 */
#include "canopen/EditorButtons.h"

#include "platform/Widgets.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace zantor::gui {

EditorButtons MakeEditorButtons(QDialog* dialog, const EditorButtonNames& names) {
    EditorButtons b;
    b.ok = NamedButton("OK", names.ok, dialog, QStyle::SP_DialogOkButton);
    b.cancel = NamedButton("Cancel", names.cancel, dialog, QStyle::SP_DialogCancelButton);
    b.exportButton = NamedButton("Export", names.exportButton, dialog, QStyle::SP_DialogSaveButton);
    b.importButton = NamedButton("Import", names.importButton, dialog, QStyle::SP_DialogOpenButton);
    // Only Cancel is wired here; OK, Export and Import are left for the caller.
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    b.layout = new QHBoxLayout;
    b.layout->addWidget(b.ok);
    b.layout->addWidget(b.cancel);
    b.layout->addStretch();
    b.layout->addWidget(b.exportButton);
    b.layout->addWidget(b.importButton);
    // The Tab order follows the layout: OK, Cancel, Export, Import.
    QWidget::setTabOrder(b.ok, b.cancel);
    QWidget::setTabOrder(b.cancel, b.exportButton);
    QWidget::setTabOrder(b.exportButton, b.importButton);
    return b;
}

} // namespace zantor::gui
