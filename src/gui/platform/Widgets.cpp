#include "platform/Widgets.h"

#include "platform/QtPorts.h"
#include "workspace/Workspace.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>

namespace zantor::gui {

namespace {

// The style's icon at the size the button shows it. The style's own icon decodes every size it holds
// (up to 128 pixels) when it is made, which costs more at start-up than the window around it; the
// style's pixmap is the one size a button shows, and the full icon is taken only where that pixmap
// would be too small for the screen.
QIcon ButtonIcon(QStyle::StandardPixmap icon, QWidget* parent) {
    QStyle* style = parent->style();
    const QPixmap pixmap = style->standardPixmap(icon, nullptr, parent);
    const qreal shown = style->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, parent) * parent->devicePixelRatioF();
    if (pixmap.isNull() || pixmap.width() < shown || pixmap.height() < shown)
        return style->standardIcon(icon, nullptr, parent);
    return QIcon(pixmap);
}

} // namespace

QPushButton* NamedButton(const QString& text, const char* name, QWidget* parent,
                         QStyle::StandardPixmap icon) {
    auto* b = icon == QStyle::SP_CustomBase ? new QPushButton(text, parent)
                                            : new QPushButton(ButtonIcon(icon, parent), text, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

QString ProjectTitle(const char* caption, const Workspace& workspace, const std::string& detail) {
    if (!workspace.ProjectOpen()) return caption;
    std::string name = workspace.ProjectName();
    // Named as the user made it, without the separator the main window's caption puts before it.
    if (!name.empty() && name.front() == kSeparator) name.erase(0, 1);
    return ToQString(std::string(caption) + " - " + name + (detail.empty() ? "" : ", " + detail));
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
