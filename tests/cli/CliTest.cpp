/*
 * Runs the zantor-cli program end to end: build, update and firmware against a golden CAN 2.0B
 * project and template, table and cobid import and export, new, help and version. Each test lays
 * out a project under P (and a template under MASTER) in a fresh temporary directory, runs the
 * tool with paths relative to it, and checks exit code, stdout and stderr. Output files are
 * compared byte for byte with golden fixtures, and directory listings are compared whole. Exit 0
 * is success, 2 a run that finished with warnings or an unplaced bank, and 1 a refusal. Many tests
 * then confirm that a refused run left every project file as it was.
 */
#include "CliSupport.h"
#include "app/NewProjectForm.h"
#include "canopen/TableRegistry.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// Every golden input and expected output below is read relative to this root.
const fs::path kFixtures = ZANTOR_FIXTURES;

// The golden CAN 2.0B project (its two XML files and an empty bin folder) and the golden template.
void MakeProject(const TempDir& dir) {
    // bin starts empty, so update has to create every bank file and bankg.c itself.
    fs::create_directories(dir / "P/bin");
    for (const char* name : {"pargen.xml", "CanCanCobID.xml"})
        fs::copy_file(kFixtures / "image/can20b" / name, dir / "P" / name);
    // The template is named T.sx here, and the firmware the tool writes appears as P/New_T.sx.
    fs::create_directories(dir / "MASTER");
    fs::copy_file(kFixtures / "firmware/golden_template.sx", dir / "MASTER/T.sx");
}

} // namespace

TEST(Cli, UpdateWritesTheGoldenFiles) {
    TempDir dir;
    MakeProject(dir);
    // With device 0 the golden project must give exactly the golden bank files and firmware, and
    // report banks 1 and 2 as placed.
    RunResult r = RunCli(dir, "update --project P --device 0 --template MASTER/T.sx");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "bank 1 placed\nbank 2 placed\n");
    EXPECT_EQ(r.err, "");
    for (const char* name : {"bank1.bin", "bank2.bin", "bank3.bin", "bank4.bin", "bank5.bin", "bankg.c"})
        EXPECT_EQ(ReadText(dir / "P/bin" / name), ReadText(kFixtures / "image/can20b" / name)) << name;
    EXPECT_EQ(ReadText(dir / "P/New_T.sx"), ReadText(kFixtures / "firmware/golden_New_can20b.sx"));
    // No stage file, no Bin.sx, nothing else left behind.
    EXPECT_EQ(Listing(dir / "P"),
              (std::vector<std::string>{"CanCanCobID.xml", "New_T.sx", "bin", "pargen.xml"}));
    EXPECT_EQ(Listing(dir / "P/bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin",
                                                                "bank4.bin", "bank5.bin", "bankg.c"}));
}

// A later update replaces every file whole and leaves nothing beside them: the hidden twins an earlier
// version kept, and the temporaries of updates that were stopped, are taken away.
TEST(Cli, ALaterUpdateLeavesNothingBesideItsFiles) {
    TempDir dir;
    MakeProject(dir);
    // A first run fills P with real outputs. The second run must replace them and also take away
    // the planted leftovers.
    ASSERT_EQ(RunCli(dir, "update --project P --device 1 --template MASTER/T.sx").exitCode, 0);
    // These names copy the shape of hidden twins and stopped-run temporaries. The listings below
    // must not contain any of them after the second update.
    for (const char* name : {"P/.New_T.sx.twin", "P/bin/.bank1.bin.twin", "P/bin/.bankg.c.twin",
                             "P/.New_T.sx.tmp12345", "P/bin/.bank3.bin.tmp678"})
        WriteText(dir / name, "left by an earlier run");
    RunResult r = RunCli(dir, "update --project P --device 0 --template MASTER/T.sx");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* name : {"bank1.bin", "bank2.bin", "bank3.bin", "bank4.bin", "bank5.bin", "bankg.c"})
        EXPECT_EQ(ReadText(dir / "P/bin" / name), ReadText(kFixtures / "image/can20b" / name)) << name;
    EXPECT_EQ(ReadText(dir / "P/New_T.sx"), ReadText(kFixtures / "firmware/golden_New_can20b.sx"));
    EXPECT_EQ(Listing(dir / "P"),
              (std::vector<std::string>{"CanCanCobID.xml", "New_T.sx", "bin", "pargen.xml"}));
    EXPECT_EQ(Listing(dir / "P/bin"), (std::vector<std::string>{"bank1.bin", "bank2.bin", "bank3.bin",
                                                                "bank4.bin", "bank5.bin", "bankg.c"}));
}

