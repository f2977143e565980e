#pragma once

#include "workbook/CellText.h"
#include "workbook/Workbook.h"
#include "workbook/ZipPackage.h"

#include <map>

namespace zantor::workbook {

// An Office Open XML workbook (.xlsx, .xlsm): the sheet list of the main part, its relationships
// (relative or absolute targets), shared and inline strings, numbers (dates by their cell's number
// format), booleans, errors and formula results. The sheet and its shared strings are streamed.
class XlsxReader : public WorkbookReader {
public:
    explicit XlsxReader(std::unique_ptr<ZipPackage> package);

    std::vector<std::string> SheetNames() override;
    Worksheet ReadSheet(const std::string& name) override;

private:
    struct Relationship {
        std::string type;
        std::string part;
    };
    struct Sheet {
        std::string name;
        std::string relationshipId;
    };
    std::map<std::string, Relationship> ReadRelationships(const std::string& sourcePart) const;
    const std::vector<std::string>& SharedStrings();
    // The shape of each cell format (the cells' s attribute) by its number format.
    const std::vector<NumberShape>& StyleShapes();

    std::unique_ptr<ZipPackage> package_;
    std::string workbookPart_;
    std::map<std::string, Relationship> workbookLinks_;
    std::vector<Sheet> sheets_;
    std::optional<std::vector<std::string>> sharedStrings_;
    std::optional<std::vector<NumberShape>> styleShapes_;
    bool date1904_ = false;
};

} // namespace zantor::workbook
