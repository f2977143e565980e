#pragma once

#include "canopen/EmcyWordForm.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QTabWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

// "Define EMCY Word": one page per bus side, each with the tree of its words and the fields of the
// selected word or bit. The form holds the table and does every command.
class EmcyWordWindow : public QDialog {
    Q_OBJECT
public:
    EmcyWordWindow(EmcyWordForm& form, Prompter& prompter, QWidget* parent = nullptr);

    EmcyWordForm& form() { return form_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct PageControls {
        QTreeWidget* tree = nullptr;
        QGroupBox* wordGroup = nullptr;
        QGroupBox* bitGroup = nullptr;
        std::array<QLineEdit*, EmcyWordForm::FieldCount> edits{};
        std::vector<std::string> shownLabels; // the word labels the tree holds now
    };

    QWidget* BuildPage(std::size_t list);
    void render();
    void renderPage(std::size_t list);
    void renderTree(std::size_t list);
    // The absolute index of a tree item: 17 nodes per word, the word node first.
    static std::optional<std::size_t> NodeIndex(QTreeWidgetItem* item);

    void SelectionChanged(std::size_t list, QTreeWidgetItem* item);
    void NewWord(std::size_t list);
    void ModifyNode(std::size_t list);
    void DeleteWord(std::size_t list);
    void Confirm();
    void ExportTable();
    void ImportTable();

    EmcyWordForm& form_;
    Prompter& prompter_;
    QIcon wordIcon_;
    QIcon bitIcon_;
    QTabWidget* tabs_;
    std::array<PageControls, EmcyWordForm::kListCount> pages_;
    bool rendering_ = false;
};

} // namespace zantor::gui
