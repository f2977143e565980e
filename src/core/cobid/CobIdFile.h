#pragma once

#include "cobid/Direction.h"
#include "grid/Schema.h"
#include "xmlfile/XmlDocument.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zantor {

namespace grid {
class Table;
}

// One row of a COB-ID translation table, all text exactly as typed.
struct CobIdPair {
    std::string original;    // Orig_CobID; empty marks an empty row
    std::string modified;    // Mod_CobID; empty means the original identifier
    std::string description; // Desc

    bool operator==(const CobIdPair&) const = default;
};

using DirectionTable = std::vector<CobIdPair>;

inline constexpr const char* kCobIdRoot = "CanCanCobID";
// The line under "Cannot open file" when a project has no CanCanCobID.xml: a new project gets it only
// when its COB-ID tables are saved the first time.
inline constexpr const char* kNoCobIdFileHint =
    "A new project has no COB-ID tables until they are saved once: open \"Set CobID Access\" and press OK, "
    "or run \"zantor-cli cobid import\".";

// The grid and file columns of a direction table: "N°", then Orig_CobID, Mod_CobID (both required
// when reading) and Desc (read as empty when missing).
grid::Schema CobIdSchema();

// Visits the rows of a direction element of file by position, in document order, until take returns
// false. A row without Orig_CobID or Mod_CobID throws the null-conversion error, with a second line
// naming the file and the row, after the rows before it were taken; a missing Desc reads as empty.
void ForEachRow(const std::filesystem::path& file, xml::Node direction,
                const std::function<bool(CobIdPair&& row)>& take);

// The direction element under a file's root element. Throws AppError when the root is not CanCanCobID
// or the direction is missing.
xml::Node FindDirection(xml::Node root, Direction direction);

// Every row of one direction of the file; throws AppError on any read failure.
DirectionTable ReadDirectionTable(const std::filesystem::path& file, Direction direction);

// The file content: root, Can0_to_Can1 with its rows, Can1_to_Can0 with its rows, every row written.
std::string SerializeCobIdTables(const DirectionTable& can0ToCan1, const DirectionTable& can1ToCan0);
std::string SerializeCobIdTables(const grid::Table& can0ToCan1, const grid::Table& can1ToCan0);

// Writes the file atomically; throws AppError on failure.
void WriteCobIdFile(const std::filesystem::path& file, const DirectionTable& can0ToCan1,
                    const DirectionTable& can1ToCan0);

} // namespace zantor
