#pragma once

#include "project/ProjectCheck.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace zantor {

// What a CANopen table of the project folder holds that its editor takes as typed but the gateway
// could not use, read through the table's codec; table is a name of canopen::Tables().
// - errors: a file that cannot be read whole (a missing one is an empty table), an integer field whose
//   text does not read, a PDO cobid outside the network type's identifiers (pargen.xml), a node id
//   outside 1 to 127, an object dictionary index beyond 0xFFFF or subindex beyond 0xFF (sdo.xml,
//   sdopdo.xml, emcyword.xml), a stored entry naming a PDO rpdodef.xml does not list;
// - warnings: a key given twice in one list (compared as numbers), a stored entry whose index is a
//   virtual index of the SDO access table on its side, and checks left out for want of pargen.xml or
//   rpdodef.xml.
// Throws nothing; an unknown name has no findings.
std::vector<Finding> CheckCanopenTable(const std::filesystem::path& folder, std::string_view table);

// The findings of every CANopen table, in the order of canopen::Tables().
std::vector<Finding> CheckCanopenTables(const std::filesystem::path& folder);

} // namespace zantor
