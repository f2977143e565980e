/*
 * Tests CheckCanopenTable and CheckProject against CANopen table files written into a temporary
 * folder. Small helpers build XML rows as text. Each case may write a pargen.xml that carries the
 * network type, then checks one table and compares each finding's kind and text, with the folder
 * path replaced by DIR. A second test runs every table in the registry against its sample, once
 * clean and once with a required attribute dropped. A third test shows that CheckProject lists
 * CANopen findings after the COB-ID ones.
 */
#include "project/CanopenCheck.h"

#include "canopen/TableRegistry.h"
#include "cobid/CobIdFile.h"

#include "TableSamples.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using namespace zantor;
using test::TempDir;
using test::WriteText;

// E and W shorten the two finding kinds so the expected lists below stay compact.
constexpr Finding::Kind E = Finding::Kind::Error, W = Finding::Kind::Warning;

using Findings = std::vector<std::pair<Finding::Kind, std::string>>;

// Keeps only the kind and text of each finding, in the order the check gave them. A case's
// expected list must therefore match that order exactly, and any other Finding fields are ignored
// here.
Findings Plain(const std::vector<Finding>& findings) {
    Findings plain;
    for (const Finding& f : findings)
        plain.emplace_back(f.kind, f.text);
    return plain;
}

// Builds one sdo.xml row with IndexB, SubindexB and the mnemonic fixed. conf picks the direction
// by its bit 0: "0" and "16" both give "SDO from CAN 0 request to CAN 1", while "1" and "17" give
// the reverse, as the expected texts below show.
std::string Sdo(const char* conf, const char* indexA, const char* subindexA, const char* devIDB,
                const char* nbyteB = "2") {
    return std::string("<row conf=\"") + conf + "\" IndexA=\"" + indexA + "\" SubindexA=\"" + subindexA +
           "\" devIDB=\"" + devIDB + "\" IndexB=\"0x6000\" SubindexB=\"0\" nbyteB=\"" + nbyteB +
           "\" mnemonico=\"free text\"/>";
}

// Builds one rpdodef.xml row with n_tpdo fixed at 1. en_bypass picks the direction: "2" or "3"
// gives "From Can0 to Can1", and "0" gives "From Can1 to Can0" in the cases below.
std::string Pdo(const char* cobid, const char* enBypass, const char* idDevOrig = "1",
                const char* posind = "0") {
    return std::string("<row cobid=\"") + cobid + "\" id_dev_orig=\"" + idDevOrig + "\" en_bypass=\"" +
           enBypass + "\" posind=\"" + posind + "\" n_tpdo=\"1\"/>";
}

// Builds one sdopdo.xml row. nrpdo carries the page and the PDO number together: "1" names PDO 1
// of page Can0, and "130" (128 + 2) names PDO 2 of page Can1, as the expected texts below read it.
std::string Stored(const char* index, const char* subindex, const char* nrpdo, const char* poscomp = "18") {
    return std::string("<row index=\"") + index + "\" subindex=\"" + subindex + "\" nrpdo=\"" + nrpdo +
           "\" poscomp=\"" + poscomp + "\"/>";
}

// Builds one emcydef.xml row with mask_eq_m1 left empty, which the check reads as 0 without a
// finding. bypass_set "0" or "1" puts the row in the From CAN 0 list, and "32" or "33" puts it in
// the From CAN 1 list in the cases below.
std::string Emcy(const char* idDev, const char* bypassSet, const char* maskEr = "255") {
    return std::string("<row id_dev=\"") + idDev + "\" mask_eq_ec=\"0xFF00\" mask_eq_er=\"" + maskEr +
           "\" mask_eq_m1=\"\" mask_eq_m2=\"0\" mask_eq_m3=\"0\" enmask_eq_ec=\"0\" enmask_eq_er=\"0\" "
           "enmask_eq_m1=\"0\" enmask_eq_m2=\"0\" enmask_eq_m3=\"0\" bypass_set=\"" +
           bypassSet + "\"/>";
}