TEST(Cli, SubcommandsAndTheirExitCodes) {
    // This template ends with an S9 line, unlike the one-line template of a later case, so it is
    // accepted; the case that uses it expects only bank 2 to go unplaced.
    const std::string noBank2Template = "S0030000FC\r\nS2083880000102030435\r\nS9030000FC\r\n";
    // If prepare is set, it changes the freshly made project before the run. errStart is compared
    // as a prefix only, because some messages go on with text that depends on the run, such as the
    // data folder's path.
    struct Case {
        const char* name;
        std::function<void(TempDir&)> prepare;
        std::string arguments;
        int exitCode;
        std::string out;
        std::string errStart; // empty: nothing on stderr
    } cases[] = {
        {"build", {}, "build --project P --device 1", 0, "", ""},
        {"build without CanCanCobID.xml", [](TempDir& d) { fs::remove(d / "P/CanCanCobID.xml"); },
         "build --project P --device 0", 1, "", "Cannot open file \"P/CanCanCobID.xml\"."},
        // Made as a new project makes it.
        {"build without bin folder", [](TempDir& d) { fs::remove_all(d / "P/bin"); },
         "build --project P --device 0", 0, "", ""},
        {"update without bin folder", [](TempDir& d) { fs::remove_all(d / "P/bin"); },
         "update --project P --device 0 --template MASTER/T.sx", 0, "bank 1 placed\nbank 2 placed\n", ""},
        {"firmware without bank file",
         [](TempDir& d) {
             // A 16384-byte bank1.bin of 0xFF bytes lets bank 1 be placed before the missing
             // bank2.bin stops the run. New_T.sx is seeded with "earlier" so the loop can check
             // that the refused run kept it.
             WriteText(d / "P/bin/bank1.bin", std::string(16384, '\xFF'));
             WriteText(d / "P/New_T.sx", "earlier");
         },
         "firmware --project P --template MASTER/T.sx", 1, "bank 1 placed\n",
         "File bank2.bin Not Found,Abort Procedure\nThe new firmware file was not written.\n"},
        {"firmware without bin folder", [](TempDir& d) { fs::remove_all(d / "P/bin"); },
         "firmware --project P --template MASTER/T.sx", 1, "",
         "Directory Bin Not Found,Abort Procedure\nThe new firmware file was not written.\n"},
        {"template without bank 2 range",
         [&](TempDir& d) {
             // Both bank files exist, so the only gap is the template's missing bank 2 range. That
             // gives exit 2 with "bank 2 not placed", not a refusal.
             WriteText(d / "MASTER/T.sx", noBank2Template);
             for (int bank : {1, 2})
                 WriteText(d / ("P/bin/bank" + std::to_string(bank) + ".bin"), std::string(16384, '\xFF'));
         },
         "firmware --project P --template MASTER/T.sx", 2, "bank 1 placed\nbank 2 not placed\n", ""},
        {"template without end record", [](TempDir& d) { WriteText(d / "MASTER/T.sx", "S0030000FC\r\n"); },
         "update --project P --device 0 --template MASTER/T.sx", 1, "",
         "The firmware template \"MASTER/T.sx\" has no S9 end record: it ends on line 1.\n"
         "Nothing was written: the bank files, bankg.c and the firmware are as they were.\n"},
        {"banks option",
         {},
         "update --project P --device 0 --template MASTER/T.sx --banks 1",
         1,
         "",
         "zantor-cli: The following arguments were not expected: 1 --banks. Run with --help for more "
         "information.\n"},
        {"device out of range",
         {},
         "build --project P --device 2",
         1,
         "",
         "zantor-cli: --device: must be 0 or 1, not '2'. Run with --help for more information.\n"},
        {"unknown command",
         {},
         "flash --project P",
         1,
         "",
         "zantor-cli: unknown command 'flash'. Run with --help for more information.\n"},
        {"missing option",
         {},
         "build --project P",
         1,
         "",
         "zantor-cli: --device is required. Run with --help for more information.\n"},
        {"no template in the data folder",
         {},
         "firmware --project P --data-dir D",
         1,
         "",
         "File *.Sx Not Found,Abort Procedure\nNo firmware template at "},
        {"no command",
         {},
         "",
         1,
         "",
         "zantor-cli: A subcommand is required. Run with --help for more information.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeProject(dir);
        // Cases with no prepare function run on the project exactly as MakeProject leaves it.
        if (c.prepare) c.prepare(dir);
        RunResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        // An empty errStart means stderr must be empty; otherwise only the start of stderr is
        // checked.
        if (c.errStart.empty()) {
            EXPECT_EQ(r.err, "");
        } else {
            EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err;
        }
        // Whatever the outcome, P may hold only bin, XML files and New_T.sx, so no stage, twin or
        // temporary file survives a failed run.
        if (fs::exists(dir / "P")) {
            for (const std::string& name : Listing(dir / "P")) {
                EXPECT_TRUE(name == "bin" || name.find(".xml") != std::string::npos || name == "New_T.sx")
                    << name;
            }
        }
        // Only the "firmware without bank file" case seeds New_T.sx. For that case the refused run
        // must leave its content as "earlier".
        if (c.exitCode == 1 && fs::exists(dir / "P/New_T.sx")) {
            EXPECT_EQ(ReadText(dir / "P/New_T.sx"), "earlier");
        }
    }
}

TEST(Cli, FirmwareWithChosenBanks) {
    TempDir dir;
    MakeProject(dir);
    // build runs first so that the bank files the firmware command reads exist.
    ASSERT_EQ(RunCli(dir, "build --project P --device 0").exitCode, 0);
    RunResult r = RunCli(dir, "firmware --project P --template MASTER/T.sx --banks 2,3");
    // Bank 1 is always patched; bank 3 has a record in the golden template.
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "bank 1 placed\nbank 2 placed\nbank 3 placed\n");
    // Naming bank 6, beyond the five bankN.bin files that update writes, makes the run exit 1.
    EXPECT_EQ(RunCli(dir, "firmware --project P --template MASTER/T.sx --banks 1,6").exitCode, 1);
}

