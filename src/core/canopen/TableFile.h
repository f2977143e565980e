#pragma once

// What the codecs of the CANopen table files share: a read that says whether the file was read whole
// and where it stopped, and the writing of a root with one "row" element per entry.

#include "grid/Schema.h"
#include "grid/XmlRows.h"
#include "xmlfile/XmlFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zantor::canopen {

// How the read of a table file ended.
struct FileRead {
    std::filesystem::path file;
    // Read, NotFound (a missing file counts as read whole) or Failed, with where and why.
    xml::ReadResult result;
    // Rows (from 1) that were read but not taken, each named by the codec that passed them over.
    std::vector<std::size_t> passedOver;
    // The row (from 1) where the read stopped, when it failed; the rows before it were taken.
    std::optional<std::size_t> stopRow;

    bool Failed() const { return result.outcome == xml::ReadOutcome::Failed; }
    bool Whole() const { return !Failed() && passedOver.empty(); }
    // The first row of the file that is not among the rows read; nothing when the read was whole.
    std::optional<std::size_t> FirstUnread() const;
};

// An integer attribute that carries an entry's direction in one bit and a flag in another; other
// bits are written as 0 and read past.
struct DirectionAndFlag {
    std::int32_t directionBit;
    std::size_t directionWhenSet; // the direction a set bit stands for
    std::int32_t flagBit;

    constexpr std::int32_t Encode(std::size_t direction, bool flag) const {
        return (direction == directionWhenSet ? directionBit : 0) + (flag ? flagBit : 0);
    }
    constexpr std::size_t Direction(std::int32_t value) const {
        return (value & directionBit) ? directionWhenSet : 1 - directionWhenSet;
    }
    constexpr bool Flag(std::int32_t value) const { return (value & flagBit) != 0; }
};

template <class Row> struct TableRows {
    std::vector<Row> rows;
    FileRead read;
};

// A schema of attributes only, every one required: the columns are the names in order.
grid::Schema AttributeSchema(std::initializer_list<const char*> names);
grid::Schema AttributeSchema(std::span<const std::string> names);

// Reads each child node of the file's root through the schema and hands the complete rows to take,
// which may throw AppError to refuse a row; a node that is not an element, a missing required
// attribute or a refusal stops the read there, the rows before it kept. Never throws.
FileRead ReadTableFile(const std::filesystem::path& file, const char* root, const grid::Schema& schema,
                       const std::function<void(const grid::RowRecord& row)>& take);

// The file's text: the root and one "row" element per entry, the schema's attributes in order.
std::string SerializeTable(const char* root, const grid::Schema& schema,
                           const std::vector<std::vector<std::string>>& rows);
// The same with the values of row i given by values(i) as views that stay valid until the next call,
// so a table is written without its rows copied first.
std::string SerializeTable(const char* root, const grid::Schema& schema, std::size_t rows,
                           const std::function<std::span<const std::string_view>(std::size_t i)>& values);

} // namespace zantor::canopen
