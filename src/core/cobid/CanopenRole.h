#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zantor {

// What an 11-bit identifier carries on a CANopen network under the predefined connection set: the
// service, and the role in words ("TPDO1 of node 1", "SDO request to node 5", "SYNC").
struct CanopenRole {
    enum class Service { Nmt, Sync, Time, Emcy, Pdo, Sdo, NmtErrorControl, Lss };
    Service service;
    std::string name;
};

// The role of a CAN 2.0A identifier; nothing for one the predefined connection set does not assign
// (0x001 to 0x07F, 0x580, 0x600, 0x680 to 0x700, ...) and for any identifier beyond 0x7FF.
std::optional<CanopenRole> CanopenRoleOf(std::uint32_t id);

} // namespace zantor