TEST(Cli, HelpAndVersion) {
    TempDir dir;
    RunResult help = RunCli(dir, "--help");
    EXPECT_EQ(help.exitCode, 0);
    for (const char* word : {"build", "firmware", "update", "--version"})
        EXPECT_NE(help.out.find(word), std::string::npos) << word;
    // rfind at position 0 tests for a prefix: the version output must begin with "zantor-cli ".
    EXPECT_EQ(RunCli(dir, "--version").out.rfind("zantor-cli ", 0), 0u);
    // A run naming its command builds only that command's group: each command the help lists must
    // still be found on its own.
    std::istringstream lines(help.out.substr(help.out.find("Subcommands:")));
    std::string line;
    // This skips the "Subcommands:" heading. The commands follow on lines indented by two spaces,
    // and the list ends at the first line without that indent.
    std::getline(lines, line);
    int listed = 0;
    while (std::getline(lines, line) && line.rfind("  ", 0) == 0) {
        // Takes the word between the indent and the next space, so a line "  table  ..." yields
        // "table".
        const std::string command = line.substr(2, line.find(' ', 2) - 2);
        SCOPED_TRACE(command);
        const RunResult own = RunCli(dir, command + " --help");
        EXPECT_EQ(own.exitCode, 0) << own.err;
        EXPECT_NE(own.out.find("Usage: zantor-cli " + command), std::string::npos) << own.out;
        ++listed;
    }
    // Without this check, a help text with no command list would pass the loop without testing
    // anything.
    EXPECT_GT(listed, 0) << "no command list in the help";
}

