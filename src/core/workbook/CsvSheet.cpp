#include "workbook/CsvSheet.h"

#include "grid/Csv.h"
#include "platform/AppError.h"
#include "workbook/SheetBuilder.h"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace zantor::workbook {

Worksheet CsvSheet(std::string_view text, const std::filesystem::path& file, std::string sheetName) {
    SheetBuilder sheet(file, std::move(sheetName));
    // A line break inside a quoted field starts no row, so the rows after it stand that many lines up.
    std::size_t breaksBefore = 0;
    // Row by row into the sheet, so that its limits stop a large text before all of it is held as fields.
    bool inSheet = false; // a refusal of the sheet's names the file already
    auto take = [&](const grid::CsvRecord& line) {
        inSheet = true;
        sheet.StartRow(line.line - breaksBefore);
        for (std::size_t c = 0; c < line.fields.size(); ++c) {
            const std::string& field = line.fields[c];
            if (!field.empty()) sheet.Put(c + 1, 1, field);
            breaksBefore += static_cast<std::size_t>(std::count(field.begin(), field.end(), '\n'));
        }
        sheet.EndRow();
        inSheet = false;
    };
    try {
        // Spreadsheet programs write ";" where the decimal mark is the comma.
        grid::ForEachCsvRecord(text, take, grid::CsvSeparator(text));
    } catch (const AppError& e) {
        if (inSheet) throw;
        Fail(file, e.what());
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
    // Read at its size: grown a piece at a time, the text would be held twice while it moves.
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), static_cast<std::streamsize>(size));
    if (in.bad()) Fail(file, "the file cannot be read");
    text.resize(static_cast<std::size_t>(in.gcount()));
    return CsvSheet(text, file, std::move(sheetName));
}

bool IsCsvFile(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    return extension == ".csv";
}

} // namespace zantor::workbook
