#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor {

class Prompter;

// The behaviour of the "Select String" window: up to 1000 strings of an XML strings file, listed
// by index, and the index the user picked last.
class SelectStringForm {
public:
    enum class Column { Index, String, Count };
    static constexpr std::size_t kColumnCount = static_cast<std::size_t>(Column::Count);
    static constexpr std::size_t kRowCount = 1000;

    static constexpr const char* kCaption = "Select String";
    static constexpr const char* kNotFound = "File strings XML not found";
    static constexpr const char* kLabelStart = "Sel str:";
    static constexpr const char* kLabelPrefix = "Sel str: ";
    // Column titles, indexed by Column.
    static const std::array<const char*, kColumnCount> kColumnTitles;

    explicit SelectStringForm(Prompter& prompter);

    // The strings file: a root element whose child at position i holds the string with index i.
    // Empty unless a caller sets it.
    std::filesystem::path stringsFile;

    // Each showing: the rows emptied, then the strings read from the file. A missing file shows
    // "File strings XML not found"; an unreadable one "Error in reading file XML".
    void Show();

    // The user selected a row (0 to 999): recorded at once, whether the window then closes with
    // OK or with Cancel.
    void SelectRow(std::size_t row);

    // The index last selected; 0 at start. The window puts its current row there when shown.
    std::size_t selectedIndex() const { return selectedIndex_; }
    const std::string& label() const { return label_; }

    std::size_t RowCount() const { return kRowCount; }
    std::string Cell(std::size_t row, Column column) const;

private:
    Prompter& prompter_;
    std::vector<std::string> strings_ = std::vector<std::string>(kRowCount);
    std::size_t selectedIndex_ = 0;
    std::string label_ = kLabelStart;
};

} // namespace zantor