// A word with bit 0 defined by b0 (bit 0's b1 and poscomp set alongside) and every other bit never defined.
std::string Word(const char* index, const char* subindex, const char* extdata, const char* devid,
                 const char* b0 = "255") {
    // extdata picks the list: "0" gives Can0 and "1" gives Can1 in the cases below, and any other
    // value puts the row in no list.
    std::string row = std::string("<row index_addrm=\"") + index + "\" subindex=\"" + subindex +
                      "\" extdata=\"" + extdata + "\" devid=\"" + devid + "\"";
    // Every bit gets its three attributes, set or empty, so no attribute the table reads is
    // missing from the row.
    for (int bit = 0; bit < 16; ++bit) {
        // An empty b0 leaves bit 0 undefined as well, giving a row with no bit defined at all, as
        // in row 5 of the EMCY word case.
        const bool set = bit == 0 && *b0;
        row += " bit" + std::to_string(bit) + "_b0=\"" + (set ? b0 : "") + "\" bit" + std::to_string(bit) +
               "_b1=\"" + (set ? "0" : "") + "\" bit" + std::to_string(bit) + "_poscomp=\"" +
               (set ? "18" : "") + "\"";
    }
    return row + "/>";
}

// One PDO per page: 0x181 travels From Can1 to Can0 and 0x201 travels From Can0 to Can1. A stored
// nrpdo of 1 or 129 therefore names a listed PDO, while 2 or 130 names one that is not listed.
const std::string kTwoPdos = "<rpdodef>" + Pdo("0x181", "0") + Pdo("0x201", "2") + "</rpdodef>";

