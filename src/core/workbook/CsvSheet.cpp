#include "workbook/CsvSheet.h"

#include "grid/Csv.h"
#include "platform/AppError.h"
#include "workbook/SheetBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zantor::workbook {

Worksheet CsvSheet(std::string_view text, const std::filesystem::path& file, std::string sheetName) {
    std::vector<grid::CsvRecord> lines;
    try {
        // Spreadsheet programs write ";" where the decimal mark is the comma.
        lines = grid::ParseCsv(text, grid::CsvSeparator(text));
    } catch (const AppError& e) {
        Fail(file, e.what());
    }
    SheetBuilder sheet(file, std::move(sheetName));
    // A line break inside a quoted field starts no row, so the rows after it stand that many lines up.
    std::size_t breaksBefore = 0;
    for (const grid::CsvRecord& line : lines) {
        sheet.StartRow(line.line - breaksBefore);
        for (std::size_t c = 0; c < line.fields.size(); ++c) {
            const std::string& field = line.fields[c];
            if (!field.empty()) sheet.Put(c + 1, 1, field);
            breaksBefore += static_cast<std::size_t>(std::count(field.begin(), field.end(), '\n'));
        }
        sheet.EndRow();
    }
    return std::move(sheet).Finish();
}

Worksheet ReadCsvSheet(const std::filesystem::path& file, std::string sheetName) {
    std::error_code error;
    if (!std::filesystem::exists(file, error)) Fail(file, "there is no such file");
    if (!std::filesystem::is_regular_file(file, error)) Fail(file, "it is not a file");
    const std::uintmax_t size = std::filesystem::file_size(file, error);
    if (error) Fail(file, "the file cannot be read");
    if (size > kMaxPartBytes) Fail(file, "it is larger than " + std::to_string(kMaxPartBytes >> 20) + " MiB");
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(file, "the file cannot be read");
    std::string text(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) Fail(file, "the file cannot be read");
    return CsvSheet(text, file, std::move(sheetName));
}

bool IsCsvFile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".csv";
}

} // namespace zantor::workbook
