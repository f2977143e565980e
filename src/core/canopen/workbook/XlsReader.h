#pragma once

#include "canopen/workbook/Workbook.h"

namespace zantor::workbook {

// An Excel 97-2003 workbook (.xls), read through FreeXL. FreeXL reports a boolean cell as the
// number 1 or 0, so such a cell reads "1" or "0" here; a date or time reads as FreeXL renders it.
// FreeXL crashes on some damaged files, so it runs in a child process of its own for each reading;
// a crash, a hang or garbled output there is the program's error here.
class XlsReader : public WorkbookReader {
public:
    explicit XlsReader(const std::filesystem::path& file);

    std::vector<std::string> SheetNames() override;
    Worksheet ReadSheet(const std::string& name) override;

private:
    std::filesystem::path file_;
    std::vector<std::string> names_;
};

} // namespace zantor::workbook
