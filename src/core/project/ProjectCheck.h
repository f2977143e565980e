#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace zantor {

// One problem of a project, in the words the user reads.
struct Finding {
    enum class Kind { Error, Warning };
    Kind kind = Kind::Error;
    std::string text;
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
//   shows, which its next save would drop;
// - then the findings of the CANopen tables (CheckCanopenTables), which the images do not hold.
// A project without errors is one both device images can be built from, and whose CANopen tables hold
// what the gateway can use. Throws nothing.
CheckReport CheckProject(const std::filesystem::path& folder);

} // namespace zantor
