#pragma once

#include "grid/Table.h"

#include <QDialog>

#include <functional>
#include <vector>

class QTabWidget;
class QVBoxLayout;

namespace zantor {
class Prompter;
}

namespace zantor::gui {

class GridModel;
class GridView;

// A table editor with one grid per page and the bottom panel "OK", "Cancel", "Export", "Import".
// The form does the work; this window only shows its tables and forwards the buttons.
class GridEditorWindow : public QDialog {
    Q_OBJECT
public:
    struct Page {
        const char* caption;
        const char* gridName;
        grid::Table* table;
    };
    struct Actions {
        std::function<void()> load;
        std::function<bool()> ok;
        std::function<void()> exportTable;
        std::function<bool()> import;
        std::size_t* currentPage;
    };

    GridEditorWindow(Prompter& prompter, const char* objectName, const char* caption, std::vector<Page> pages,
                     Actions actions, QWidget* parent = nullptr);
    ~GridEditorWindow() override;

    GridView* grid(std::size_t page) const { return grids_[page]; }

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    // Sets the column widths for the window's size; shown and after every resize.
    virtual void layOutColumns() {}
    // Widgets above a page's grid go here.
    QVBoxLayout* pageLayout(std::size_t page) const { return layouts_[page]; }
    // After the tables changed wholesale.
    void reloadGrids();

private:
    void Confirm();
    void ExportTable();
    void ImportTable();

    Prompter& prompter_;
    Actions actions_;
    QTabWidget* tabs_;
    std::vector<GridModel*> models_;
    std::vector<GridView*> grids_;
    std::vector<QVBoxLayout*> layouts_;
};

} // namespace zantor::gui
