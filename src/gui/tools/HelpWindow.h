#pragma once

#include "tools/HelpForm.h"

#include <QDialog>

class QTextBrowser;

namespace zantor::gui {

// "Help": the help file beside the program in a read-only rich-text view.
class HelpWindow : public QDialog {
    Q_OBJECT
public:
    explicit HelpWindow(HelpForm& form, QWidget* parent = nullptr);

    HelpForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    HelpForm& form_;
    QTextBrowser* view_;
};

} // namespace zantor::gui
