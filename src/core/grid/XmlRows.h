#pragma once

#include "grid/Schema.h"
#include "xmlfile/FlatXml.h"
#include "xmlfile/XmlWriter.h"

#include <pugixml.hpp>

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zantor::grid {

// One child element of a table element, read through a schema.
struct RowRecord {
    std::size_t position = 0; // among the parent's child nodes, from 0
    // One per data column, pointing into the document for the time of the call only; a column without
    // attribute stays empty.
    std::vector<std::string_view> values;
    std::size_t read = 0; // leading columns read; fewer than all when the row failed
    bool Complete() const { return read == values.size(); }
};

// Where and why a read stopped.
struct ReadStop {
    std::size_t position; // of the child node that failed, from 0
    std::string reason;
};

// Reads every child node of parent, in document order, as one row: the schema's attributes in
// column order. A node that is not an element or lacks a required attribute stops the read; the row
// read so far is still handed to take, with read telling how far it got. take returns false to end
// the read there without an error (that row's failure included), and may throw AppError to refuse a
// row, which stops the read there with its text as the reason.
// Node is pugi::xml_node or xml::FlatNode.
template <class Node>
std::optional<ReadStop> ReadRows(Node parent, const Schema& schema,
                                 const std::function<bool(const RowRecord&)>& take);

// Writes a table's rows: each an element "row" with the schema's attributes in column order, values
// taken in that order (a column without attribute is passed over, a missing value is empty). The names
// are judged once, when it is made.
class RowWriter {
public:
    explicit RowWriter(const Schema& schema);
    void Write(xml::Writer& writer, std::span<const std::string> values) const;
    void Write(xml::Writer& writer, std::span<const std::string_view> values) const;

private:
    xml::Name row_;
    std::vector<std::pair<std::size_t, xml::Name>> attributes_; // column, name
};

// Where a read stopped, for the user: "Row 3 of <element>: <reason>", rows counted from 1.
std::string DescribeStop(const ReadStop& stop, const std::string& element);

} // namespace zantor::grid