TEST(Cli, SampleProjectUpdatesBothDevices) {
    const fs::path samples = ZANTOR_SAMPLES;
    for (const char* device : {"0", "1"}) {
        SCOPED_TRACE(device);
        TempDir dir;
        fs::copy(samples / "PROJECTS/Demo", dir / "Demo", fs::copy_options::recursive);
        // The sample template is read in place from the samples folder, and only the project is
        // copied.
        RunResult r = RunCli(dir, std::string("update --project Demo --device ") + device + " --template '" +
                                      (samples / "MASTER/KS40913RT.sx").string() + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, "bank 1 placed\nbank 2 placed\n");
        // Only the size is compared: for both devices the patched firmware must keep the
        // template's length.
        EXPECT_EQ(fs::file_size(dir / "Demo/New_KS40913RT.sx"),
                  fs::file_size(samples / "MASTER/KS40913RT.sx"));
    }
}

TEST(Cli, TableImportAndExport) {
    const fs::path workbooks = kFixtures / "workbook";
    // This one-row sdo.xml is written before every case. A different sdo.xml afterwards shows that
    // the import saved; the same content shows that it saved nothing.
    const std::string kept = "<sdo><row conf=\"0\" IndexA=\"1\" SubindexA=\"1\" devIDB=\"\" IndexB=\"\" "
                             "SubindexB=\"\" nbyteB=\"\" mnemonico=\"kept\"/></sdo>";
    // sdoChanged says whether sdo.xml must have been replaced. In the sdo.xls case, sheet row 4
    // fails after rows 2 and 3 were taken, hence "2 of 5", and still nothing is saved. The sdopdo
    // case first reports the two XML files MakeProject does not create.
    struct Case {
        const char* name;
        std::string arguments;
        int exitCode;
        std::string out;
        std::string errStart;
        bool sdoChanged;
    } const cases[] = {
        {"import",
         "table import --project P --table sdo '" + (workbooks / "sdo_pdo_import.xlsx").string() + "'", 0,
         "3 records taken\n", "", true},
        {"a record that cannot be taken",
         "table import --project P --table sdo '" + (workbooks / "sdo.xls").string() + "'", 1, "",
         "The import stopped at sheet row 4: Column 1 is empty; it needs an integer. 2 of 5 records were "
         "taken. "
         "The project file was not changed.\n",
         false},
        {"no such sheet",
         "table import --project P --table sdo '" + (workbooks / "no_sdo_sheet.xls").string() + "'", 1, "",
         "The workbook \"", false},
        {"not a workbook",
         "table import --project P --table sdo '" + (workbooks / "not_a_workbook.xls").string() + "'", 1, "",
         "Cannot read the workbook ", false},
        {"unknown table", "table export --project P --table cobid", 1, "", "zantor-cli: --table: ", false},
        {"stored PDO entries stopping at a PDO number 0",
         "table import --project P --table sdopdo '" + (workbooks / "sdopdo.xlsx").string() + "'", 1, "",
         "File PDO XML not found\nFile SDOPDO XML not found\nThe import stopped at sheet row 6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        MakeProject(dir);
        WriteText(dir / "P/sdo.xml", kept);
        RunResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.exitCode, c.exitCode);
        EXPECT_EQ(r.out, c.out);
        // With an empty errStart the prefix test always passes, and the next check then requires
        // stderr to be empty.
        EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err;
        if (c.errStart.empty()) {
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(ReadText(dir / "P/sdo.xml") != kept, c.sdoChanged);
    }

    TempDir dir;
    MakeProject(dir);
    // The project has no rpdodef.xml, yet the export succeeds: it passes the editor's message to
    // stderr and writes the CSV path to stdout.
    RunResult r = RunCli(dir, "table export --project P --table rpdodef");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "P/rpdodef.csv\n");
    EXPECT_EQ(r.err, "File XML not found\n") << "the editor's own message, as the window shows it";
    const std::string csv = ReadText(dir / "P/rpdodef.csv");
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 22);
    // This 37-character title line, with "00" in the third column and a trailing comma before
    // CRLF, is the layout the CSV cases of the import test below also use.
    EXPECT_EQ(csv.substr(0, 37), "cobid,id_dev_orig,00,posind,n_tpdo,\r\n");
}

