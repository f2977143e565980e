#include "cobid/CobIdFile.h"

#include "grid/Table.h"
#include "grid/XmlRows.h"
#include "platform/AppError.h"
#include "platform/AtomicFile.h"
#include "xmlfile/XmlFile.h"

#include <array>
#include <exception>

namespace zantor {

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

template <class Node> Node FindDirectionUnder(Node root, Direction direction) {
    if (std::string_view(root.name()) != kCobIdRoot)
        throw AppError(std::string("The element ") + kCobIdRoot + " is missing");
    const Node node = root.child(DirectionName(direction));
    if (!node) throw AppError(std::string("The element ") + DirectionName(direction) + " is missing");
    return node;
}

template pugi::xml_node FindDirectionUnder(pugi::xml_node, Direction);
template xml::FlatNode FindDirectionUnder(xml::FlatNode, Direction);

pugi::xml_node FindDirection(const pugi::xml_document& doc, Direction direction) {
    // A well-formed document has one root element, so the root is the only element it could be.
    return FindDirectionUnder(doc.document_element(), direction);
}

template <class Node>
void ForEachRow(const std::filesystem::path& file, Node direction,
                const std::function<bool(CobIdPair&& row)>& take) {
    static const grid::Schema schema = CobIdSchema();
    // The caller's own failures pass through unchanged; only a row the file lacks is a read error.
    std::exception_ptr refused;
    std::optional<grid::ReadStop> stop =
        grid::ReadRows(direction, schema, [&](const grid::RowRecord& row) -> bool {
            if (!row.Complete()) return true;
            try {
                return take(CobIdPair{std::string(row.values[0]), std::string(row.values[1]),
                                      std::string(row.values[2])});
            } catch (...) {
                refused = std::current_exception();
                return false;
            }
        });
    if (refused) std::rethrow_exception(refused);
    if (stop)
        throw AppError(std::string(xml::kNullToString) + "\n" +
                       xml::ReadingError(file, grid::DescribeStop(*stop, std::string(direction.name()))));
}

template void ForEachRow(const std::filesystem::path&, pugi::xml_node,
                         const std::function<bool(CobIdPair&&)>&);
template void ForEachRow(const std::filesystem::path&, xml::FlatNode,
                         const std::function<bool(CobIdPair&&)>&);

DirectionTable ReadDirectionTable(const std::filesystem::path& file, Direction direction) {
    pugi::xml_document doc;
    xml::Load(doc, file);
    DirectionTable rows;
    ForEachRow(file, FindDirection(doc, direction), [&](CobIdPair&& row) {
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
    WriteFileAtomic(file, SerializeCobIdTables(can0ToCan1, can1ToCan0));
}

} // namespace zantor
