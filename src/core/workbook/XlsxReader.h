#pragma once

#include "workbook/CellText.h"
#include "workbook/Workbook.h"
#include "workbook/ZipPackage.h"

#include <map>

namespace zantor::workbook {

// Every shared string in one text, each found by where it ends: millions of short ones cost four bytes
// each beside their text, not a string object apiece.
struct SharedStringTable {
    std::string text;
    std::vector<std::uint32_t> ends;
    std::size_t size() const { return ends.size(); }
    std::string_view operator[](std::size_t i) const {
        const std::uint32_t start = i == 0 ? 0 : ends[i - 1];
        return std::string_view(text).substr(start, ends[i] - start);
    }
};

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
    const SharedStringTable& SharedStrings();
    // The shape of each cell format (the cells' s attribute) by its number format.
    const std::vector<NumberShape>& StyleShapes();

    std::unique_ptr<ZipPackage> package_;
    std::string workbookPart_;
    std::map<std::string, Relationship> workbookLinks_;
    std::vector<Sheet> sheets_;
    std::optional<SharedStringTable> sharedStrings_;
    std::optional<std::vector<NumberShape>> styleShapes_;
    bool date1904_ = false;
};

} // namespace zantor::workbook
