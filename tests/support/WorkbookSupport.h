#pragma once

// Workbooks written by the tests: any zip archive, and the least .xlsx the reader takes.

#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zantor::test {

// Archive members, name and content, in order.
using ZipParts = std::vector<std::pair<std::string, std::string>>;

inline void WriteZip(const std::filesystem::path& path, const ZipParts& parts) {
    int error = 0;
    zip_t* archive = zip_open(path.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, data] : parts) {
        zip_source_t* source = zip_source_buffer(archive, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// An .xlsx of one sheet: its name, its whole worksheet part, the relationship target naming that part,
// and shared strings (<si> elements) when there are any.
inline ZipParts XlsxParts(const std::string& sheetName, const std::string& worksheet,
                          const std::string& target = "worksheets/sheet1.xml",
                          const std::string& sharedStrings = "") {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    ZipParts parts = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml", "<workbook xmlns:r=\"" + rel + "\"><sheets><sheet name=\"" + sheetName +
                                "\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/worksheets/sheet1.xml", worksheet},
    };
    std::string links =
        "<Relationship Id=\"rId1\" Type=\"" + rel + "/worksheet\" Target=\"" + target + "\"/>";
    if (!sharedStrings.empty()) {
        links +=
            "<Relationship Id=\"rId2\" Type=\"" + rel + "/sharedStrings\" Target=\"sharedStrings.xml\"/>";
        parts.push_back({"xl/sharedStrings.xml", "<sst>" + sharedStrings + "</sst>"});
    }
    parts.push_back({"xl/_rels/workbook.xml.rels", "<Relationships>" + links + "</Relationships>"});
    return parts;
}

} // namespace zantor::test
