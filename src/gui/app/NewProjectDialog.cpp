/*
 * A modal one-line dialog that serves two prompts, the new-project form and the Edit XML prompt,
 * chosen by the mode; prompt() picks the one that every step reads and writes. Showing copies the
 * prompt's caption, label visibility and text into the controls. Typing writes the text back as it
 * changes, OK writes it once more and lets the prompt decide whether the dialog closes, and a
 * rejection tells the prompt it was cancelled.
 */
#include "app/NewProjectDialog.h"

#include "platform/QtPorts.h"
#include "platform/Widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace zantor::gui {

NewProjectDialog::NewProjectDialog(NewProjectForm& form, QWidget* parent)
    : QDialog(parent), form_(form), label_(new QLabel("Project name", this)), edit_(new QLineEdit(this)) {
    setObjectName("TFsaveproj");
    // Customizing the hints keeps only the title bar, so the window offers no close, minimize or
    // maximize buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setModal(true);

    edit_->setObjectName("Edit1");
    edit_->setAccessibleName("Project name");
    edit_->setMinimumWidth(320);
    label_->setBuddy(edit_);

    auto* ok = NamedButton("OK", "BitBtn1", this, QStyle::SP_DialogOkButton);
    ok->setDefault(true);
    auto* cancel = NamedButton("Cancel", "BitBtn2", this, QStyle::SP_DialogCancelButton);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label_);
    layout->addWidget(edit_);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(ok, &QPushButton::clicked, this, &NewProjectDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // textEdited fires for the user's edits only, not for the setText in showEvent, so showing
    // does not write the prompt's text back into it.
    connect(edit_, &QLineEdit::textEdited, this,
            [this](const QString& text) { prompt().text = ToStdString(text); });
}

bool NewProjectDialog::execEditXml() {
    setMode(Mode::EditXml);
    return exec() == Accepted;
}

LinePrompt& NewProjectDialog::prompt() {
    if (mode_ == Mode::EditXml) return editXml_;
    return form_;
}

void NewProjectDialog::showEvent(QShowEvent* event) {
    LinePrompt& p = prompt();
    // Show runs before the caption, label and text are read, so the controls show whatever it
    // leaves in the prompt.
    p.Show();
    setWindowTitle(ToQString(p.Caption()));
    label_->setVisible(p.LabelVisible());
    edit_->setText(ToQString(p.text));
    QDialog::showEvent(event);
    edit_->setFocus();
}

void NewProjectDialog::confirm() {
    prompt().text = ToStdString(edit_->text());
    // When Ok refuses, the dialog stays open with the focus back in the edit.
    if (prompt().Ok())
        QDialog::done(Accepted);
    else
        edit_->setFocus();
}

// Cancel and Escape both end up here.
void NewProjectDialog::done(int result) {
    // Only a rejection reaches Cancel; OK passes Accepted through confirm, so the prompt hears of
    // no cancel then.
    if (result == Rejected) prompt().Cancel();
    QDialog::done(result);
}

} // namespace zantor::gui
