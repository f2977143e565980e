#include "grid/Csv.h"

#include "platform/AtomicFile.h"

namespace zantor::grid {

std::string CsvText(const CsvLines& lines) {
    std::string out;
    for (const auto& fields : lines) {
        for (const std::string& field : fields) {
            if (field.find_first_of(",\"\r\n") == std::string::npos) {
                out += field;
            } else {
                out += '"';
                for (char c : field) {
                    if (c == '"') out += '"';
                    out += c;
                }
                out += '"';
            }
            out += ',';
        }
        out += "\r\n";
    }
    return out;
}

void WriteCsvFile(const std::filesystem::path& file, const CsvLines& lines) {
    WriteFileAtomic(file, CsvText(lines));
}

} // namespace zantor::grid
