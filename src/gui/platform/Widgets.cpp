#include "platform/Widgets.h"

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

} // namespace zantor::gui
