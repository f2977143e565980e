// What check says of the COB-ID tables of a CANopen project: translations that merge frames, change
// their CANopen role, or rename a PDO or an EMCY producer the CANopen tables name.

#include "project/ProjectCheck.h"

#include "cobid/CanopenRole.h"
#include "cobid/CobIdFile.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace zantor;
using test::TempDir;
using test::WriteText;

// CanopenRoleOf maps an identifier to its role in the predefined connection set. Node-bound ranges
// cover nodes 1 to 127. For example, 0x3A0 is 0x380 + 0x20, which is TPDO3 of node 32, while
// 0x180, 0x580 and 0x600, which would be node 0, have no role.
TEST(CanopenRole, NamesTheRolesOfThePredefinedConnectionSet) {
    const std::map<std::uint32_t, std::string> cases = {
        {0x000, "NMT"},
        {0x001, ""},
        {0x07F, ""},
        {0x080, "SYNC"},
        {0x081, "EMCY of node 1"},
        {0x0FF, "EMCY of node 127"},
        {0x100, "TIME"},
        {0x101, ""},
        {0x180, ""},
        {0x181, "TPDO1 of node 1"},
        {0x201, "RPDO1 of node 1"},
        {0x2FF, "TPDO2 of node 127"},
        {0x301, "RPDO2 of node 1"},
        {0x3A0, "TPDO3 of node 32"},
        {0x47F, "RPDO3 of node 127"},
        {0x481, "TPDO4 of node 1"},
        {0x57F, "RPDO4 of node 127"},
        {0x580, ""},
        {0x581, "SDO response of node 1"},
        {0x600, ""},
        {0x601, "SDO request to node 1"},
        {0x67F, "SDO request to node 127"},
        {0x680, ""},
        {0x701, "NMT error control of node 1"},
        {0x77F, "NMT error control of node 127"},
        {0x780, ""},
        {0x7E4, "LSS response"},
        {0x7E5, "LSS request"},
        {0x7FF, ""},
        {0x800, ""},
        {0x1FFFFFFF, ""},
    };
    for (const auto& [id, name] : cases) {
        const std::optional<CanopenRole> role = CanopenRoleOf(id);
        // A missing role and an empty name both compare as "". On failure, the identifier prints
        // in hex.
        EXPECT_EQ(role ? role->name : "", name) << std::hex << id;
    }
    // service groups roles: TPDOs and RPDOs share one service, SDO responses and requests share
    // another, and a PDO and an SDO differ. The project check below gives no warning for
    // translations within one service.
    EXPECT_EQ(CanopenRoleOf(0x181)->service, CanopenRoleOf(0x57F)->service);
    EXPECT_EQ(CanopenRoleOf(0x581)->service, CanopenRoleOf(0x601)->service);
    EXPECT_NE(CanopenRoleOf(0x181)->service, CanopenRoleOf(0x601)->service);
}

// A finding as the test compares it: its kind, text and the identifiers it names with their roles.
struct Seen {
    Finding::Kind kind;
    std::string text;
    // Roles are part of the comparison, so each expected finding lists the identifiers it names
    // with their role names, in the finding's order.
    std::vector<NamedCobId> roles;
    bool operator==(const Seen&) const = default;
};

// Lets gtest print a Seen when EXPECT_EQ fails: E or W, then the text, then each id=role pair.
std::ostream& operator<<(std::ostream& out, const Seen& s) {
    out << (s.kind == Finding::Kind::Error ? "E " : "W ") << s.text << " [";
    for (const NamedCobId& n : s.roles)
        out << n.id << "=" << n.role << ";";
    return out << "]";
}

constexpr Finding::Kind W = Finding::Kind::Warning;

// en_bypass 2 puts this PDO in the From Can0 to Can1 direction, the direction whose table
// translates 0x181 in the PDO case.
const std::string kPdoFromCan0 =
    "<rpdodef><row cobid=\"0x181\" id_dev_orig=\"1\" en_bypass=\"2\" posind=\"0\" n_tpdo=\"1\"/></rpdodef>";
// One EMCY producer, node 5, in the From CAN 0 list. Under CAN 2.0A, a case with this file has its
// findings name roles, while the same case without CANopen entries names none.
const std::string kEmcyOfNode5FromCan0 =
    "<emcydef><row id_dev=\"5\" mask_eq_ec=\"0\" mask_eq_er=\"0\" mask_eq_m1=\"0\" mask_eq_m2=\"0\" "
    "mask_eq_m3=\"0\" enmask_eq_ec=\"0\" enmask_eq_er=\"0\" enmask_eq_m1=\"0\" enmask_eq_m2=\"0\" "
    "enmask_eq_m3=\"0\" bypass_set=\"1\"/></emcydef>";

