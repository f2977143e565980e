#pragma once

#include "workbook/Workbook.h"
#include "workbook/ZipPackage.h"

namespace zantor::workbook {

// An OpenDocument spreadsheet (.ods): the tables of content.xml with their repeated rows and cells,
// number, boolean, date, time, error and text values. content.xml is streamed, once for the sheet names
// and once for the sheet read, so the document is never held whole.
class OdsReader : public WorkbookReader {
public:
    explicit OdsReader(std::unique_ptr<ZipPackage> package);

    std::vector<std::string> SheetNames() override;
    Worksheet ReadSheet(const std::string& name) override;

private:
    std::unique_ptr<ZipPackage> package_;
    std::vector<std::string> sheetNames_;
};

} // namespace zantor::workbook
