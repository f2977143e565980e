/*
 * Picks a reader for a workbook file by its leading bytes and its package contents, and reads one
 * sheet found by a case-insensitive name. OpenWorkbook checks the file, reads up to eight bytes
 * and either hands the path to XlsReader or opens a ZipPackage and picks OdsReader or XlsxReader
 * from its entries. ReadWorksheet diverts comma-separated files first, then matches the table name
 * against the reader's sheet names before reading.
 */
#include "workbook/Workbook.h"

#include "platform/FileRead.h"
#include "workbook/CsvSheet.h"
#include "workbook/OdsReader.h"
#include "workbook/SheetBuilder.h"
#include "workbook/XlsReader.h"
#include "workbook/XlsxReader.h"

#include <algorithm>
#include <fstream>

namespace zantor::workbook {

namespace {

constexpr std::string_view kCompoundFileSignature = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr std::string_view kZipSignature = "PK\x03\x04";
constexpr std::string_view kEmptyZipSignature = "PK\x05\x06";
constexpr std::string_view kOdsMimeType = "application/vnd.oasis.opendocument.spreadsheet";

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

std::unique_ptr<WorkbookReader> OpenWorkbook(const std::filesystem::path& file) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) Fail(file, "there is no such file");
    if (!std::filesystem::is_regular_file(file, error)) Fail(file, "it is not a file");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (!error) CheckFileSize(file, size, kMaxTableFileBytes, "workbook");
    std::ifstream in(file, std::ios::binary);
    char head[8] = {};
    in.read(head, sizeof head);
    if (!in && !in.eof()) Fail(file, "the file cannot be read");
    // gcount gives the bytes actually read, so a file shorter than eight bytes yields a shorter
    // signature that matches none of the signatures and is refused; reaching the end alone is not
    // a read failure.
    const std::string_view signature(head, static_cast<std::size_t>(in.gcount()));

    if (signature == kCompoundFileSignature) return std::make_unique<XlsReader>(file);
    const std::string_view notWorkbook = "it is not an .xls, .xlsx or .ods workbook";
    if (signature.substr(0, 4) != kZipSignature && signature.substr(0, 4) != kEmptyZipSignature)
        Fail(file, notWorkbook);

    auto package = std::make_unique<ZipPackage>(file);
    // A mimetype entry decides alone: any content but the spreadsheet type is refused, even if the
    // package also has _rels/.rels.
    if (package->Has("mimetype")) {
        const std::string mimeType = package->Read("mimetype");
        if (mimeType == kOdsMimeType) return std::make_unique<OdsReader>(std::move(package));
        Fail(file, notWorkbook);
    }
    if (package->Has("_rels/.rels")) return std::make_unique<XlsxReader>(std::move(package));
    Fail(file, notWorkbook);
}

std::optional<std::string> FindSheetName(const std::vector<std::string>& sheetNames,
                                         std::string_view tableName) {
    // The four-iterator std::equal also requires equal lengths, so "sdo" never matches "sdo2";
    // Lower folds only ASCII A to Z and leaves other bytes compared as they are.
    for (const std::string& name : sheetNames)
        if (std::equal(name.begin(), name.end(), tableName.begin(), tableName.end(),
                       [](char a, char b) { return Lower(a) == Lower(b); }))
            return name;
    return std::nullopt;
}

std::optional<Worksheet> ReadWorksheet(const std::filesystem::path& file, std::string_view tableName) {
    // Files IsCsvFile accepts skip the signature check and are never opened as a workbook.
    if (IsCsvFile(file)) return ReadCsvSheet(file, std::string(tableName));
    const std::unique_ptr<WorkbookReader> reader = OpenWorkbook(file);
    const std::optional<std::string> name = FindSheetName(reader->SheetNames(), tableName);
    if (!name) return std::nullopt;
    return reader->ReadSheet(*name);
}

} // namespace zantor::workbook
