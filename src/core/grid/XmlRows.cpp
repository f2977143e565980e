#include "grid/XmlRows.h"

#include "platform/AppError.h"

#include <algorithm>
#include <cstring>

namespace zantor::grid {

std::optional<ReadStop> ReadRows(pugi::xml_node parent, const Schema& schema,
                                 const std::function<bool(const RowRecord&)>& take) {
    const std::size_t columns = schema.columns.size();
    RowRecord record;
    record.values.resize(columns);
    // The attribute name of each column, null for a column with none or with a name no attribute can
    // bear (a zero byte in it), so the name is compared without being measured.
    std::vector<const char*> names(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& attribute = schema.columns[c].attribute;
        if (!attribute.empty() && attribute.find('\0') == std::string::npos) names[c] = attribute.c_str();
    }
    // Each row's attributes are read in one pass and matched to the columns by name, instead of a
    // search by name per column; the first of two attributes of one name counts, as such a search
    // would find it.
    std::vector<const char*> found(columns);
    for (pugi::xml_node node = parent.first_child(); node; node = node.next_sibling()) {
        std::fill(record.values.begin(), record.values.end(), std::string_view());
        record.read = 0;
        std::optional<std::string> failure;
        if (node.type() != pugi::node_element) {
            failure = "it is not an element";
        } else {
            std::fill(found.begin(), found.end(), nullptr);
            // A file as we write it holds the columns in order, so the next column is tried first.
            std::size_t next = 0;
            for (pugi::xml_attribute a = node.first_attribute(); a; a = a.next_attribute()) {
                const char* name = a.name();
                for (std::size_t k = 0; k < columns; ++k) {
                    const std::size_t c = next + k < columns ? next + k : next + k - columns;
                    if (!found[c] && names[c] && std::strcmp(name, names[c]) == 0) {
                        found[c] = a.value();
                        next = c + 1 < columns ? c + 1 : 0;
                        break;
                    }
                }
            }
            for (const Column& column : schema.columns) {
                if (!column.attribute.empty()) {
                    if (const char* value = found[record.read]) {
                        record.values[record.read] = value;
                    } else if (column.required) {
                        failure = "the attribute \"" + column.attribute + "\" is missing";
                        break;
                    }
                }
                ++record.read;
            }
        }
        try {
            if (!take(record)) return std::nullopt;
        } catch (const AppError& e) {
            // The row's own values are judged in the order they were read, before what was missing.
            failure = e.what();
        }
        if (failure) return ReadStop{record.position, *failure};
        ++record.position;
    }
    return std::nullopt;
}

RowWriter::RowWriter(const Schema& schema) : row_("row", xml::Name::Kind::Element) {
    for (std::size_t c = 0; c < schema.columns.size(); ++c) {
        const std::string& name = schema.columns[c].attribute;
        if (!name.empty()) attributes_.emplace_back(c, xml::Name(name, xml::Name::Kind::Attribute));
    }
}

namespace {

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

void RowWriter::Write(xml::Writer& writer, std::span<const std::string> values) const {
    WriteRow(writer, row_, attributes_, values);
}

void RowWriter::Write(xml::Writer& writer, std::span<const std::string_view> values) const {
    WriteRow(writer, row_, attributes_, values);
}

std::string DescribeStop(const ReadStop& stop, const std::string& element) {
    return "Row " + std::to_string(stop.position + 1) + " of " + element + ": " + stop.reason;
}

} // namespace zantor::grid