// Each case writes some table files, checks one table and expects exactly the listed findings in
// order, with the temporary folder's path written as DIR.
TEST(CanopenCheck, NamesWhatTheGatewayCouldNotUse) {
    struct Case {
        const char* name;
        // The table name handed to CheckCanopenTable. Files of other tables are written only as
        // neighbours it may consult, such as rpdodef.xml and sdo.xml for sdopdo.
        const char* table;
        std::map<std::string, std::string> files; // besides pargen.xml
        int networkType;                          // -1: no pargen.xml
        // The expected findings, in order; an empty list means the table reads clean.
        Findings findings;
    } const cases[] = {
        {"SDO entries within range, the mnemonic free",
         "sdo",
         {{"sdo.xml",
           "<sdo>" + Sdo("0", "0x2000", "1", "1") + Sdo("17", "0x2000", "1", "127") +
               "<row conf=\"1\" IndexA=\"1\" SubindexA=\"0\" devIDB=\"9\" IndexB=\"1\" SubindexB=\"0\" "
               "nbyteB=\"1\"/></sdo>"}},
         0,
         {}},
        {"SDO integers that do not read",
         "sdo",
         {{"sdo.xml", "<sdo>" + Sdo("0", "0x2000", "1", "5", "two") + Sdo("1", "", "1", "5") + "</sdo>"}},
         0,
         {{E, "sdo.xml row 1 (SDO from CAN 0 request to CAN 1): nbyteB 'two' is not a valid integer value."},
          {E,
           "sdo.xml row 2 (SDO from CAN 1 request to CAN 0): IndexA is empty, where an integer belongs."}}},
        {"SDO node ids outside 1 to 127",
         "sdo",
         {{"sdo.xml", "<sdo>" + Sdo("0", "1", "1", "0") + Sdo("0", "2", "1", "0x80") +
                          Sdo("1", "3", "1", "-5") + "</sdo>"}},
         0,
         {{E, "sdo.xml row 1 (SDO from CAN 0 request to CAN 1): devIDB '0' is no node id: node ids run from "
              "1 to "
              "127."},
          {E, "sdo.xml row 2 (SDO from CAN 0 request to CAN 1): devIDB '0x80' is no node id: node ids run "
              "from 1 "
              "to 127."},
          {E,
           "sdo.xml row 3 (SDO from CAN 1 request to CAN 0): devIDB '-5' is no node id: node ids run from 1 "
           "to 127."}}},
        {"an SDO virtual index twice in one direction, in two number forms",
         "sdo",
         {{"sdo.xml", "<sdo>" + Sdo("0", "0x2000", "1", "5") + Sdo("1", "0x2000", "1", "5") +
                          Sdo("16", "8192", "$1", "6") + "</sdo>"}},
         0,
         {{W,
           "sdo.xml (SDO from CAN 0 request to CAN 1): IndexA '0x2000', SubindexA '1' is given in rows 1 and "
           "3 (equal as numbers)."}}},
        {"object dictionary indexes beyond 16 bits and subindexes beyond 8, in every table that names one",
         "sdo",
         {{"sdo.xml", "<sdo>" + Sdo("0", "0xFFFF", "0xFF", "5") + Sdo("0", "0x10001", "1", "5") +
                          Sdo("1", "1", "0x100", "5") + Sdo("1", "-1", "0", "5") +
                          "<row conf=\"1\" IndexA=\"2\" SubindexA=\"0\" devIDB=\"9\" IndexB=\"65536\" "
                          "SubindexB=\"256\" nbyteB=\"1\"/></sdo>"}},
         0,
         {{E,
           "sdo.xml row 2 (SDO from CAN 0 request to CAN 1): IndexA '0x10001' is no index: CANopen indexes "
           "run from 0x0000 to 0xFFFF."},
          {E, "sdo.xml row 3 (SDO from CAN 1 request to CAN 0): SubindexA '0x100' is no subindex: CANopen "
              "subindexes run from 0x00 to 0xFF."},
          {E, "sdo.xml row 4 (SDO from CAN 1 request to CAN 0): IndexA '-1' is no index: CANopen indexes run "
              "from 0x0000 to 0xFFFF."},
          {E, "sdo.xml row 5 (SDO from CAN 1 request to CAN 0): IndexB '65536' is no index: CANopen indexes "
              "run from 0x0000 to 0xFFFF."},
          {E, "sdo.xml row 5 (SDO from CAN 1 request to CAN 0): SubindexB '256' is no subindex: CANopen "
              "subindexes run from 0x00 to 0xFF."}}},
        {"a stored entry's index beyond 16 bits",
         "sdopdo",
         {{"rpdodef.xml", kTwoPdos},
          {"sdopdo.xml", "<sdopdo>" + Stored("0x12000", "0x1FF", "1") + "</sdopdo>"}},
         0,
         {{E,
           "sdopdo.xml row 1 (page \"Can0\"): index '0x12000' is no index: CANopen indexes run from 0x0000 "
           "to 0xFFFF."},
          {E,
           "sdopdo.xml row 1 (page \"Can0\"): subindex '0x1FF' is no subindex: CANopen subindexes run from "
           "0x00 to 0xFF."}}},
        {"an EMCY word's index beyond 16 bits",
         "emcyword",
         {{"emcyword.xml", "<emcyword>" + Word("0x20000", "0", "0", "5") + "</emcyword>"}},
         0,
         {{E, "emcyword.xml row 1 (Can0): index_addrm '0x20000' is no index: CANopen indexes run from 0x0000 "
              "to 0xFFFF."}}},
        {"PDO cobids beyond CAN 2.0A",
         "rpdodef",
         {{"rpdodef.xml",
           "<rpdodef>" + Pdo("0x7FF", "3") + Pdo("0x800", "2") + Pdo("0xZZZ", "0") + "</rpdodef>"}},
         0,
         {{E, "rpdodef.xml row 2 (PDO From Can0 to Can1): cobid '0x800' is outside 0x000 to 0x7FF, the "
              "identifiers of CAN 2.0A."},
          {E, "rpdodef.xml row 3 (PDO From Can1 to Can0): cobid '0xZZZ' is not a valid integer value."}}},
        {"PDO cobids under CAN 2.0B",
         "rpdodef",
         {{"rpdodef.xml", "<rpdodef>" + Pdo("0x800", "2") + Pdo("0x1FFFFFFF", "2") + Pdo("0x20000000", "0") +
                              Pdo("-1", "0") + "</rpdodef>"}},
         1,
         {{E, "rpdodef.xml row 3 (PDO From Can1 to Can0): cobid '0x20000000' is outside 0x00000000 to "
              "0x1FFFFFFF, the identifiers of CAN 2.0B."},
          {E,
           "rpdodef.xml row 4 (PDO From Can1 to Can0): cobid '-1' is outside 0x00000000 to 0x1FFFFFFF, the "
           "identifiers of CAN 2.0B."}}},
        {"PDO cobids without a network type",
         "rpdodef",
         {{"rpdodef.xml", "<rpdodef>" + Pdo("0x900", "2") + "</rpdodef>"}},
         -1,
         {{W, "The cobids of rpdodef.xml are not checked against a range, as pargen.xml gives no network "
              "type."}}},
        {"PDO node ids and numbers",
         "rpdodef",
         {{"rpdodef.xml",
           "<rpdodef>" + Pdo("0x181", "2", "300", "two") + Pdo("0x182", "2", "", "0") + "</rpdodef>"}},
         0,
         {{E, "rpdodef.xml row 1 (PDO From Can0 to Can1): id_dev_orig '300' is no node id: node ids run from "
              "1 to "
              "127."},
          {E, "rpdodef.xml row 1 (PDO From Can0 to Can1): posind 'two' is not a valid integer value."},
          {E, "rpdodef.xml row 2 (PDO From Can0 to Can1): id_dev_orig is empty, where an integer belongs."}}},
        {"a PDO cobid twice in one direction, once in the other",
         "rpdodef",
         {{"rpdodef.xml",
           "<rpdodef>" + Pdo("0x181", "0") + Pdo("0x181", "2") + Pdo("385", "3") + "</rpdodef>"}},
         0,
         {{W, "rpdodef.xml (PDO From Can0 to Can1): cobid '0x181' is given in rows 2 and 3 (equal as "
              "numbers)."}}},
        {"stored entries naming PDOs rpdodef.xml does not list",
         "sdopdo",
         {{"rpdodef.xml", kTwoPdos},
          {"sdopdo.xml", "<sdopdo>" + Stored("0x2000", "0", "1") + Stored("0x2001", "0", "2") +
                             Stored("0x2000", "0", "129") + Stored("0x2002", "0", "130") + "</sdopdo>"}},
         0,
         {{E, "sdopdo.xml row 2 (page \"Can0\"): nrpdo 2 names PDO 2 of page \"Can0\", where rpdodef.xml "
              "lists 1 "
              "PDO; the stored-PDO editor does not show the entry, and its next save drops it."},
          {E, "sdopdo.xml row 4 (page \"Can1\"): nrpdo 130 names PDO 2 of page \"Can1\", where rpdodef.xml "
              "lists "
              "1 PDO; the stored-PDO editor does not show the entry, and its next save drops it."}}},
        {"stored entries without rpdodef.xml",
         "sdopdo",
         {{"sdopdo.xml", "<sdopdo>" + Stored("0x2000", "0", "1") + "</sdopdo>"}},
         0,
         {{E, "sdopdo.xml row 1 (page \"Can0\"): nrpdo 1 names PDO 1 of page \"Can0\", where rpdodef.xml "
              "lists 0 "
              "PDOs; the stored-PDO editor does not show the entry, and its next save drops it."}}},
        {"stored entries beside an rpdodef.xml cut short",
         "sdopdo",
         {{"rpdodef.xml", "<rpdodef>" + Pdo("0x181", "0")},
          {"sdopdo.xml", "<sdopdo>" + Stored("0x2000", "0", "5") + "</sdopdo>"}},
         0,
         {{W,
           "The PDOs the entries of sdopdo.xml name are not checked, as rpdodef.xml cannot be read whole."}}},
        {"stored entries that do not read, twice on a side, on an SDO's virtual index",
         "sdopdo",
         {{"rpdodef.xml", kTwoPdos},
          {"sdo.xml", "<sdo>" + Sdo("0", "0x3000", "1", "5") + Sdo("1", "0x3001", "1", "5") + "</sdo>"},
          {"sdopdo.xml", "<sdopdo>" + Stored("0x2000", "0", "1", "q") + Stored("8192", "0", "1") +
                             Stored("0x2000", "0", "129") + Stored("12288", "1", "1") +
                             Stored("0x3000", "1", "129") + Stored("x", "0", "1") + "</sdopdo>"}},
         0,
         {{E, "sdopdo.xml row 1 (page \"Can0\"): poscomp 'q' is not a valid integer value."},
          {W, "sdopdo.xml row 4 (page \"Can0\"): index '12288', subindex '1' is also the virtual index of "
              "sdo.xml "
              "row 1 (SDO from CAN 0 request to CAN 1), which the stored-PDO editor refuses for an entry of "
              "this "
              "page."},
          {E, "sdopdo.xml row 6 (page \"Can0\"): index 'x' is not a valid integer value."},
          {W, "sdopdo.xml (page \"Can0\"): index '0x2000', subindex '0' is given in rows 1 and 2 (equal as "
              "numbers)."}}},
        {"EMCY entries: node ids, a mask that does not read, empty masks that read as 0",
         "emcydef",
         {{"emcydef.xml", "<emcydef>" + Emcy("1", "0") + Emcy("127", "33", "") + Emcy("128", "0") +
                              Emcy("5", "32", "0xFFG") + "</emcydef>"}},
         0,
         {{E, "emcydef.xml row 3 (From CAN 0): id_dev '128' is no node id: node ids run from 1 to 127."},
          {E, "emcydef.xml row 4 (From CAN 1): mask_eq_er '0xFFG' is not a valid integer value."}}},
        {"an EMCY producer twice in one list, once in the other",
         "emcydef",
         {{"emcydef.xml", "<emcydef>" + Emcy("5", "0") + Emcy("5", "32") + Emcy("0x05", "1") +
                              Emcy("6", "0") + "</emcydef>"}},
         0,
         {{W, "emcydef.xml (From CAN 0): id_dev '5' is given in rows 1 and 3 (equal as numbers)."}}},
        {"EMCY words: keys, node ids and bits, after a word of no list",
         "emcyword",
         {{"emcyword.xml", "<emcyword>" + Word("0x2000", "1", "0", "5") + Word("0x2001", "1", "2", "5") +
                               Word("0x2002", "", "1", "0") + Word("0x2003", "1", "1", "7", "zz") +
                               Word("8192", "$1", "0", "5", "") + "</emcyword>"}},
         0,
         {{E, "emcyword.xml: row 2 belongs to no list, extdata being neither 0 nor 1; the editor passes it "
              "over, "
              "and its next save drops it."},
          {E, "emcyword.xml row 3 (Can1): subindex is empty, where an integer belongs."},
          {E, "emcyword.xml row 3 (Can1): devid '0' is no node id: node ids run from 1 to 127."},
          {E, "emcyword.xml row 4 (Can1): bit0_b0 'zz' is not a valid integer value."},
          {W, "emcyword.xml (Can0): index_addrm '0x2000', subindex '1', devid '5' is given in rows 1 and 5 "
              "(equal "
              "as numbers)."}}},
        {"a table file that does not parse",
         "emcydef",
         {{"emcydef.xml", "<emcydef>" + Emcy("300", "0") + "<row"}},
         0,
         {{E, "Error in reading file \"DIR/emcydef.xml\". unclosed token at line 1, column 210. The editor "
              "shows none of its rows; its next save drops them all."}}},
        {"a table file that stops at a row",
         "sdo",
         {{"sdo.xml", "<sdo>" + Sdo("0", "1", "1", "300") + Sdo("x", "1", "1", "5") +
                          Sdo("0", "1", "1", "5") + "</sdo>"}},
         0,
         {{E, "Error in reading file \"DIR/sdo.xml\". Row 2 of sdo: 'x' is not a valid integer value. The "
              "editor "
              "shows the rows before the failure; its next save drops the others."},
          {E,
           "sdo.xml row 1 (SDO from CAN 0 request to CAN 1): devIDB '300' is no node id: node ids run from 1 "
           "to 127."}}},
        {"a missing table file is an empty table", "emcyword", {}, 0, {}},
    };
    // Each case gets a fresh folder, so no file from one case is seen by the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // The third pargen value is the network type, which the cobid cases take as CAN 2.0A for 0
        // and CAN 2.0B for 1. A negative networkType writes no pargen.xml, and the check then
        // warns instead of checking cobid ranges.
        if (c.networkType >= 0)
            WriteText(dir / "pargen.xml",
                      test::PargenText({"5", "5", std::to_string(c.networkType), "0", "0", "0"}));
        // Files are written as given, even when cut short, since some cases test XML that does not
        // parse or stops partway.
        for (const auto& [name, text] : c.files)
            WriteText(dir / name, text);
        // Only the named table is checked. The findings are reduced to kind and text before the
        // DIR replacement and the comparison.
        Findings found = Plain(CheckCanopenTable(dir.path(), c.table));
        // The folder's name stands for DIR.
        for (auto& [kind, text] : found)
            for (std::size_t at; (at = text.find(dir.path().string())) != std::string::npos;)
                text.replace(at, dir.path().string().size(), "DIR");
        // A missing table file yields no finding at all, as the last case expects.
        EXPECT_EQ(found, c.findings);
    }
}

