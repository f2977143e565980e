#pragma once

#include <QString>

#include <cstddef>
#include <string>
#include <vector>

class QLineEdit;
class QListWidget;

namespace zantor::gui {

// How the editors show a form's state in their controls: each control is set only where it differs,
// so a list keeps its scroll position and an edit its cursor.

// A control's object name on a page: the base with "A" on the first page and "B" on the second.
QString PageName(const QString& base, std::size_t page);

// The list's items are the texts.
void ShowItems(QListWidget* list, const std::vector<std::string>& texts);
// The row is current and selected; a row the list does not hold (-1) leaves it without either.
void ShowSelectedRow(QListWidget* list, int row);
// The list's selected row, -1 for none.
int SelectedRow(const QListWidget* list);
// The edit shows the text.
void ShowText(QLineEdit* edit, const std::string& text);

} // namespace zantor::gui
