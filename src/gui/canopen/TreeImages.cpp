#include "canopen/TreeImages.h"

#include <QPainter>
#include <QPixmap>

namespace zantor::gui {

namespace {

constexpr int kSize = 16;
const QColor kOutline(96, 72, 16);
const QColor kFolder(240, 200, 80);
const QColor kFolderBack(214, 168, 48);
const QColor kCover(48, 96, 168);
const QColor kSpine(24, 56, 112);
const QColor kPage(250, 250, 240);

QPixmap Blank() {
    QPixmap pixmap(kSize, kSize);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

QPixmap Folder(bool open) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setPen(kOutline);
    // The tab, then the body; an open folder shows its back and a front leaning out.
    p.setBrush(kFolderBack);
    p.drawRect(1, 3, 5, 2);
    p.drawRect(1, 4, 13, 9);
    if (open) {
        QPolygon front;
        front << QPoint(3, 7) << QPoint(15, 7) << QPoint(13, 13) << QPoint(1, 13);
        p.setBrush(kFolder);
        p.drawPolygon(front);
    } else {
        p.setBrush(kFolder);
        p.drawRect(1, 6, 13, 7);
    }
    return pixmap;
}

QPixmap Book(bool open) {
    QPixmap pixmap = Blank();
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    if (open) {
        // Two pages meeting at the spine, with a few lines of text.
        p.setPen(kSpine);
        p.setBrush(kPage);
        p.drawRect(1, 3, 6, 10);
        p.drawRect(8, 3, 6, 10);
        p.setPen(QColor(150, 150, 150));
        for (int y = 5; y <= 11; y += 2) {
            p.drawLine(2, y, 6, y);
            p.drawLine(9, y, 13, y);
        }
        p.setPen(kSpine);
        p.drawLine(7, 2, 7, 14);
    } else {
        // The cover, the page edges below it and the spine at the left.
        p.setPen(kSpine);
        p.setBrush(kPage);
        p.drawRect(4, 3, 9, 11);
        p.setBrush(kCover);
        p.drawRect(3, 1, 9, 11);
        p.fillRect(3, 1, 2, 12, kSpine);
        p.setPen(kPage);
        p.drawLine(7, 4, 10, 4);
    }
    return pixmap;
}

QIcon TwoStates(const QPixmap& normal, const QPixmap& selected) {
    QIcon icon;
    icon.addPixmap(normal, QIcon::Normal);
    icon.addPixmap(selected, QIcon::Selected);
    return icon;
}

} // namespace

QIcon WordNodeIcon() {
    return TwoStates(Folder(false), Folder(true));
}

QIcon BitNodeIcon() {
    return TwoStates(Book(false), Book(true));
}

} // namespace zantor::gui
