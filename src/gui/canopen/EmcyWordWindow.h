#pragma once

#include "canopen/EditorWindow.h"
#include "canopen/EmcyWordForm.h"

#include <QIcon>

#include <array>
#include <optional>
#include <string>
#include <vector>

class QGroupBox;
class QLineEdit;
class QTreeWidget;
class QTreeWidgetItem;

namespace zantor::gui {

// "Define EMCY Word": one page per bus side, each with the tree of its words and the fields of the
// selected word or bit. The form holds the table and does every command.
class EmcyWordWindow : public EditorWindow {
    Q_OBJECT
public:
    EmcyWordWindow(EmcyWordForm& form, Prompter& prompter, QWidget* parent = nullptr);

    EmcyWordForm& form() { return form_; }

protected:
    // The page's tree, its fields and its group captions.
    void renderPage(std::size_t list) override;

private:
    struct PageControls {
        QTreeWidget* tree = nullptr;
        QGroupBox* wordGroup = nullptr;
        QGroupBox* bitGroup = nullptr;
        std::array<QLineEdit*, EmcyWordForm::FieldCount> edits{};
        std::vector<std::string> shownLabels; // the word labels the tree holds now
    };

    QWidget* BuildPage(std::size_t list);
    void renderTree(std::size_t list);
    // The absolute index of a tree item: 17 nodes per word, the word node first.
    static std::optional<std::size_t> NodeIndex(QTreeWidgetItem* item);

    EmcyWordForm& form_;
    QIcon wordIcon_;
    QIcon bitIcon_;
    std::array<PageControls, EmcyWordForm::kListCount> pages_;
};

} // namespace zantor::gui
