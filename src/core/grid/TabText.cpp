/*
 * Reads and writes tab-separated clipboard text with spreadsheet quoting. The reader walks the
 * text once and collects fields into rows, and AppendTabField quotes only those cells that the
 * reader would otherwise split or unquote.
 */
#include "grid/TabText.h"

namespace zantor::grid {

std::vector<std::vector<std::string>> ParseTabText(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool fieldStart = true;
    auto endField = [&] {
        row.push_back(std::move(field));
        field.clear();
        fieldStart = true;
    };
    auto endRow = [&] {
        endField();
        rows.push_back(std::move(row));
        row.clear();
    };
    // "a\tb\n" gives one row {a, b}, "a\t" gives {a, ""}, "\n" gives one row holding one empty
    // field, and empty text gives no rows.
    while (i < n) {
        char c = text[i];
        // A quote opens a quoted field only at a field's start. An unclosed one runs to the end of
        // the text without error, and characters after the closing quote join the same field.
        if (fieldStart && c == '"') {
            fieldStart = false;
            ++i;
            while (i < n) {
                if (text[i] == '"') {
                    if (i + 1 < n && text[i + 1] == '"') {
                        field += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text[i++];
            }
            continue;
        }
        fieldStart = false;
        if (c == '\t') {
            endField();
            ++i;
        } else if (c == '\r' || c == '\n') {
            endRow();
            i += (c == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
        } else {
            field += c;
            ++i;
        }
    }
    // The last line needs no line end; a text ending with one has no further row.
    if (!fieldStart || !row.empty()) endRow();
    return rows;
}

void AppendTabField(std::string& out, std::string_view cell) {
    if (cell.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out += cell;
        return;
    }
    out += '"';
    for (char c : cell) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace zantor::grid
