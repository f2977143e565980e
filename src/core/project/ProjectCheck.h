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
    std::vector<Finding> findings; // settings first, then Can0_to_Can1, then Can1_to_Can0
    bool HasErrors() const;
    bool HasWarnings() const;
};

// Every problem of the project folder, not only the first:
// - errors: a pargen.xml or CanCanCobID.xml that cannot be read, each setting that cannot go into an
//   image, and every COB-ID cell the editor's check refuses, with the editor's message;
// - warnings: an original COB-ID given twice in one direction (by value: 0x100 and 256 are the same),
//   more filled rows than an image holds under CAN 2.0B, and filled rows beyond what the editor
//   shows, which its next save would drop.
// A project without errors is one both device images can be built from. Throws nothing.
CheckReport CheckProject(const std::filesystem::path& folder);

} // namespace zantor