TEST(CanopenIdentifierCheck, WarnsOfTranslationsThatMergeOrChangeCanopenFramesNamingTheirRoles) {
    struct Case {
        const char* name;
        int type;                                 // 0: CAN 2.0A, 1: CAN 2.0B
        std::map<std::string, std::string> files; // CANopen tables
        // Each row gives the original identifier, its translation and an empty third field. An
        // empty translation keeps the original, so 0x181 stays 0x181 in the case where two
        // originals meet.
        DirectionTable can0ToCan1, can1ToCan0;
        // The expected findings in the order CheckProject lists them, each with the identifiers it
        // names.
        std::vector<Seen> findings;
    } const cases[] = {
        {"a TPDO translated to an SDO request",
         0,
         {{"emcydef.xml", kEmcyOfNode5FromCan0}},
         {{"0x181", "0x601", ""}},
         {},
         {{W,
           "Table Can0 to Can1 N° 0: 0x181 (TPDO1 of node 1) is translated to 0x601 (SDO request to node 1): "
           "the frame arrives on Can1 in another CANopen role.",
           {{0x181, "TPDO1 of node 1"}, {0x601, "SDO request to node 1"}}}}},
        {"the same without CANopen entries: no roles", 0, {}, {{"0x181", "0x601", ""}}, {}, {}},
        {"the same under CAN 2.0B: no roles",
         1,
         {{"emcydef.xml", kEmcyOfNode5FromCan0}},
         {{"0x181", "0x601", ""}},
         {},
         {}},
        {"translations within one service, or to or from no role",
         0,
         {{"emcydef.xml", kEmcyOfNode5FromCan0}},
         {{"0x181", "0x201", ""}, {"0x581", "0x601", ""}, {"0x010", "0x182", ""}, {"0x183", "0x011", ""}},
         {{"0x100", "256", ""}},
         {}},
        {"onto NMT and onto SYNC",
         0,
         {{"emcydef.xml", kEmcyOfNode5FromCan0}},
         {{"0x010", "0x000", ""}},
         {{"0x181", "0x080", ""}},
         {{W,
           "Table Can0 to Can1 N° 0: 0x010 is translated to 0x000 (NMT): every node on Can1 takes the frame "
           "as NMT.",
           {{0x010, ""}, {0x000, "NMT"}}},
          {W,
           "Table Can1 to Can0 N° 0: 0x181 (TPDO1 of node 1) is translated to 0x080 (SYNC): every node on "
           "Can0 takes the frame as SYNC.",
           {{0x181, "TPDO1 of node 1"}, {0x080, "SYNC"}}}}},
        {"two originals onto one identifier, one of them left as it is",
         0,
         {{"emcydef.xml", kEmcyOfNode5FromCan0}},
         {{"0x182", "0x181", ""}, {"0x181", "", ""}},
         {},
         {{W,
           "Table Can0 to Can1: 0x181 (TPDO1 of node 1) in N° 1 and 0x182 (TPDO1 of node 2) in N° 0 are both "
           "translated to 0x181 (TPDO1 of node 1): on Can1 their frames cannot be told apart.",
           {{0x181, "TPDO1 of node 1"}, {0x182, "TPDO1 of node 2"}, {0x181, "TPDO1 of node 1"}}}}},
        {"three originals onto one identifier in a project without CANopen entries",
         0,
         {},
         {},
         {{"1", "0x20", ""}, {"2", "0x20", ""}, {"3", "32", ""}},
         {{W,
           "Table Can1 to Can0: 0x001 in N° 0, 0x002 in N° 1 and 0x003 in N° 2 are all translated to 0x020: "
           "on Can0 their frames cannot be told apart.",
           {{0x001, ""}, {0x002, ""}, {0x003, ""}, {0x020, ""}}}}},
        {"under CAN 2.0A only the last row of an original counts",
         0,
         {},
         {{"0x181", "0x201", ""}, {"0x181", "0x202", ""}, {"0x182", "0x201", ""}},
         {},
         {{W,
           "Table Can0 to Can1: the original CobID 0x181 is in N° 0 and 1; only the last counts in the "
           "image, "
           "which gives 0x202.",
           {}}}},
        {"under CAN 2.0B every row counts",
         1,
         {},
         {{"0x181", "0x201", ""}, {"0x182", "0x201", ""}},
         {},
         {{W,
           "Table Can0 to Can1: 0x00000181 in N° 0 and 0x00000182 in N° 1 are both translated to 0x00000201: "
           "on Can1 their frames cannot be told apart.",
           {{0x00000181, ""}, {0x00000182, ""}, {0x00000201, ""}}}}},
        {"a PDO the table of its direction translates",
         0,
         {{"rpdodef.xml", kPdoFromCan0}},
         {{"385", "0x185", ""}},
         {{"0x181", "0x182", ""}},
         {{W,
           "rpdodef.xml row 1 (PDO From Can0 to Can1): cobid 0x181 (TPDO1 of node 1) is translated by Table "
           "Can0 to Can1 N° 0 to 0x185 (TPDO1 of node 5): the frame is 0x181 on Can0 and 0x185 on Can1, and "
           "this row names it by 0x181.",
           {{0x181, "TPDO1 of node 1"}, {0x185, "TPDO1 of node 5"}}}}},
        {"an EMCY producer the table of its direction translates",
         0,
         {{"emcydef.xml", kEmcyOfNode5FromCan0}},
         {{"0x085", "0x0A0", ""}},
         {{"0x086", "0x0A1", ""}},
         {{W,
           "emcydef.xml row 1 (From CAN 0): the EMCY producer node 5 sends 0x085 (EMCY of node 5), which "
           "Table Can0 to Can1 N° 0 translates to 0x0A0 (EMCY of node 32): the frame is 0x085 on Can0 and "
           "0x0A0 on Can1, and this row names its producer by node 5.",
           {{0x085, "EMCY of node 5"}, {0x0A0, "EMCY of node 32"}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The third pargen value selects the network type. Under CAN 2.0B, no roles are named and
        // identifiers print with eight hex digits, as the cases above expect.
        WriteText(dir / "pargen.xml", test::PargenText({"5", "5", std::to_string(c.type), "1", "0", "0"}));
        // Both directions go into one CanCanCobID.xml, and either may be empty.
        WriteCobIdFile(dir / "CanCanCobID.xml", c.can0ToCan1, c.can1ToCan0);
        for (const auto& [name, text] : c.files)
            WriteText(dir / name, text);
        std::vector<Seen> seen;
        // The findings of the whole project are compared, so a case fails on any finding another
        // check adds.
        for (const Finding& f : CheckProject(dir.path()).findings)
            seen.push_back({f.kind, f.text, f.roles});
        EXPECT_EQ(seen, c.findings);
    }
}

} // namespace
