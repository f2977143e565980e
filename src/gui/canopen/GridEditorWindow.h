#pragma once

#include "canopen/DirectionTablesEditor.h"
#include "canopen/EditorWindow.h"

#include <array>

class QVBoxLayout;

namespace zantor::gui {

class GridModel;
class GridView;

// A table editor with one grid per direction, sga and sgb, in which the user edits the form's tables in
// place.
class GridEditorWindow : public EditorWindow {
    Q_OBJECT
public:
    static constexpr std::size_t kPageCount = canopen::DirectionTablesEditor::kDirectionCount;

    GridView* grid(std::size_t page) const { return grids_[page]; }

protected:
    GridEditorWindow(canopen::DirectionTablesEditor& form, Prompter& prompter, const Frame& frame,
                     const std::array<const char*, kPageCount>& pageCaptions, QWidget* parent);
    ~GridEditorWindow() override;

    // The tables change wholesale (load, import), so the grids read them anew.
    void renderPages() override;
    // The cursor starts in the first data cell of each grid.
    void shown() override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Sets the column widths for the window's size; shown and after every resize.
    virtual void layOutColumns() {}
    // Widgets above a page's grid go here.
    QVBoxLayout* pageLayout(std::size_t page) const { return layouts_[page]; }

private:
    std::array<GridModel*, kPageCount> models_{};
    std::array<GridView*, kPageCount> grids_{};
    std::array<QVBoxLayout*, kPageCount> layouts_{};
};

} // namespace zantor::gui
