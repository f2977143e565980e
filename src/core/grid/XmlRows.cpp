/*
 * Writes a table's rows as XML elements through a schema, and words a stopped read for the user.
 */
#include "grid/XmlRows.h"

#include "platform/AppError.h"

#include <algorithm>
#include <cstring>

namespace zantor::grid {

namespace {

// Each named column gives one attribute, and a column past the end of values gets an empty value.
template <class Text>
void WriteRow(xml::Writer& writer, const xml::Name& row,
              const std::vector<std::pair<std::size_t, xml::Name>>& attributes,
              std::span<const Text> values) {
    writer.Start(row);
    for (const auto& [column, name] : attributes)
        writer.Attribute(name,
                         column < values.size() ? std::string_view(values[column]) : std::string_view());
    writer.End();
}

} // namespace

// Columns with an empty attribute name are skipped, and each kept name carries its column index.
RowWriter::RowWriter(const Schema& schema) : row_("row", xml::Name::Kind::Element) {
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const std::string& name = schema.columns[c].attribute;
        if (!name.empty()) attributes_.emplace_back(c, xml::Name(name, xml::Name::Kind::Attribute));
    }
}

void RowWriter::Write(xml::Writer& writer, std::span<const std::string> values) const {
    WriteRow(writer, row_, attributes_, values);
}

void RowWriter::Write(xml::Writer& writer, std::span<const std::string_view> values) const {
    WriteRow(writer, row_, attributes_, values);
}

// position counts from 0, so position 2 reads "Row 3".
std::string DescribeStop(const ReadStop& stop, const std::string& element) {
    return "Row " + std::to_string(stop.position + 1) + " of " + element + ": " + stop.reason;
}

} // namespace zantor::grid
