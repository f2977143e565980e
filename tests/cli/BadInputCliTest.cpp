// Every subcommand fed broken and extreme files: a refusal ends with the reason naming the file on
// stderr and exit code 1, and leaves every file as it was; nothing crashes, hangs, or writes outside
// the project folder.

#include "CliSupport.h"
#include "WorkbookSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <unistd.h>

using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// ZANTOR_FIXTURES is a macro naming the fixture folder; projects are copied out of it, never used
// in place.
const fs::path kFixtures = ZANTOR_FIXTURES;

// The same seed always gives the same bytes, so a garbage case fails the same way on every run.
std::string Garbage(unsigned seed, std::size_t size) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    // Each 32-bit draw is narrowed to a char, keeping its low byte, so NULs and any other byte
    // value may appear.
    for (char& c : bytes)
        c = static_cast<char>(random());
    return bytes;
}

// Replaces every occurrence, searching again just after the inserted text so that a replacement
// containing from is not replaced again; "a\r\nb\r\n" with "\r\n" turned into "\n" gives "a\nb\n".
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

// The first half of the file, rounded down: a 1001-byte file gives its first 500 bytes, cutting it
// off mid-content.
std::string Cut(const fs::path& file) {
    const std::string text = ReadText(file);
    return text.substr(0, text.size() / 2);
}

// A CAN 2.0B project with every project file and the bank files of its device 0, and the template.
void MakeProject(const TempDir& dir) {
    // P/bin is created first because the bank files are copied into it.
    fs::create_directories(dir / "P/bin");
    for (const char* name : {"pargen.xml", "CanCanCobID.xml"})
        fs::copy_file(kFixtures / "image/can20b" / name, dir / "P" / name);
    for (int bank = 1; bank <= 5; ++bank) {
        const std::string name = "bank" + std::to_string(bank) + ".bin";
        fs::copy_file(kFixtures / "image/can20b" / name, dir / "P/bin" / name);
    }
    // One SDO record whose mnemonic "speed" a table export case later looks for in the CSV; the
    // other tables start empty.
    WriteText(dir / "P/sdo.xml",
              "<sdo><row conf=\"0\" IndexA=\"0x2000\" SubindexA=\"1\" devIDB=\"5\" IndexB=\"0x6000\" "
              "SubindexB=\"0\" nbyteB=\"2\" mnemonico=\"speed\"/></sdo>");
    WriteText(dir / "P/rpdodef.xml", "<rpdodef/>");
    WriteText(dir / "P/sdopdo.xml", "<sdopdo/>");
    WriteText(dir / "P/emcydef.xml", "<emcydef/>");
    WriteText(dir / "P/emcyword.xml", "<emcyword/>");
    // The template lives outside P, in MASTER/T.sx, where the firmware and update cases read it.
    fs::create_directories(dir / "MASTER");
    fs::copy_file(kFixtures / "firmware/golden_template.sx", dir / "MASTER/T.sx");
}

// Every file beneath the folder with its content, and every folder.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    // Keys are paths relative to the folder, so two snapshots of one TempDir compare equal only if
    // every path and every file's bytes stayed the same.
    std::map<std::string, std::string> files;
    // Folders are recorded with the value "/", so adding or removing a folder also changes the
    // snapshot.
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        files[fs::relative(entry.path(), folder).string()] =
            entry.is_regular_file() ? ReadText(entry.path()) : "/";
    return files;
}

// Those of the files outside the project folder P.
std::map<std::string, std::string> Outside(std::map<std::string, std::string> files) {
    // rfind starting at 0 can only match at position 0, making it a starts-with test. "P" itself
    // and everything under "P/" are dropped, while a sibling such as "PROJECTS" stays.
    std::erase_if(files,
                  [](const auto& file) { return file.first == "P" || file.first.rfind("P/", 0) == 0; });
    return files;
}

