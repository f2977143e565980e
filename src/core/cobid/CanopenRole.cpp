#include "cobid/CanopenRole.h"

#include <array>

namespace zantor {

namespace {

using Service = CanopenRole::Service;

// One range of identifiers of one role. A role of one node per identifier numbers the node from the
// range's base: node 1 at first, up to node 127.
struct RoleRange {
    std::uint32_t first, last;
    Service service;
    const char* name; // followed by " " and the node for a role per node
    bool perNode;
};

constexpr std::array<RoleRange, 17> kRoles = {{
    {0x000, 0x000, Service::Nmt, "NMT", false},
    {0x080, 0x080, Service::Sync, "SYNC", false},
    {0x081, 0x0FF, Service::Emcy, "EMCY of node", true},
    {0x100, 0x100, Service::Time, "TIME", false},
    {0x181, 0x1FF, Service::Pdo, "TPDO1 of node", true},
    {0x201, 0x27F, Service::Pdo, "RPDO1 of node", true},
    {0x281, 0x2FF, Service::Pdo, "TPDO2 of node", true},
    {0x301, 0x37F, Service::Pdo, "RPDO2 of node", true},
    {0x381, 0x3FF, Service::Pdo, "TPDO3 of node", true},
    {0x401, 0x47F, Service::Pdo, "RPDO3 of node", true},
    {0x481, 0x4FF, Service::Pdo, "TPDO4 of node", true},
    {0x501, 0x57F, Service::Pdo, "RPDO4 of node", true},
    {0x581, 0x5FF, Service::Sdo, "SDO response of node", true},
    {0x601, 0x67F, Service::Sdo, "SDO request to node", true},
    {0x701, 0x77F, Service::NmtErrorControl, "NMT error control of node", true},
    {0x7E4, 0x7E4, Service::Lss, "LSS response", false},
    {0x7E5, 0x7E5, Service::Lss, "LSS request", false},
}};

} // namespace

std::optional<CanopenRole> CanopenRoleOf(std::uint32_t id) {
    for (const RoleRange& range : kRoles) {
        if (id < range.first || id > range.last) continue;
        std::string name = range.name;
        if (range.perNode) name += " " + std::to_string(id - range.first + 1);
        return CanopenRole{range.service, std::move(name)};
    }
    return std::nullopt;
}

} // namespace zantor