// Every table of the registry is checked: its sample reads clean, and a file cut short or a row without a
// required attribute is an error naming the file and the row.
TEST(CanopenCheck, EveryTableIsChecked) {
    // Runs once for each table the registry lists, each with its own sample of rows, neighbour
    // files and required attribute.
    for (const canopen::TableKind& kind : canopen::Tables()) {
        SCOPED_TRACE(kind.name);
        const test::TableSample& sample = test::Sample(kind.name);
        // Builds a fresh project with pargen.xml, the sample's neighbour files and the table file
        // rooted around the given rows. In the call below, the returned temporary pointer lives
        // until the end of the full expression, so the folder exists while CheckCanopenTable reads
        // it.
        auto project = [&](const std::string& rows) {
            auto dir = std::make_unique<TempDir>();
            WriteText(*dir / "pargen.xml", test::PargenText({"5", "5", "0", "0", "0", "0"}));
            for (const auto& [name, text] : sample.neighbours)
                WriteText(*dir / name, text);
            WriteText(*dir / sample.file, test::Rooted(sample, rows));
            return dir;
        };
        // Keys from 1: a key of 0 would be no node id for the EMCY table.
        std::string rows;
        // sample.row gives an open row tag for a key, closed here with "/>". Four rows with keys 1
        // to 4 and a free mnemonic must give no finding.
        for (std::size_t i = 1; i <= 4; ++i)
            rows += sample.row(i, "free text") + "/>";
        EXPECT_EQ(Plain(CheckCanopenTable(project(rows)->path(), kind.name)), Findings{});

        // The second row written, built from key 3, has its required attribute dropped. The
        // expected message counts rows as written in the file, so it names Row 2 although the row
        // was built from key 3.
        const std::string missing = sample.row(1, "") + "/>" +
                                    test::WithAttribute(sample.row(3, ""), sample.requiredAttribute, {}) +
                                    "/>";
        const auto dir = project(missing);
        const std::vector<Finding> findings = CheckCanopenTable(dir->path(), kind.name);
        // ASSERT ends the test before findings[0] could be read from an empty vector.
        ASSERT_FALSE(findings.empty());
        // The read failure comes first, ahead of any finding on the rows read before it, as in the
        // case of the table that stops at a row.
        EXPECT_EQ(findings[0].kind, E);
        EXPECT_NE(findings[0].text.find(sample.file), std::string::npos) << findings[0].text;
        EXPECT_NE(findings[0].text.find("Row 2 of " + std::string(kind.name) + ": the attribute \"" +
                                        sample.requiredAttribute + "\" is missing."),
                  std::string::npos)
            << findings[0].text;
    }
}

