/*
 * Writes and reads comma-separated text. The two writers share one quoting rule: the export form
 * ends every field with a comma, while the spreadsheet form puts commas only between fields. The
 * reader walks the text once as a small state machine and hands each record, with the line it
 * starts on, to a callback; ParseCsv collects those records. CsvSeparator looks for the separator
 * before a read.
 */
#include "grid/Csv.h"

#include "platform/AppError.h"
#include "platform/AtomicFile.h"

namespace zantor::grid {

namespace {

void AppendField(std::string& out, const std::string& field) {
    // Quoting is needed only for a comma, a quote or a line break; a"b becomes "a""b".
    if (field.find_first_of(",\"\r\n") == std::string::npos) {
        out += field;
        return;
    }
    out += '"';
    for (char c : field) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

} // namespace

std::string CsvText(const CsvLines& lines) {
    std::string out;
    for (const auto& fields : lines) {
        for (const std::string& field : fields) {
            AppendField(out, field);
            // Because of the trailing comma, the row {"a","b"} is written as a,b, and reads back
            // with a third, empty field.
            out += ',';
        }
        out += "\r\n";
    }
    return out;
}

std::string SpreadsheetCsvText(const CsvLines& lines) {
    std::string out;
    for (const auto& fields : lines) {
        for (std::size_t i = 0; i < fields.size(); ++i) {
            // Here {"a","b"} becomes a,b with no trailing comma.
            if (i) out += ',';
            AppendField(out, fields[i]);
        }
        out += "\r\n";
    }
    return out;
}

std::vector<CsvRecord> ParseCsv(std::string_view text, char separator) {
    std::vector<CsvRecord> records;
    ForEachCsvRecord(
        text, [&](CsvRecord& record) { records.push_back(std::move(record)); }, separator);
    return records;
}

void ForEachCsvRecord(std::string_view text, const std::function<void(CsvRecord&)>& take, char separator) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    CsvRecord record{1, {}};
    std::string field;
    std::size_t line = 1;
    bool atFieldStart = true; // a quote here opens a quoted field
    bool hasContent = false;  // the line holds a field, even an empty one before a comma
    auto endRecord = [&] {
        // A line with nothing on it makes no record, while a line holding only a comma yields two
        // empty fields.
        if (hasContent) {
            record.fields.push_back(std::move(field));
            take(record);
        }
        field.clear();
        // line was already advanced past the line end, so the next record starts on the following
        // line, including after line breaks inside a quoted field.
        record = CsvRecord{line, {}};
        atFieldStart = true;
        hasContent = false;
    };
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        // A quote opens a quoted field only at the start of a field. Elsewhere it is kept as text,
        // and text after a closing quote joins the same field, so "ab"c reads as abc.
        if (c == '"' && atFieldStart) {
            const std::size_t opened = line;
            for (++i;; ++i) {
                if (i >= text.size())
                    throw AppError("Line " + std::to_string(opened) + ": a quoted field is not closed");
                if (text[i] == '"') {
                    if (i + 1 < text.size() && text[i + 1] == '"') {
                        field += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                if (text[i] == '\n') ++line;
                field += text[i];
            }
            atFieldStart = false;
            hasContent = true;
        } else if (c == separator) {
            record.fields.push_back(std::move(field));
            field.clear();
            atFieldStart = true;
            hasContent = true;
            ++i;
        } else if (c == '\n' || (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) {
            i += c == '\r' ? 2 : 1;
            ++line;
            endRecord();
        } else {
            field += c;
            atFieldStart = false;
            hasContent = true;
            ++i;
        }
    }
    endRecord();
}

char CsvSeparator(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    bool atFieldStart = true;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ',' || c == ';') return c;
        if (c == '"' && atFieldStart) {
            // To the closing quote; a doubled quote stays inside.
            for (++i; i < text.size(); ++i) {
                if (text[i] != '"') continue;
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    ++i;
                    continue;
                }
                break;
            }
            atFieldStart = false;
            continue;
        }
        // Only the start of the text or a line break begins a field that a quote can open here,
        // because the first separator found ends the search.
        atFieldStart = c == '\n' || c == '\r';
    }
    return ',';
}

void WriteCsvFile(const std::filesystem::path& file, const CsvLines& lines) {
    WriteFileAtomic(file, CsvText(lines));
}

} // namespace zantor::grid
