#pragma once

#include "workbook/Workbook.h"
#include "workbook/ZipPackage.h"

namespace zantor::workbook {

// An OpenDocument spreadsheet (.ods): the tables of content.xml with their repeated rows and cells,
// number, boolean, date, time, error and text values.
class OdsReader : public WorkbookReader {
public:
    explicit OdsReader(std::unique_ptr<ZipPackage> package);

    std::vector<std::string> SheetNames() override;
    Worksheet ReadSheet(const std::string& name) override;

private:
    // The element and attribute names with the prefixes content.xml binds to the OpenDocument namespaces.
    struct Names {
        std::string table, tableName, row, rowsRepeated, cell, coveredCell, columnsRepeated;
        std::string headerRows, rowGroup, rows;
        std::string valueType, value, booleanValue, stringValue, dateValue, timeValue, calcValueType,
            annotation;
        std::string p, h, s, c, tab, lineBreak, note;
    };

    std::unique_ptr<ZipPackage> package_;
    xml::Document doc_;
    Names names_;
    std::vector<xml::Node> tables_;
};

} // namespace zantor::workbook
