/*
 * Helpers that copy a form's state into list and edit controls, touching a control only where its
 * content differs, and read a list's selection back.
 */
#include "canopen/Controls.h"

#include "platform/QtPorts.h"

#include <QLineEdit>
#include <QListWidget>

namespace zantor::gui {

QString PageName(const QString& base, std::size_t page) {
    return base + (page == 0 ? "A" : "B");
}

void ShowItems(QListWidget* list, const std::vector<std::string>& texts) {
    // Items are compared one by one: a different count or any one differing text rebuilds the
    // whole list, so one changed text of ten clears and re-adds all ten.
    bool same = list->count() == int(texts.size());
    for (int i = 0; same && i < list->count(); ++i)
        same = list->item(i)->text() == ToQString(texts[std::size_t(i)]);
    if (same) return;
    list->clear();
    for (const std::string& text : texts)
        list->addItem(ToQString(text));
}

void ShowSelectedRow(QListWidget* list, int row) {
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row);
    } else {
        // The current row and the selection are cleared separately, so neither is left behind.
        list->setCurrentRow(-1);
        list->clearSelection();
    }
}

int SelectedRow(const QListWidget* list) {
    const QList<QListWidgetItem*> selected = list->selectedItems();
    // With several items selected, the first one in the returned list gives the row.
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void ShowText(QLineEdit* edit, const std::string& text) {
    const QString shown = ToQString(text);
    if (edit->text() != shown) edit->setText(shown);
}

} // namespace zantor::gui
