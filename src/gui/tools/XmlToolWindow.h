#pragma once

#include "tools/XmlToolForm.h"

#include <QDialog>

class QPushButton;
class QTreeView;

namespace zantor::gui {

class EditXmlDialog;
class XmlTreeModel;

// "XML Reader & Writer": an XML file as a tree, single node texts edited in the one-line dialog's
// Edit XML mode, the tree written back into the project folder.
class XmlToolWindow : public QDialog {
    Q_OBJECT
public:
    XmlToolWindow(XmlToolForm& form, EditXmlDialog& lineDialog, QWidget* parent = nullptr);

    XmlToolForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OpenFile();
    void FullExpand();
    void EditNode();
    void Write();

    XmlToolForm& form_;
    EditXmlDialog& lineDialog_;
    XmlTreeModel* model_;
    QTreeView* tree_;
    QPushButton* open_;
    QPushButton* write_;
};

} // namespace zantor::gui
