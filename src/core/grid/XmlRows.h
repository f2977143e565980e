#pragma once

#include "grid/Schema.h"
#include "platform/AppError.h"
#include "xmlfile/XmlDocument.h"
#include "xmlfile/XmlWriter.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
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
// take is called as bool(const RowRecord&). Defined below, so a table's rows are read with take inlined.
template <class Take> std::optional<ReadStop> ReadRows(xml::Node parent, const Schema& schema, Take&& take);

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

template <class Take> std::optional<ReadStop> ReadRows(xml::Node parent, const Schema& schema, Take&& take) {
    const std::size_t columns = schema.columns.size();
    RowRecord record;
    record.values.resize(columns);
    // Columns as bits of a word: those found in the row read last, those whose attribute a row must
    // have, and those with a name an attribute can bear (none with a zero byte in it).
    if (columns > 64) throw std::invalid_argument("a table of more than 64 columns");
    std::uint64_t found = 0, mustHave = 0, named = 0;
    for (std::size_t c = 0; c < columns; ++c) {
        const std::string& attribute = schema.columns[c].attribute;
        if (!attribute.empty() && attribute.find('\0') == std::string::npos) named |= std::uint64_t{1} << c;
        if (!attribute.empty() && schema.columns[c].required) mustHave |= std::uint64_t{1} << c;
    }
    // Each row's attributes are read in one pass and matched to the columns by name, instead of a
    // search by name per column; the first of two attributes of one name counts, as such a search
    // would find it.
    const auto matches = [&](std::size_t c, std::string_view name) {
        return ((named & ~found) >> c & 1) != 0 && name == schema.columns[c].attribute;
    };
    for (xml::Node node = parent.FirstChild(); node; node = node.NextSibling()) {
        std::fill(record.values.begin(), record.values.end(), std::string_view());
        record.read = 0;
        std::optional<std::string> failure;
        if (!node.IsElement()) {
            failure = "it is not an element";
        } else {
            found = 0;
            // A file as we write it holds the columns in order, so the column after the one matched
            // last is tried first.
            std::size_t next = 0;
            for (xml::Attribute a = node.FirstAttribute(); a; a = a.Next()) {
                const std::string_view name = a.name();
                std::size_t c = next;
                if (c >= columns || !matches(c, name)) {
                    for (c = 0; c < columns && !matches(c, name); ++c) {
                    }
                    if (c == columns) continue;
                }
                found |= std::uint64_t{1} << c;
                record.values[c] = a.value();
                next = c + 1;
            }
            // The leading columns read: up to the first one the row must have and lacks.
            const std::uint64_t missing = mustHave & ~found;
            record.read = missing == 0 ? columns : static_cast<std::size_t>(std::countr_zero(missing));
            if (record.read < columns)
                failure = "the attribute \"" + schema.columns[record.read].attribute + "\" is missing";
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

} // namespace zantor::grid
