#pragma once

// A CANopen device's electronic data sheet (EDS) or its configuration file (DCF): the INI-style
// object dictionary, read for the objects an SDO master can address by index and sub-index.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::canopen {

// One object or sub-object of type VAR with a fixed size.
struct EdsVariable {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::string name;      // the parameter name; a sub-object's after its object's, "Object - Sub"
    bool writable = false; // the access type lets a master write: rw, wo, rww, rwr
    std::size_t bytes = 0; // 1 to 8

    bool operator==(const EdsVariable&) const = default;
};

// An object of the areas read that no SDO entry can carry: no fixed size, or a data type not known here.
struct EdsUnsized {
    std::uint16_t index = 0;
    std::uint8_t subIndex = 0;
    std::string name;
    std::string why; // after "is": "of type VISIBLE_STRING, which has no fixed size", "a DOMAIN, ..."
};

struct EdsDevice {
    std::vector<EdsVariable> variables; // ascending by index, then sub-index
    std::vector<EdsUnsized> unsized;    // the same order
    std::optional<int> nodeId;          // a DCF's [DeviceComissioning] NodeID
};

struct EdsOptions {
    bool communicationArea = false; // 0x1000-0x1FFF too, not only 0x2000-0x9FFF
    // Replaces $NODEID in values; the DCF's own node id when not given.
    std::optional<int> nodeId;
};

// The byte size of a CANopen data type; nothing for strings, DOMAIN and types not known here.
std::optional<std::size_t> EdsTypeSize(std::uint32_t dataType);
// The data type's name ("UNSIGNED16"), or "data type 0x0020" for one not known here.
std::string EdsTypeName(std::uint32_t dataType);

// Reads the text of an EDS or DCF (CR LF or LF, keys and section names in any case, UTF-8 or, when the
// text is not UTF-8, Windows-1252). Throws AppError naming the file, and the section and key where one
// is at fault, when the text has no object sections, a line is neither a section, a key nor a comment,
// or a number the reading needs does not read.
EdsDevice ParseEds(std::string_view text, const std::string& fileName, const EdsOptions& options = {});
// The same over a file; throws AppError also when it cannot be read.
EdsDevice ReadEdsFile(const std::filesystem::path& file, const EdsOptions& options = {});

} // namespace zantor::canopen
