#pragma once

#include "workbook/Workbook.h"

namespace zantor::workbook {

// An Excel workbook (.xls): BIFF8 as Excel 97 and later and LibreOffice write it, and BIFF5/7 of
// Excel 5.0/95, read from the compound file by our own record reader. It takes what users' files
// hold: shared strings (also those continued across records), texts, numbers and RK numbers,
// booleans, error values, formula results (their text in the STRING record after them) and dates
// by the cell's number format.
// Each sheet is read from the file as it is when asked for, not as it was when the workbook was opened.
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