// The road of a table through a spreadsheet program: export it, open the text, save it as a workbook, import
// that; or import the exported text itself. Every project file is then what it was.
TEST(Cli, EveryTableImportsBackFromItsExportAndFromTheWorkbooksSavedOfIt) {
    const fs::path trip = kFixtures / "workbook/round_trip";
    // Every table of the registry: a new one fails here until its fixtures are made.
    for (const zantor::canopen::TableKind& kind : zantor::canopen::Tables()) {
        const std::string table = kind.name;
        SCOPED_TRACE(table);
        TempDir dir;
        // Each table starts from the same fixture project, so one table's round trip cannot affect
        // another.
        fs::copy(trip / "project", dir / "P");
        RunResult r = RunCli(dir, "table export --project P --table " + table);
        ASSERT_EQ(r.exitCode, 0) << r.err;
        // The export must match the fixture CSV byte for byte.
        EXPECT_EQ(ReadText(dir / "P" / (table + ".csv")), ReadText(trip / (table + ".csv")));
        // The CSV is removed so that the project listing can equal the fixture's listing after
        // each import.
        fs::remove(dir / "P" / (table + ".csv"));
        const std::string sample = ReadText(trip / "project" / (table + ".xml"));
        // Counts "<row " in the fixture table: three rows must give "3 records taken" for every
        // format.
        std::size_t entries = 0;
        for (std::size_t at = sample.find("<row "); at != std::string::npos;
             at = sample.find("<row ", at + 1))
            ++entries;
        for (const char* format : {".csv", ".xls", ".xlsx", ".ods"}) {
            SCOPED_TRACE(format);
            // Without its file the table starts empty, so only the import can bring the entries back.
            fs::remove(dir / "P" / (table + ".xml"));
            r = RunCli(dir, "table import --project P --table " + table + " '" +
                                (trip / (table + format)).string() + "'");
            // Saved either way; the check after the save warns of the empty poscomp kept on purpose and of
            // the PDO cobids that a project without pargen.xml cannot range-check.
            EXPECT_EQ(r.exitCode, table == "rpdodef" || table == "sdopdo" ? 2 : 0) << r.err;
            EXPECT_EQ(r.out, std::to_string(entries) + " records taken\n");
            // The project must end with exactly the fixture's files, each byte-equal, so the
            // import rewrites its own table identically and touches nothing else.
            EXPECT_EQ(Listing(dir / "P"), Listing(trip / "project"));
            for (const auto& file : fs::directory_iterator(trip / "project"))
                EXPECT_EQ(ReadText(dir / "P" / file.path().filename()), ReadText(file.path()))
                    << file.path().filename();
        }
    }
}

