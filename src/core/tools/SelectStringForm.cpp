/*
 * Holds the 1000 row strings of the Select String grid. Show empties them and refills them by
 * child position from stringsFile, reporting a read failure through the prompter. SelectRow
 * records the picked index and its label, and Cell serves both columns to the grid.
 */
#include "tools/SelectStringForm.h"

#include "platform/Ports.h"
#include "xmlfile/XmlFile.h"

#include <algorithm>

namespace zantor {

const std::array<const char*, SelectStringForm::kColumnCount> SelectStringForm::kColumnTitles = {"Index",
                                                                                                 "String"};

SelectStringForm::SelectStringForm(Prompter& prompter) : prompter_(prompter) {}

void SelectStringForm::Show() {
    // The rows are emptied first, so a missing or shorter file leaves no strings from an earlier
    // showing.
    std::fill(strings_.begin(), strings_.end(), std::string());
    const xml::ReadResult result = xml::ReadFile(stringsFile, [this](xml::Node root) {
        // By position; only the first 1000 strings have a row.
        std::size_t i = 0;
        for (xml::Node child = root.FirstChild(); child && i < kRowCount; child = child.NextSibling())
            strings_[i++] = child.Text();
    });
    if (std::string text = xml::ReadMessage(result, {kNotFound, xml::kReadError}); !text.empty())
        prompter_.Message(text);
}

void SelectStringForm::SelectRow(std::size_t row) {
    // Rows past 999 are ignored, keeping the last index and label.
    if (row >= kRowCount) return;
    selectedIndex_ = row;
    // Row 12 gives "Sel str: 12".
    label_ = kLabelPrefix + std::to_string(row);
}

std::string SelectStringForm::Cell(std::size_t row, Column column) const {
    if (row >= kRowCount) return {};
    return column == Column::Index ? std::to_string(row) : strings_[row];
}

} // namespace zantor