// A workbook with sheet "sdo" holding a title row and the given number of SDO records, each with an
// index and subindex of its own within CANopen's ranges.
void WriteSdoWorkbook(const fs::path& path, std::size_t records) {
    std::string sheet = "<worksheet><sheetData>";
    // conf alternates 0 and 1, while IndexA and SubindexA are r divided by 256 and r modulo 256,
    // so every record's pair differs; record 300 gets conf 0, IndexA 1, SubindexA 44.
    for (std::size_t r = 0; r < records; ++r)
        sheet += "<row><c><v>" + std::to_string(r % 2) + "</v></c><c><v>" + std::to_string(r >> 8) +
                 "</v></c><c><v>" + std::to_string(r & 0xFF) +
                 "</v></c><c><v>5</v></c><c><v>24576</v></c><c><v>0</v></c><c><v>2</v></c></row>";
    sheet += "</sheetData></worksheet>";
    std::string titles;
    for (const char* title :
         {"conf", "IndexA", "SubindexA", "devIDB", "IndexB", "SubindexB", "nbyteB", "mnemonico"})
        titles += std::string("<c t=\"inlineStr\"><is><t>") + title + "</t></is></c>";
    // The title row is inserted before the first record, so it becomes the sheet's first row.
    sheet.insert(sheet.find("<row>"), "<row>" + titles + "</row>");
    WriteZip(path, XlsxParts("sdo", sheet));
}

// Sparse files: as large as they claim, without taking the disk; each is refused by its size, unread.
TEST(CliBadInput, InputsBeyondTheirCapsAreRefusedUnread) {
    // 20 << 30 is 21474836480 bytes, the size each expected message names, far over both the 64
    // MiB and the 256 MiB caps.
    constexpr std::uintmax_t kHuge = std::uintmax_t{20} << 30;
    const struct Case {
        const char* file;
        std::string arguments;
        std::string err;
    } cases[] = {
        {"big.sx", "inspect big.sx",
         "The firmware or bank file \"big.sx\" holds 21474836480 bytes, over the cap of 64 MiB for such "
         "files.\n"},
        {"MASTER/T.sx", "firmware --project P --template MASTER/T.sx",
         "The firmware template \"MASTER/T.sx\" holds 21474836480 bytes, over the cap of 64 MiB for such "
         "files.\n"},
        {"big.csv", "cobid import --project P --direction 0 big.csv",
         "The CSV file \"big.csv\" holds 21474836480 bytes, over the cap of 256 MiB for such files.\n"},
        {"big.eds", "table import --project P --table sdo --node 5 --direction 0 --eds big.eds",
         "The EDS file \"big.eds\" holds 21474836480 bytes, over the cap of 256 MiB for such files.\n"},
        {"big.xlsx", "table import --project P --table sdo big.xlsx",
         "The workbook \"big.xlsx\" holds 21474836480 bytes, over the cap of 256 MiB for such files.\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // Each case gets a fresh project, so one case's huge file cannot reach the next.
        TempDir dir;
        MakeProject(dir);
        { std::ofstream(dir / c.file); }
        // The braces close the empty file before it is grown; for MASTER/T.sx this first truncates
        // the copied template. resize_file adds no written data, so where the file system keeps
        // sparse files the 20 GiB take almost no disk.
        fs::resize_file(dir / c.file, kHuge);
        const RunResult r = RunCli(dir, c.arguments);
        EXPECT_EQ(r.exitCode, 1);
        // Only the start of stderr is compared, so anything after the reason may vary.
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err);
        // New_T.sx is the firmware output; its absence shows that the refused firmware case wrote
        // nothing.
        EXPECT_FALSE(fs::exists(dir / "P/New_T.sx"));
    }
}