// The command line saves at once, so a record whose key the save would refuse stops the import, named by
// its sheet row; the project stays as it was.
TEST(Cli, AKeyTheSaveWouldRefuseStopsTheImportAtItsSheetRow) {
    // These are the columns after the first of one emcydef record. "5" + emcyEntry is a valid
    // record, and "node7" + emcyEntry has a first column that is no integer.
    const std::string emcyEntry = ",0,0,0,0,0,0,0,0,0,0,32,\r\n";
    // In the rpdodef case, sheet row 3 is empty except for the "00" the export writes, and it is
    // not counted. That leaves three records: the first is taken and row 4's empty cobid stops the
    // import. The two emcyword cases show that a title row is optional, since without one sheet
    // row 1 is already a record.
    struct Case {
        const char* table;
        std::string csv;
        std::string err;
    } const cases[] = {
        {"rpdodef",
         "cobid,id_dev_orig,00,posind,n_tpdo,\r\n0x181,1,01,0,0,\r\n,,00,,,\r\n,1,01,0,0,\r\n0x182,1,01,0,0,"
         "\r\n",
         "The import stopped at sheet row 4: Column 1 is empty; it needs an integer. 1 of 3 records were "
         "taken."},
        {"emcydef", "5" + emcyEntry + "node7" + emcyEntry,
         "The import stopped at sheet row 2: Column 1: 'node7' is not a valid integer value. 1 of 2 records "
         "were taken."},
        {"sdopdo", "0x3000,1,1,0,\r\n0x3001,x,1,0,\r\n",
         "The import stopped at sheet row 2: Column 2: 'x' is not a valid integer value. 1 of 2 records were "
         "taken."},
        {"emcyword", "0x2000,1,d,0,\r\n",
         "The import stopped at sheet row 1: Column 3: 'd' is not a valid integer value. 0 of 1 records were "
         "taken."},
        {"emcyword", "index_addrm,subindex,extdata,devid,\r\n0x2000,1,0,,\r\n",
         "The import stopped at sheet row 2: Column 4 is empty; it needs an integer. 0 of 1 records were "
         "taken."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.csv);
        TempDir dir;
        fs::copy(kFixtures / "workbook/round_trip/project", dir / "P");
        WriteText(dir / "in.csv", c.csv);
        RunResult r = RunCli(dir, std::string("table import --project P --table ") + c.table + " in.csv");
        EXPECT_EQ(r.exitCode, 1);
        // Every refusal ends with the same sentence, and the loop below confirms it by comparing
        // each project file with the fixture.
        EXPECT_EQ(r.err, c.err + " The project file was not changed.\n");
        for (const auto& file : fs::directory_iterator(kFixtures / "workbook/round_trip/project"))
            EXPECT_EQ(ReadText(dir / "P" / file.path().filename()), ReadText(file.path()));
    }
}