// "check" ends with the CANopen tables, after the COB-ID tables and whether or not those have errors.
TEST(CanopenCheck, CheckProjectListsTheTablesAfterTheCobIds) {
    // One finding per file is expected: the COB-ID table, sdo.xml and emcydef.xml, in that order.
    TempDir dir;
    WriteText(dir / "pargen.xml", test::PargenText({"5", "5", "0", "0", "0", "0"}));
    // Cobid 0x800 lies outside CAN 2.0A, the network type 0 set above, so the COB-ID check reports
    // an error.
    WriteCobIdFile(dir / "CanCanCobID.xml", {{"0x800", "", ""}}, {});
    // devIDB 300 is no node id, so the sdo table gives an error.
    WriteText(dir / "sdo.xml", "<sdo>" + Sdo("0", "1", "1", "300") + "</sdo>");
    // The same EMCY producer appears twice in the From CAN 0 list, which gives a warning and the
    // last finding.
    WriteText(dir / "emcydef.xml", "<emcydef>" + Emcy("5", "0") + Emcy("5", "0") + "</emcydef>");
    const CheckReport report = CheckProject(dir.path());
    ASSERT_EQ(report.findings.size(), 3u);
    // rfind(prefix, 0) returns 0 only when the text starts with prefix, so these lines test
    // prefixes and leave the rest of each message free.
    EXPECT_EQ(report.findings[0].text.rfind("Table Can0 to Can1. Error in row 2", 0), 0u);
    EXPECT_EQ(report.findings[1].text.rfind("sdo.xml row 1 ", 0), 0u);
    EXPECT_EQ(report.findings[2].kind, W);
    EXPECT_EQ(report.findings[2].text.rfind("emcydef.xml (From CAN 0)", 0), 0u);
}

} // namespace
