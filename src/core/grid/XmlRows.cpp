#include "grid/XmlRows.h"

#include "platform/AppError.h"

#include <algorithm>
#include <cstring>

namespace zantor::grid {

namespace {

// A name as pugixml hands it (ending in a zero byte) or as a view.
bool SameName(const char* name, const std::string& expected) {
    return std::strcmp(name, expected.c_str()) == 0;
}
bool SameName(std::string_view name, const std::string& expected) {
    return name.size() == expected.size() && xml::SameBytes(name.data(), expected.data(), name.size());
}

} // namespace

template <class Node>
std::optional<ReadStop> ReadRows(Node parent, const Schema& schema,
                                 const std::function<bool(const RowRecord&)>& take) {
    const std::size_t columns = schema.columns.size();
    RowRecord record;
    record.values.resize(columns);
    // The attribute name of each column, none for a column without one or with a name no attribute can
    // bear (a zero byte in it).
    std::vector<std::optional<std::string>> names(columns);
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& attribute = schema.columns[c].attribute;
        if (!attribute.empty() && attribute.find('\0') == std::string::npos) names[c] = attribute;
    }
    // Each row's attributes are read in one pass and matched to the columns by name, instead of a
    // search by name per column; the first of two attributes of one name counts, as such a search
    // would find it.
    std::vector<char> found(columns);
    const auto matches = [&](std::size_t c, const auto& name) {
        return !found[c] && names[c] && SameName(name, *names[c]);
    };
    for (Node node = parent.first_child(); node; node = node.next_sibling()) {
        std::fill(record.values.begin(), record.values.end(), std::string_view());
        record.read = 0;
        std::optional<std::string> failure;
        if (node.type() != pugi::node_element) {
            failure = "it is not an element";
        } else {
            std::fill(found.begin(), found.end(), 0);
            // A file as we write it holds the columns in order, so the column after the one matched
            // last is tried first.
            std::size_t next = 0;
            for (auto a = node.first_attribute(); a; a = a.next_attribute()) {
                const auto name = a.name();
                std::size_t c = next;
                if (c >= columns || !matches(c, name)) {
                    for (c = 0; c < columns && !matches(c, name); ++c) {
                    }
                    if (c == columns) continue;
                }
                found[c] = 1;
                record.values[c] = a.value();
                next = c + 1;
            }
            for (const Column& column : schema.columns) {
                if (!column.attribute.empty() && !found[record.read] && column.required) {
                    failure = "the attribute \"" + column.attribute + "\" is missing";
                    break;
                }
                ++record.read;
            }
            // Values of columns past a missing one are not part of the row read so far.
            for (std::size_t c = record.read; c < columns; ++c)
                record.values[c] = {};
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

template std::optional<ReadStop> ReadRows(pugi::xml_node, const Schema&,
                                          const std::function<bool(const RowRecord&)>&);
template std::optional<ReadStop> ReadRows(xml::FlatNode, const Schema&,
                                          const std::function<bool(const RowRecord&)>&);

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

std::string DescribeStop(const ReadStop& stop, const std::string& element) {
    return "Row " + std::to_string(stop.position + 1) + " of " + element + ": " + stop.reason;
}

} // namespace zantor::grid
