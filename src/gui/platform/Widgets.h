#pragma once

#include <QPushButton>
#include <QStyle>

#include <functional>
#include <string>

class QDialog;
class QHBoxLayout;
class QLineEdit;

namespace zantor {
class Workspace;
}

namespace zantor::gui {

// A push button carrying the object name the program's documents give it. It never becomes the
// default by taking focus; a dialog names its default button itself.
QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent,
                         QStyle::StandardPixmap icon = QStyle::SP_CustomBase);

// A window's caption followed by the open project's name and any detail ("Generate Firmware - Plant1,
// Device 0"), so a user with several projects sees which one the window works on. The caption alone
// while no project is open.
QString ProjectTitle(const char* caption, const Workspace& workspace, const std::string& detail = {});

// An edit field with its object name and the name a screen reader gives it.
QLineEdit* NamedLineEdit(const char* name, const char* accessibleName, QWidget* parent);

// The buttons of a small dialog, right-aligned: "OK", the default (Enter), runs confirm; "Cancel" rejects
// the dialog, as Escape does.
QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& confirm);

} // namespace zantor::gui
