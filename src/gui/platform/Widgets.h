#pragma once

#include <QPushButton>
#include <QStyle>

#include <functional>

class QDialog;
class QHBoxLayout;
class QLineEdit;

namespace zantor::gui {

// A push button carrying the object name the program's documents give it. It never becomes the
// default by taking focus; a dialog names its default button itself.
QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent,
                         QStyle::StandardPixmap icon = QStyle::SP_CustomBase);

// An edit field with its object name and the name a screen reader gives it.
QLineEdit* NamedLineEdit(const char* name, const char* accessibleName, QWidget* parent);

// The buttons of a small dialog, right-aligned: "OK", the default (Enter), runs confirm; "Cancel" rejects
// the dialog, as Escape does.
QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& confirm);

} // namespace zantor::gui
