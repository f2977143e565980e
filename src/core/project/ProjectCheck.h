#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zantor {

// An identifier a finding names, and its CANopen role; an empty role where the identifier has none or
// the project is no CANopen one.
struct NamedCobId {
    std::uint32_t id = 0;
    std::string role;
    bool operator==(const NamedCobId&) const = default;
};

// One problem of a project, in the words the user reads.
struct Finding {
    enum class Kind { Error, Warning };
    Kind kind = Kind::Error;
    std::string text;
    // The identifiers the text names with their roles, in its order.
    std::vector<NamedCobId> roles = {};
};

struct CheckReport {
    std::vector<Finding> findings; // settings, Can0_to_Can1, Can1_to_Can0, then the CANopen tables
    bool HasErrors() const;
    bool HasWarnings() const;
};

// Every problem of the project folder, not only the first:
// - errors: a pargen.xml or CanCanCobID.xml that cannot be read, each setting that cannot go into an
//   image, and every COB-ID cell the editor's check refuses, with the editor's message;
// - warnings: an original COB-ID given twice in one direction (by value: 0x100 and 256 are the same),
//   more filled rows than an image holds under CAN 2.0B, and filled rows beyond what the editor
//   shows, which its next save would drop; two original COB-IDs translated to the same identifier in
//   one direction; a PDO cobid of rpdodef.xml the COB-ID table of its direction translates to another;
//   and under CAN 2.0A, in a project whose CANopen tables are not empty: a translation that moves a
//   frame from one CANopen role to another or onto NMT or SYNC, and an EMCY producer of emcydef.xml
//   the COB-ID table of its direction translates to another. In such a project each identifier
//   these name is named with its role;
// - then the findings of the CANopen tables (CheckCanopenTables), which the images do not hold.
// A project without errors is one both device images can be built from, and whose CANopen tables hold
// what the gateway can use. Throws nothing.
CheckReport CheckProject(const std::filesystem::path& folder);

} // namespace zantor
