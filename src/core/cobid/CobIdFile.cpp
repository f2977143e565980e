/*
 * Reads and writes the COB-ID file: a root element kCobIdRoot with one child per direction, each
 * holding rows of original id, modified id and description laid out by CobIdSchema. Reading loads
 * the document, finds the direction's element and passes each complete row through ForEachRow,
 * which separates the caller's exceptions from errors in the file. Writing builds both directions
 * through one Serialize template, fed either by DirectionTable rows or by editor grid::Tables, and
 * writes the result atomically.
 */
#include "cobid/CobIdFile.h"

#include "grid/Table.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "xmlfile/XmlFile.h"

#include <array>
#include <exception>

namespace zantor {

// The column order fixed here is relied on by the values[0..2] indexing in ForEachRow and by the
// arrays written in SerializeCobIdTables.
grid::Schema CobIdSchema() {
    grid::Schema schema;
    schema.numberTitle = "N°";
    schema.columns = {
        {.title = "Original CobID", .attribute = "Orig_CobID"},
        {.title = "Modify CobID", .attribute = "Mod_CobID"},
        {.title = "Description", .attribute = "Desc", .required = false},
    };
    return schema;
}

xml::Node FindDirection(xml::Node root, Direction direction) {
    // The root name is checked before the direction is looked up, so a wrong root is reported as a
    // missing kCobIdRoot.
    if (root.name() != kCobIdRoot) throw AppError(std::string("The element ") + kCobIdRoot + " is missing");
    const xml::Node node = root.Child(DirectionName(direction));
    if (!node) throw AppError(std::string("The element ") + DirectionName(direction) + " is missing");
    return node;
}

void ForEachRow(const std::filesystem::path& file, xml::Node direction,
                const std::function<bool(CobIdPair&& row)>& take) {
    // The schema is built once and shared by every call.
    static const grid::Schema schema = CobIdSchema();
    // The caller's own failures pass through unchanged; only a row the file lacks is a read error.
    std::exception_ptr refused;
    std::optional<grid::ReadStop> stop =
        grid::ReadRows(direction, schema, [&](const grid::RowRecord& row) -> bool {
            // Rows that are not Complete are skipped, and reading goes on.
            if (!row.Complete()) return true;
            // An exception from take is stored and ReadRows is stopped by returning false. It is
            // rethrown after ReadRows returns, so the caller sees its own exception unchanged
            // rather than a read error.
            try {
                return take(CobIdPair{std::string(row.values[0]), std::string(row.values[1]),
                                      std::string(row.values[2])});
            } catch (...) {
                refused = std::current_exception();
                return false;
            }
        });
    if (refused) std::rethrow_exception(refused);
    // A stop with no stored exception comes from the file's content and becomes an AppError naming
    // the file and the direction.
    if (stop)
        throw AppError(std::string(xml::kNullToString) + "\n" +
                       xml::ReadingError(file, grid::DescribeStop(*stop, std::string(direction.name()))));
}

DirectionTable ReadDirectionTable(const std::filesystem::path& file, Direction direction) {
    const xml::Document doc = xml::Load(file);
    xml::Node node;
    try {
        // A missing element is reported again with the file's name through xml::ReadingError.
        node = FindDirection(doc.Root(), direction);
    } catch (const AppError& e) {
        throw AppError(xml::ReadingError(file, e.what()));
    }
    DirectionTable rows;
    // Returning true keeps ReadRows going, so every complete row is collected.
    ForEachRow(file, node, [&](CobIdPair&& row) {
        rows.push_back(std::move(row));
        return true;
    });
    return rows;
}

namespace {

// rowsOf(direction, append) appends every row of that direction through append(values).
template <typename ForEachDirection> std::string Serialize(ForEachDirection rowsOf) {
    static const grid::Schema schema = CobIdSchema();
    const grid::RowWriter rowWriter(schema);
    const xml::Name root(kCobIdRoot, xml::Name::Kind::Element);
    xml::Writer writer;
    writer.Start(root);
    // Both directions are always written, Can0_to_Can1 first, even when a table is empty.
    for (Direction d : {Direction::Can0_to_Can1, Direction::Can1_to_Can0}) {
        const xml::Name direction(DirectionName(d), xml::Name::Kind::Element);
        writer.Start(direction);
        rowsOf(d, [&](std::span<const std::string> values) { rowWriter.Write(writer, values); });
        writer.End();
    }
    writer.End();
    return writer.Take();
}

} // namespace

std::string SerializeCobIdTables(const DirectionTable& can0ToCan1, const DirectionTable& can1ToCan0) {
    return Serialize([&](Direction d, const auto& append) {
        // The three values follow the column order of CobIdSchema.
        for (const CobIdPair& p : d == Direction::Can0_to_Can1 ? can0ToCan1 : can1ToCan0) {
            const std::array<std::string, 3> values = {p.original, p.modified, p.description};
            append(values);
        }
    });
}

std::string SerializeCobIdTables(const grid::Table& can0ToCan1, const grid::Table& can1ToCan0) {
    return Serialize([&](Direction d, const auto& append) {
        const grid::Table& table = d == Direction::Can0_to_Can1 ? can0ToCan1 : can1ToCan0;
        for (std::size_t r = 0; r < table.RowCount(); ++r)
            append(table.Row(r));
    });
}

void WriteCobIdFile(const std::filesystem::path& file, const DirectionTable& can0ToCan1,
                    const DirectionTable& can1ToCan0) {
    // The whole document is built in memory first, then handed to WriteFileAtomic.
    WriteFileAtomic(file, SerializeCobIdTables(can0ToCan1, can1ToCan0));
}

} // namespace zantor