TEST(CliBadInput, EveryCommandRefusesBadFilesNamingThemOrTakesThemWhole) {
    const std::string golden = ReadText(kFixtures / "firmware/golden_template.sx");
    const std::string goldenNew = ReadText(kFixtures / "firmware/golden_New_can20b.sx");
    // A million nested <a> elements, 7000000 bytes, inside pargen.xml's first setting. The case
    // expects the build to succeed with a 16384-byte bank1.bin, so the depth must neither crash
    // nor stop the reading.
    const std::string nested = [] {
        std::string text;
        for (int i = 0; i < 1000000; ++i)
            text += "<a>";
        for (int i = 0; i < 1000000; ++i)
            text += "</a>";
        return text;
    }();
    // 100000 CSV rows whose first fields cycle through 0 to 1999, far over the 2000-row table, and
    // 100000 rpdodef rows with COB-IDs 0 to 99999.
    std::string manyCsvRows, manyPdos = "<rpdodef>";
    for (int i = 0; i < 100000; ++i) {
        manyCsvRows += std::to_string(i % 2000) + ",,\r\n";
        manyPdos += "<row cobid=\"" + std::to_string(i) +
                    "\" id_dev_orig=\"1\" en_bypass=\"2\" posind=\"0\" n_tpdo=\"0\"/>";
    }
    manyPdos += "</rpdodef>";
    // A table of 2048 rows as CAN 2.0A writes it, the last one used, under CAN 2.0B's 2000 rows.
    std::string rows2048 = "<CanCanCobID><Can0_to_Can1>";
    for (int i = 0; i < 2048; ++i)
        rows2048 +=
            "<row Orig_CobID=\"" + std::string(i == 2047 ? "0x7FF" : "") + "\" Mod_CobID=\"\" Desc=\"\"/>";
    rows2048 += "</Can0_to_Can1><Can1_to_Can0/></CanCanCobID>";

    using Prepare = std::function<void(TempDir&)>;
    // put copies file and text into the closure, since the arguments are often temporaries that
    // are gone by the time the case runs.
    auto put = [](const std::string& file, const std::string& text) -> Prepare {
        return [=](TempDir& d) { WriteText(d / file, text); };
    };
    // Replaces a folder, with everything in it, by a plain file of the same name.
    auto folderIsFile = [](const std::string& folder) -> Prepare {
        return [=](TempDir& d) {
            fs::remove_all(d / folder);
            WriteText(d / folder, "a file");
        };
    };
    struct Case {
        const char* name;
        Prepare prepare;
        std::string arguments;
        int exitCode;
        std::string errStart; // exit code 1: the start of stderr, the reason
        std::function<void(TempDir&, const std::string& out)> check = {}; // exit code 0: what was written
    };
    const std::string firmware = "firmware --project P --template MASTER/T.sx";
    // Captures goldenNew by reference, which holds because every case runs inside this test while
    // it is still alive.
    const auto placedLikeGolden = [&](TempDir& d, const std::string& out) {
        EXPECT_EQ(out, "bank 1 placed\nbank 2 placed\n");
        EXPECT_EQ(ReadText(d / "P/New_T.sx"), goldenNew);
    };
    // Each case names its setup, the command line and the exit code, then either the start of
    // stderr or a check of what was written.
    std::vector<Case> cases = {
        {"pargen.xml cut short", put("P/pargen.xml", Cut(kFixtures / "image/can20b/pargen.xml")),
         "build --project P --device 0", 1, "Error in reading file \"P/pargen.xml\". "},
        {"pargen.xml nested a million deep",
         put("P/pargen.xml",
             "<ParametriGenerali><Boud0>6" + nested +
                 "</Boud0><Boud1>4</Boud1><Type>1</Type><Positive>1</Positive>"
                 "<Baud_Dip_C0>0</Baud_Dip_C0><Baud_Dip_C1>0</Baud_Dip_C1></ParametriGenerali>"),
         "build --project P --device 0", 0, "",
         [](TempDir& d, const std::string&) { EXPECT_EQ(fs::file_size(d / "P/bin/bank1.bin"), 16384u); }},
        {"CanCanCobID.xml of binary garbage", put("P/CanCanCobID.xml", Garbage(1, 4096)),
         "build --project P --device 0", 1, "Error in reading file \"P/CanCanCobID.xml\". "},
        {"a bin folder that is a file", folderIsFile("P/bin"), "build --project P --device 0", 1,
         "Cannot create file \"P/bin/bank1.bin\". Not a directory"},
        {"a template whose lines end with LF", put("MASTER/T.sx", Replaced(golden, "\r\n", "\n")), firmware,
         0, "", placedLikeGolden},
        {"a template whose lines end with CR", put("MASTER/T.sx", Replaced(golden, "\r\n", "\r")), firmware,
         0, "", placedLikeGolden},
        {"a template of binary garbage", put("MASTER/T.sx", "S2" + Garbage(2, 4096)), firmware, 1,
         "File New Sx Not Create,Abort Procedure\nThe firmware template \"MASTER/T.sx\" has a broken record "
         "on "
         "line 1: "},
        {"a template with one record's checksum changed",
         [&](TempDir& d) {
             std::string text = golden;
             std::size_t at = 0;
             for (int line = 1; line < 4; ++line)
                 at = text.find('\n', at) + 1;
             const std::size_t last = text.find('\r', at) - 1;
             // Every digit other than '0' becomes '0', and '0' becomes '1', so exactly one
             // character always changes.
             text[last] = text[last] == '0' ? '1' : '0';
             WriteText(d / "MASTER/T.sx", text);
         },
         "update --project P --device 0 --template MASTER/T.sx", 1,
         "File New Sx Not Create,Abort Procedure\nThe firmware template \"MASTER/T.sx\" has a broken record "
         "on "
         "line 4: its checksum is wrong.\nNothing was written"},
        {"a template cut to a bare S9", put("MASTER/T.sx", golden.substr(0, golden.rfind("S9") + 2)),
         firmware, 1,
         "File New Sx Not Create,Abort Procedure\nThe firmware template \"MASTER/T.sx\" has a broken record "
         "on "
         "line "},
        {"a template cut before its end record", put("MASTER/T.sx", golden.substr(0, golden.rfind("S9"))),
         firmware, 1, "The firmware template \"MASTER/T.sx\" has no S9 end record"},
        {"a template that is a folder",
         [](TempDir& d) {
             // The copied template is removed so that a folder can take its name.
             fs::remove(d / "MASTER/T.sx");
             fs::create_directories(d / "MASTER/T.sx");
         },
         firmware, 1, "The firmware template \"MASTER/T.sx\" is not a regular file,Abort Procedure\n"},
        {"a template of 50 MiB",
         [&](TempDir& d) {
             // The golden template without its S9 record, padded past 50 MiB with copies of one
             // record and then closed by the original S9 part, which stays under the 64 MiB
             // template cap.
             std::string big = golden.substr(0, golden.rfind("S9"));
             while (big.size() < (50u << 20))
                 big += "S21400000000000000000000000000000000000000EB\r\n";
             WriteText(d / "MASTER/T.sx", big + golden.substr(golden.rfind("S9")));
         },
         firmware, 0, "",
         [&](TempDir& d, const std::string& out) {
             EXPECT_EQ(out, "bank 1 placed\nbank 2 placed\n");
             // The output must grow by as much as the golden output does over the golden template,
             // which shows that the padding passes through unchanged.
             EXPECT_EQ(fs::file_size(d / "P/New_T.sx"),
                       fs::file_size(d / "MASTER/T.sx") + goldenNew.size() - golden.size());
         }},
        {"sdo.xml cut short, exported", put("P/sdo.xml", "<sdo><row conf=\"0\" IndexA=\"1"),
         "table export --project P --table sdo", 1,
         "Error in reading file XML\nError in reading file \"P/sdo.xml\". "},
        {"emcyword.xml with a word of neither list, exported",
         put(
             "P/emcyword.xml", "<emcyword>" +
                                   [] {
                                       // Every bit field is empty and extdata is 2, the value the
                                       // expected message reports as neither 0 nor 1.
                                       std::string row =
                                           "<row index_addrm=\"1\" subindex=\"1\" extdata=\"2\" devid=\"5\"";
                                       // 16 bits times three parts give 48 empty attributes.
                                       for (int bit = 0; bit < 16; ++bit)
                                           for (const char* part : {"_b0", "_b1", "_poscomp"})
                                               row += " bit" + std::to_string(bit) + part + "=\"\"";
                                       return row + "/>";
                                   }() +
                                   "</emcyword>"),
         "table export --project P --table emcyword", 1,
         "Row 1 of emcyword.xml belongs to neither list (extdata is neither 0 nor 1)"},
        {"rpdodef.xml of 100 000 rows, exported", put("P/rpdodef.xml", manyPdos),
         "table export --project P --table rpdodef", 0, "",
         [](TempDir& d, const std::string&) {
             // The export writes rpdodef.csv into the project folder beside the XML.
             const std::string csv = ReadText(d / "P/rpdodef.csv");
             // Two title rows, the entries, and the other direction's ten empty rows.
             EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 100000 + 2 + 10);
         }},
        {"a workbook of binary garbage", put("book.xls", Garbage(3, 4096)),
         "table import --project P --table sdo book.xls", 1,
         "Cannot read the workbook book.xls: it is not an .xls, .xlsx or .ods workbook"},
        {"a workbook that is a folder",
         [](TempDir& d) {
             fs::remove(d / "book.xlsx");
             fs::create_directories(d / "book.xlsx");
         },
         "table import --project P --table sdo book.xlsx", 1,
         "Cannot read the workbook book.xlsx: it is not a file"},
        {"a workbook of 100 000 records", [](TempDir& d) { WriteSdoWorkbook(d / "book.xlsx", 100000); },
         "table import --project P --table sdo book.xlsx", 0, "",
         [](TempDir& d, const std::string& out) {
             EXPECT_EQ(out, "100000 records taken\n");
             const std::string sdo = ReadText(d / "P/sdo.xml");
             // The count of '/' characters tallies the rows written: the expected value is one per
             // record plus one more.
             EXPECT_EQ(std::count(sdo.begin(), sdo.end(), '/'), 100000 + 1);
         }},
        {"a COB-ID CSV of binary garbage", put("in.csv", Garbage(4, 4096)),
         "cobid import --project P --direction 0 in.csv", 1, "Line "},
        // The NUL is shown, not where the message ends.
        {"a COB-ID CSV with a NUL in a field",
         put("in.csv", std::string("0x1\0"
                                   "2,0x3,a\r\n",
                                   13)),
         "cobid import --project P --direction 0 in.csv", 1, "Line 1: '0x1\\x002' is "},
        {"a COB-ID CSV whose lines end with CR", put("in.csv", "1,2,a\r3,4,b\r"),
         "cobid import --project P --direction 0 in.csv", 1, "Line 1: "},
        {"a COB-ID CSV of 100 000 rows", put("in.csv", manyCsvRows),
         "cobid import --project P --direction 0 in.csv", 1,
         "The file holds 100000 rows; the table has room for 2000. Nothing was imported.\n"},
        {"pargen.xml cut short, COB-IDs exported",
         put("P/pargen.xml", Cut(kFixtures / "image/can20b/pargen.xml")),
         "cobid export --project P --direction 0 out.csv", 1, "Error in reading file \"P/pargen.xml\". "},
        {"pargen.xml without its Positive element, COB-IDs imported",
         put("P/pargen.xml", PargenText({"6", "4", "1"})), "cobid import --project P --direction 0 in.csv", 1,
         "Error in reading file \"P/pargen.xml\". The setting at position 3 is missing: six settings are "
         "needed\nThe COB-ID tables were not touched.\n"},
        // The CANopen tables do not use the network type, so an unreadable pargen.xml does not stop them.
        {"pargen.xml cut short, a table exported",
         put("P/pargen.xml", Cut(kFixtures / "image/can20b/pargen.xml")),
         "table export --project P --table sdo", 0, "",
         [](TempDir& d, const std::string& out) {
             // The export prints the written file's path, and the CSV still holds the sample
             // record's mnemonic.
             EXPECT_EQ(out, "P/sdo.csv\n");
             EXPECT_NE(ReadText(d / "P/sdo.csv").find("speed"), std::string::npos);
         }},
        {"a COB-ID table of more rows than the grid, imported", put("P/CanCanCobID.xml", rows2048),
         "cobid import --project P --direction 1 in.csv", 1,
         "Can0_to_Can1 of CanCanCobID.xml holds more rows than the 2000 the table shows; \"OK\" will leave "
         "out "
         "row 2048.\nThe COB-ID tables were not touched.\n"},
        {"a COB-ID CSV written into a missing folder",
         {},
         "cobid export --project P --direction 0 no/out.csv",
         1,
         "Cannot create file \"no/out.csv\". No such file or directory"},
        {"a projects folder that is a file", put("PROJECTS", "a file"), "new --projects PROJECTS Plant1", 1,
         "Cannot create folder \"PROJECTS/Plant1\". Not a directory"},
    };
    // Each command that takes --project meets P turned into a file, and must be refused with the
    // option's own message before anything is read or written.
    for (const char* command :
         {"build --project P --device 0", "firmware --project P --template MASTER/T.sx",
          "update --project P --device 0 --template MASTER/T.sx", "table export --project P --table sdo",
          "table import --project P --table sdo book.xlsx", "cobid export --project P --direction 0 out.csv",
          "cobid import --project P --direction 0 in.csv"})
        cases.push_back({"a project folder that is a file", folderIsFile("P"), command, 1,
                         "zantor-cli: --project: Directory is actually a file: P. "});
    // Permission bits stop no superuser, so a read-only folder only means something to others.
    if (::geteuid() != 0)
        cases.push_back(
            {"a read-only project folder",
             [](TempDir& d) { fs::permissions(d / "P", fs::perms::owner_read | fs::perms::owner_exec); },
             "table export --project P --table sdo", 1,
             "Cannot create file \"P/sdo.csv\". Permission denied"});

    // Every case starts from a fresh folder holding the project, the template, a one-row in.csv
    // and a two-record book.xlsx, any of which prepare may then change or remove.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ": " + c.arguments);
        TempDir dir;
        MakeProject(dir);
        WriteText(dir / "in.csv", "1,2,a\r\n");
        WriteSdoWorkbook(dir / "book.xlsx", 2);
        if (c.prepare) c.prepare(dir);
        // The snapshot is taken after prepare, so only what the command itself does is compared.
        const std::map<std::string, std::string> before = Snapshot(dir.path());
        const RunResult r = RunCli(dir, c.arguments);
        // Full owner permissions on P come back right after the run, undoing the read-only case
        // before the folder is read again.
        fs::permissions(dir / "P", fs::perms::owner_all);
        // On a wrong exit code the first 500 characters of stderr are printed, enough for the
        // reason without flooding the log.
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err.substr(0, 500);
        if (c.exitCode == 1) {
            EXPECT_EQ(r.err.substr(0, c.errStart.size()), c.errStart) << r.err.substr(0, 500);
            // A refusal is checked over the whole folder, the project and the files beside it
            // alike.
            EXPECT_EQ(Snapshot(dir.path()), before) << "a refused command changes nothing";
        } else {
            // A success may change the project folder, but nothing outside it.
            EXPECT_EQ(Outside(Snapshot(dir.path())), Outside(before)) << "written outside the project folder";
            if (c.check) c.check(dir, r.out);
        }
    }
}

} // namespace