TEST(Cli, ImportingPdosKeepsEveryStoredEntryWithItsPdoOrChangesNothing) {
    const std::string workbook = (kFixtures / "workbook/sdo_pdo_import.xlsx").string();
    // Builds one PDO row with the given cobid and en_bypass; the other columns stay fixed.
    auto pdo = [](const char* cobid, const char* enBypass) {
        return std::string("<row cobid=\"") + cobid + "\" id_dev_orig=\"1\" en_bypass=\"" + enBypass +
               "\" posind=\"0\" n_tpdo=\"0\"/>";
    };
    // Builds one stored entry pointing at PDO number nrpdo.
    auto stored = [](const char* index, const char* nrpdo) {
        return std::string("<row index=\"") + index + "\" subindex=\"0\" nrpdo=\"" + nrpdo +
               "\" poscomp=\"0\"/>";
    };
    {
        // The sheet puts 0x281 before 0x282 on side Can0 and 0x181 before 0x182 on side Can1.
        TempDir dir;
        MakeProject(dir);
        WriteText(dir / "P/rpdodef.xml", "<rpdodef>" + pdo("0x182", "2") + pdo("0x282", "0") + "</rpdodef>");
        WriteText(dir / "P/sdopdo.xml",
                  "<sdopdo>" + stored("0x2000", "1") + stored("0x2001", "129") + "</sdopdo>");
        // Each existing PDO gets a sheet PDO before it on its own side and moves down one place,
        // so both entries' nrpdo rise by one: 1 to 2 and 129 to 130.
        RunResult r = RunCli(dir, "table import --project P --table rpdodef '" + workbook + "'");
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(ReadText(dir / "P/sdopdo.xml"),
                  "<sdopdo>" + stored("0x2000", "2") + stored("0x2001", "130") + "</sdopdo>");
    }
    {
        // A PDO beyond the sheet's records of its side takes its stored entry with it: the command line
        // cannot ask. (The sheet holds three PDOs on side Can0; a record in a PDO's place is that PDO.)
        TempDir dir;
        MakeProject(dir);
        const std::string pdos = "<rpdodef>" + pdo("0x300", "0") + pdo("0x301", "0") + pdo("0x302", "0") +
                                 pdo("0x303", "0") + "</rpdodef>";
        const std::string entries = "<sdopdo>" + stored("0x2000", "4") + "</sdopdo>";
        WriteText(dir / "P/rpdodef.xml", pdos);
        WriteText(dir / "P/sdopdo.xml", entries);
        RunResult r = RunCli(dir, "table import --project P --table rpdodef '" + workbook + "'");
        EXPECT_EQ(r.exitCode, 1);
        // The entry with nrpdo 4 belongs to 0x303, the fourth PDO on Can0, for which the three-PDO
        // sheet has no place. The message names it by row, key and PDO.
        EXPECT_NE(r.err.find("row 1 (index 0x2000, subindex 0, PDO 0x303 on page \"Can0\")"),
                  std::string::npos)
            << r.err;
        // The refusal leaves both tables unchanged, since neither the PDOs nor their entries may
        // be saved alone.
        EXPECT_EQ(ReadText(dir / "P/rpdodef.xml"), pdos);
        EXPECT_EQ(ReadText(dir / "P/sdopdo.xml"), entries);
    }
}

TEST(Cli, CobIdTablesToAndFromCsv) {
    TempDir dir;
    MakeProject(dir);
    // CAN 2.0B with positive implementation, so the modified COB-IDs may be set.
    WriteText(dir / "P/pargen.xml", PargenText({"6", "4", "1", "1", "0", "0"}));
    const std::string before = ReadText(dir / "P/CanCanCobID.xml");
    RunResult r = RunCli(dir, "cobid export --project P --direction 1 out.csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const std::string csv = ReadText(dir / "out.csv");
    // rfind at position 0 checks that the export starts with its CRLF header line.
    EXPECT_EQ(csv.rfind("Original CobID,Modify CobID,Description\r\n", 0), 0u);

    // The other direction takes the exported rows; the exported one stays as it was.
    WriteText(dir / "in.csv", csv);
    // The rows exported for direction 1 are imported into direction 0. Exporting direction 0 again
    // must give the same CSV, so the CSV trip loses nothing.
    r = RunCli(dir, "cobid import --project P --direction 0 in.csv");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(RunCli(dir, "cobid export --project P --direction 0 back.csv").exitCode, 0);
    EXPECT_EQ(ReadText(dir / "back.csv"), csv);

    const std::string imported = ReadText(dir / "P/CanCanCobID.xml");
    WriteText(dir / "bad.csv", "1,2,fine\n0x20000000,,too high\n");
    r = RunCli(dir, "cobid import --project P --direction 0 bad.csv");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.err, "Line 2: '0x20000000' is outside 0x00000000 to 0x1FFFFFFF. Nothing was imported.\n");
    EXPECT_EQ(ReadText(dir / "P/CanCanCobID.xml"), imported) << "a refused file changes nothing";
    // The first import did change the file, so the equality above really shows that the refused
    // import wrote nothing.
    EXPECT_NE(imported, before);
    // Direction 2 is refused with exit 1.
    EXPECT_EQ(RunCli(dir, "cobid import --project P --direction 2 in.csv").exitCode, 1);
}

