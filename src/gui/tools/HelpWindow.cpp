/*
 * Shows the help form's content in a fixed 680 by 560 dialog that holds nothing but a read-only
 * text browser. The constructor only builds the widgets. Each show the program asks for has the
 * form Show, then loads its content as HTML, plain text or nothing according to the form's format.
 * It then puts focus on the text and centres the dialog on the primary screen.
 */
#include "tools/HelpWindow.h"

#include "platform/QtPorts.h"

#include <QApplication>
#include <QScreen>
#include <QShowEvent>
#include <QTextBrowser>
#include <QVBoxLayout>

namespace zantor::gui {

HelpWindow::HelpWindow(HelpForm& form, QWidget* parent) : QDialog(parent), form_(form) {
    setObjectName("TFHelp");
    setWindowTitle(HelpForm::kCaption);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    view_ = new QTextBrowser(this);
    view_->setObjectName("RichEdit1");
    view_->setAccessibleName("Help text");
    // Clicked links are not followed, so the browser never replaces the help content with another
    // page.
    view_->setOpenLinks(false);
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
    setFixedSize(680, 560);
}

void HelpWindow::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, such as restoring a minimised window,
    // so the form is asked again only on a show the program requested.
    if (!event->spontaneous()) {
        form_.Show();
        switch (form_.format()) {
        case HelpForm::Format::RichText:
            view_->setHtml(ToQString(form_.content()));
            break;
        case HelpForm::Format::PlainText:
            view_->setPlainText(ToQString(form_.content()));
            break;
        case HelpForm::Format::Empty:
            view_->clear();
            break;
        }
        view_->setFocus();
        // Subtracting the dialog's centre from the screen's centre gives its top-left corner: an
        // area of 1920 by 1080 has centre (959, 539) and the dialog's is (339, 279), so it moves
        // to (620, 260).
        if (QScreen* screen = QApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

} // namespace zantor::gui
