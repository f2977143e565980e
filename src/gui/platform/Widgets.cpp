#include "platform/Widgets.h"

#include "platform/QtPorts.h"
#include "workspace/Workspace.h"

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

QString ProjectTitle(const char* caption, const Workspace& workspace, const std::string& detail) {
    if (!workspace.ProjectOpen()) return caption;
    std::string name = workspace.ProjectName();
    // Named as the user made it, without the separator the main window's caption puts before it.
    if (!name.empty() && name.front() == kSeparator) name.erase(0, 1);
    return ToQString(std::string(caption) + " - " + name + (detail.empty() ? "" : ", " + detail));
}

} // namespace zantor::gui
