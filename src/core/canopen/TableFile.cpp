/*
 * Reads and writes the XML files of the CANopen tables through a grid::Schema of attributes.
 * ReadTableFile walks the root's children with grid::ReadRows, hands on each complete row and
 * records in a FileRead the row where a failed read stopped. Both SerializeTable overloads go
 * through WriteTable, which opens the root element, lets the caller write the rows with a
 * RowWriter built from the schema, and closes the root.
 */
#include "canopen/TableFile.h"

#include "platform/AppError.h"

#include <algorithm>

namespace zantor::canopen {

std::optional<std::size_t> FileRead::FirstUnread() const {
    std::optional<std::size_t> first = stopRow;
    // The earliest unread row is the smaller of stopRow and passedOver's front; for example,
    // stopRow 7 with passedOver {3, 9} gives 3.
    if (!passedOver.empty()) first = std::min(first.value_or(passedOver.front()), passedOver.front());
    // A file that did not even parse has no row read.
    if (Failed() && !first) first = 1;
    return first;
}

grid::Schema AttributeSchema(std::initializer_list<const char*> names) {
    grid::Schema schema;
    // Each name serves as both the column's title and its attribute.
    for (const char* name : names)
        schema.columns.push_back({.title = name, .attribute = name});
    return schema;
}

grid::Schema AttributeSchema(std::span<const std::string> names) {
    grid::Schema schema;
    for (const std::string& name : names)
        schema.columns.push_back({.title = name, .attribute = name});
    return schema;
}

FileRead ReadTableFile(const std::filesystem::path& file, const char* root, const grid::Schema& schema,
                       const std::function<void(const grid::RowRecord& row)>& take) {
    FileRead read;
    read.file = file;
    // The stop is checked once per element ReadFile hands over.
    read.result = xml::ReadFile(file, [&](xml::Node element) {
        std::optional<grid::ReadStop> stop = grid::ReadRows(element, schema, [&](const grid::RowRecord& row) {
            // A row that is not complete is dropped here without ending the read.
            if (row.Complete()) take(row);
            return true;
        });
        if (stop) {
            // The stop's position counts from 0, so position 0 becomes row 1.
            read.stopRow = stop->position + 1;
            // The throw leaves the callback and ends the read; stopRow is set first so that it is
            // kept.
            throw AppError(grid::DescribeStop(*stop, root));
        }
    });
    return read;
}

namespace {

// Shared by both overloads, so the root is started before and ended after whatever rows writeRows
// writes.
template <class Rows> std::string WriteTable(const char* root, const grid::Schema& schema, Rows writeRows) {
    const xml::Name rootName(root, xml::Name::Kind::Element);
    const grid::RowWriter rowWriter(schema);
    xml::Writer writer;
    writer.Start(rootName);
    writeRows(writer, rowWriter);
    writer.End();
    return writer.Take();
}

} // namespace

std::string SerializeTable(const char* root, const grid::Schema& schema,
                           const std::vector<std::vector<std::string>>& rows) {
    return WriteTable(root, schema, [&](xml::Writer& writer, const grid::RowWriter& rowWriter) {
        for (const std::vector<std::string>& values : rows)
            rowWriter.Write(writer, values);
    });
}

std::string SerializeTable(const char* root, const grid::Schema& schema, std::size_t rows,
                           const std::function<std::span<const std::string_view>(std::size_t i)>& values) {
    return WriteTable(root, schema, [&](xml::Writer& writer, const grid::RowWriter& rowWriter) {
        for (std::size_t i = 0; i < rows; ++i)
            rowWriter.Write(writer, values(i));
    });
}

} // namespace zantor::canopen
