#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zantor::grid {

// Tab-separated text as spreadsheets put it on the clipboard: one line per row, a trailing line end
// adds no row, and a field that starts with a quote runs to its closing quote ("" is a quote).
std::vector<std::vector<std::string>> ParseTabText(std::string_view text);

// Appends a cell as a field of such text, quoted when it holds a tab, a line break or a quote.
void AppendTabField(std::string& out, std::string_view cell);

} // namespace zantor::grid
