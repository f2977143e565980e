#include "canopen/workbook/XlsReader.h"

#include "canopen/workbook/SheetBuilder.h"

#include <algorithm>
#include <cmath>
#include <freexl.h>

namespace zantor::workbook {

namespace {

std::string Reason(int code) {
    switch (code) {
    case FREEXL_FILE_NOT_FOUND:
        return "the file cannot be opened";
    case FREEXL_INSUFFICIENT_MEMORY:
        return "there is not enough memory";
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return "its compound file structure is damaged";
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "it holds no Excel workbook";
    case FREEXL_INVALID_CHARACTER:
    case FREEXL_UNSUPPORTED_CHARSET:
        return "its text is in an unsupported character set";
    default:
        return "its Excel data is damaged (FreeXL error " + std::to_string(code) + ")";
    }
}

} // namespace

XlsReader::XlsReader(const std::filesystem::path& file) : file_(file) {
    const int opened = freexl_open(file.c_str(), &handle_);
    if (opened != FREEXL_OK) {
        // FreeXL wants its handle closed even when opening failed.
        if (handle_) freexl_close(handle_);
        handle_ = nullptr;
        Fail(file_, Reason(opened));
    }
    unsigned int info = 0;
    if (freexl_get_info(handle_, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK &&
        info == FREEXL_BIFF_OBFUSCATED) {
        freexl_close(handle_);
        handle_ = nullptr;
        Fail(file_, "it is protected by a password");
    }
    unsigned int count = 0;
    freexl_get_info(handle_, FREEXL_BIFF_SHEET_COUNT, &count);
    for (unsigned int i = 0; i < count && i <= 0xFFFF; ++i) {
        const char* name = nullptr;
        if (freexl_get_worksheet_name(handle_, static_cast<unsigned short>(i), &name) != FREEXL_OK || !name) {
            freexl_close(handle_);
            handle_ = nullptr;
            Fail(file_, "the name of its sheet " + std::to_string(i + 1) + " cannot be read");
        }
        names_.emplace_back(name);
    }
}

XlsReader::~XlsReader() {
    if (handle_) freexl_close(handle_);
}

std::vector<std::string> XlsReader::SheetNames() {
    return names_;
}

Worksheet XlsReader::ReadSheet(const std::string& name) {
    const auto found = std::find(names_.begin(), names_.end(), name);
    if (found == names_.end()) Fail(file_, "it has no sheet '" + name + "'");
    SheetBuilder builder(file_, name);
    const auto index = static_cast<unsigned short>(found - names_.begin());

    unsigned int rows = 0;
    unsigned short columns = 0;
    int status = freexl_select_active_worksheet(handle_, index);
    if (status == FREEXL_OK) status = freexl_worksheet_dimensions(handle_, &rows, &columns);
    if (status != FREEXL_OK) builder.Fail("cannot be read: " + Reason(status));

    // FreeXL's dimensions are counts of rows and columns, not the last indexes its header speaks of.
    for (unsigned int row = 0; row < rows; ++row) {
        builder.StartRow(row + 1);
        for (unsigned short column = 0; column < columns; ++column) {
            FreeXL_CellValue cell;
            status = freexl_get_cell_value(handle_, row, column, &cell);
            if (status != FREEXL_OK)
                builder.Fail("has cell " + CellName(row + 1, column + 1u) +
                             " that cannot be read: " + Reason(status));
            switch (cell.type) {
            case FREEXL_CELL_NULL:
                break;
            case FREEXL_CELL_INT:
                builder.Put(column + 1u, 1, std::to_string(cell.value.int_value));
                break;
            case FREEXL_CELL_DOUBLE:
                if (!std::isfinite(cell.value.double_value))
                    builder.Fail("has cell " + CellName(row + 1, column + 1u) + " holding no valid number");
                builder.Put(column + 1u, 1, NumberText(cell.value.double_value));
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_DATE: // dates and times as FreeXL renders them
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                builder.Put(column + 1u, 1, cell.value.text_value ? cell.value.text_value : "");
                break;
            default:
                builder.Fail("has cell " + CellName(row + 1, column + 1u) + " of unknown type " +
                             std::to_string(cell.type));
            }
        }
        builder.EndRow();
    }
    return std::move(builder).Finish();
}

} // namespace zantor::workbook
