#include "platform/Widgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>

namespace zantor::gui {

QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent,
                         QStyle::StandardPixmap icon) {
    auto* b = icon == QStyle::SP_CustomBase
                  ? new QPushButton(text, parent)
                  : new QPushButton(parent->style()->standardIcon(icon), text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QLineEdit* NamedLineEdit(const char* name, const char* accessibleName, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setAccessibleName(accessibleName);
    return edit;
}

QHBoxLayout* OkCancelRow(QDialog* dialog, const char* okName, const char* cancelName,
                         const std::function<void()>& confirm) {
    auto* ok = NamedButton("OK", okName, dialog, QStyle::SP_DialogOkButton);
    ok->setDefault(true);
    auto* cancel = NamedButton("Cancel", cancelName, dialog, QStyle::SP_DialogCancelButton);
    QObject::connect(ok, &QPushButton::clicked, dialog, confirm);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    return buttons;
}

} // namespace zantor::gui