TEST(Cli, EveryTableExportsAndTheEmcyTablesImport) {
    TempDir dir;
    MakeProject(dir);
    // Every registered table must export, even in the golden project, which has no XML file for
    // these tables.
    for (const zantor::canopen::TableKind& kind : zantor::canopen::Tables()) {
        const char* table = kind.name;
        SCOPED_TRACE(table);
        RunResult r = RunCli(dir, std::string("table export --project P --table ") + table);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_TRUE(fs::exists(dir / "P" / (std::string(table) + ".csv")));
    }
    const fs::path workbook = kFixtures / "workbook/emcy_openpyxl.xlsx";
    // emcydef.xml does not exist yet, hence "File XML not found". The sheet's three records are
    // then saved, with a warning for the 'x' in row 3.
    RunResult r = RunCli(dir, "table import --project P --table emcydef '" + workbook.string() + "'");
    // Saved, with the sheet's mask that is no number named.
    EXPECT_EQ(r.exitCode, 2) << r.err;
    EXPECT_EQ(r.out, "3 records taken\n");
    EXPECT_EQ(r.err,
              "File XML not found\nwarning: emcydef.xml row 3 (From CAN 1): mask_eq_m1 'x' is not a valid "
              "integer value.\n");
    EXPECT_TRUE(fs::exists(dir / "P/emcydef.xml"));
    // A word of neither list would be lost at the save, so nothing is saved.
    r = RunCli(dir, "table import --project P --table emcyword '" + workbook.string() + "'");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Sheet row 4 of \"emcyword\" belongs to neither list"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(dir / "P/emcyword.xml"));
}

TEST(Cli, NewCreatesAProjectAsTheDialogDoes) {
    TempDir dir;
    fs::create_directories(dir / "PROJECTS");
    RunResult r = RunCli(dir, "new --projects PROJECTS Plant1");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "PROJECTS/Plant1\n");
    // A new project has no CanCanCobID.xml, so the test writes an empty one before it builds.
    EXPECT_EQ(Listing(dir / "PROJECTS/Plant1"),
              (std::vector<std::string>{"bin", "emcydef.xml", "emcyword.xml", "pargen.xml", "rpdodef.xml",
                                        "sdo.xml", "sdopdo.xml"}));
    EXPECT_EQ(ReadText(dir / "PROJECTS/Plant1/sdopdo.xml"), "<sdopdo/>");
    EXPECT_EQ(ReadText(dir / "PROJECTS/Plant1/pargen.xml"), PargenText({"5", "5", "0", "0", "0", "0"}));
    // The new project builds.
    WriteText(dir / "PROJECTS/Plant1/CanCanCobID.xml",
              "<CanCanCobID><Can0_to_Can1/><Can1_to_Can0/></CanCanCobID>");
    EXPECT_EQ(RunCli(dir, "build --project PROJECTS/Plant1 --device 0").exitCode, 0);

    // Names that contain a path separator get the form's own message, followed by a newline.
    const std::string separator = std::string(zantor::NewProjectForm::kNameHoldsSeparator) + "\n";
    struct Case {
        const char* name;
        std::string err;
    } const refused[] = {
        {"Plant1", "Name project not valid because directory already exists\n"},
        {"../Outside", separator},
        {"Area/Plant2", separator},
        {"''", "Name project not valid\n"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        // Each refused name must give exit 1 and exactly its message. "''" passes an empty name.
        r = RunCli(dir, std::string("new --projects PROJECTS ") + c.name);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_EQ(r.err, c.err);
    }
    // "Area/Plant2" was refused before any folder was made, so PROJECTS/Area must not exist.
    EXPECT_FALSE(std::filesystem::exists(dir / "PROJECTS/Area"));
}
