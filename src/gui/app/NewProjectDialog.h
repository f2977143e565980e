#pragma once

#include "app/LinePrompt.h"
#include "app/NewProjectForm.h"
#include "platform/EditXmlDialog.h"

#include <QDialog>

class QLabel;
class QLineEdit;

namespace zantor::gui {

// "New project" (and "Edit XML" for the XML tool): one line of text, OK and Cancel.
class NewProjectDialog : public QDialog, public EditXmlDialog {
    Q_OBJECT
public:
    // The mode stays at the last value set, as the window is kept for the whole run.
    enum class Mode { NewProject, EditXml };

    NewProjectDialog(NewProjectForm& form, QWidget* parent = nullptr);
    NewProjectForm& form() { return form_; }
    // In EditXml mode: put the text in before showing, take it back after OK.
    EditXmlPrompt& editXml() override { return editXml_; }
    bool execEditXml() override;
    void setMode(Mode mode) { mode_ = mode; }

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    LinePrompt& prompt();
    void confirm();

    NewProjectForm& form_;
    EditXmlPrompt editXml_;
    Mode mode_ = Mode::NewProject;
    QLabel* label_;
    QLineEdit* edit_;
};

} // namespace zantor::gui
