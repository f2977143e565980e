#pragma once

#include "canopen/workbook/Workbook.h"

namespace zantor::workbook {

// An Excel 97-2003 workbook (.xls), read through FreeXL. FreeXL reports a boolean cell as the
// number 1 or 0, so such a cell reads "1" or "0" here; a date or time reads as FreeXL renders it.
class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const std::filesystem::path& file);
    ~XlsReader() override;
    XlsReader(const XlsReader&) = delete;
    XlsReader& operator=(const XlsReader&) = delete;

    std::vector<std::string> SheetNames() override;
    Worksheet ReadSheet(const std::string& name) override;

private:
    std::filesystem::path file_;
    const void* handle_ = nullptr;
    std::vector<std::string> names_;
};

} // namespace zantor::workbook
