// --json of inspect, check and diff: one document of the documented shape, saying what the text says,
// with the same exit code.

#include "CliSupport.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <sstream>

using namespace zantor::test;
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The sample tree comes from the ZANTOR_SAMPLES definition the build supplies; both the Demo
// project and the master template are taken from it.
const fs::path kSamples = ZANTOR_SAMPLES;

// The sample project in dir/Demo, updated for device 0, and a copy in dir/Other with one COB-ID changed,
// one duplicated (a warning) and, in dir/Broken, one out of range (an error).
void MakeProjects(const TempDir& dir) {
    fs::copy(kSamples / "PROJECTS/Demo", dir / "Demo", fs::copy_options::recursive);
    // The update writes New_KS40913RT.sx and bin/bank1.bin into Demo, which the inspect cases
    // read; the template path is single-quoted for the shell command line.
    ASSERT_EQ(RunCli(dir, "update --project Demo --device 0 --template '" +
                              (kSamples / "MASTER/KS40913RT.sx").string() + "'")
                  .exitCode,
              0);
    fs::copy(dir / "Demo", dir / "Other", fs::copy_options::recursive);
    std::string table = ReadText(dir / "Other/CanCanCobID.xml");
    // The lengths are those of the matched text: Mod_CobID="0x1A1" is 17 characters and
    // Orig_CobID="0x281" is 18, so each call swaps exactly one attribute.
    table.replace(table.find("Mod_CobID=\"0x1A1\""), 17, "Mod_CobID=\"0x1B1\"");
    table.replace(table.find("Orig_CobID=\"0x281\""), 18, "Orig_CobID=\"0x181\"");
    WriteText(dir / "Other/CanCanCobID.xml", table);
    // Broken starts as a copy of Other and table still holds Other's text, so Broken keeps both of
    // Other's changes and adds the out-of-range one that only its file receives.
    fs::copy(dir / "Other", dir / "Broken", fs::copy_options::recursive);
    table.replace(table.find("Mod_CobID=\"0x5A1\""), 17, "Mod_CobID=\"0x8A1\"");
    WriteText(dir / "Broken/CanCanCobID.xml", table);
}

// Counts newline characters, so output printing one line per difference gives the number of
// differences.
std::size_t Lines(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// Each command runs twice, plain and with --json; both runs must give the case's exit code and the
// same standard error, so --json may change only standard output.
TEST(CliJson, OneDocumentWithTheTextsExitCode) {
    TempDir dir;
    MakeProjects(dir);
    struct Case {
        std::string arguments;
        const char* command;
        int exitCode;
    } const cases[] = {
        {"inspect Demo/New_KS40913RT.sx", "inspect", 0},
        {"inspect Demo/bin/bank1.bin", "inspect", 0},
        {"inspect Demo/New_KS40913RT.sx --project Demo --device 0", "inspect", 0},
        {"inspect Demo/New_KS40913RT.sx --project Other --device 0", "inspect", 2},
        {"inspect Demo/missing.sx", "inspect", 1},
        {"check --project Demo", "check", 0},
        {"check --project Other", "check", 2},
        {"check --project Broken", "check", 1},
        {"diff Demo Demo", "diff", 0},
        {"diff Demo Other", "diff", 2},
        {"diff Demo Broken", "diff", 1},
        // A folder that is not there is an error document too, not a usage line alone.
        {"check --project missing", "check", 1},
        {"diff Demo missing", "diff", 1},
        {"inspect Demo/New_KS40913RT.sx --project missing --device 0", "inspect", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        const RunResult text = RunCli(dir, c.arguments);
        const RunResult r = RunCli(dir, c.arguments + " --json");
        EXPECT_EQ(text.exitCode, c.exitCode) << text.err;
        EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
        EXPECT_EQ(r.err, text.err);
        const json document = json::parse(r.out); // throws, failing the test, unless it is one document
        EXPECT_EQ(document.at("schema"), 1);
        EXPECT_EQ(document.at("command"), c.command);
        // The other exit-1 cases are failures whose document carries an error message that also
        // appears on standard error; check of Broken exits 1 for an error finding instead.
        if (c.exitCode == 1 && c.arguments != "check --project Broken")
            EXPECT_NE(r.err.find(document.at("error").get<std::string>()), std::string::npos) << r.err;
    }
}

TEST(CliJson, InspectHoldsTheImage) {
    TempDir dir;
    MakeProjects(dir);
    const json firmware = json::parse(RunCli(dir, "inspect Demo/New_KS40913RT.sx --json").out);
    EXPECT_EQ(firmware["file"], "Demo/New_KS40913RT.sx");
    EXPECT_EQ(firmware["format"], "firmware");
    const json& bank1 = firmware["bank1"];
    EXPECT_EQ(bank1["blank"], false);
    EXPECT_EQ(bank1["settings"], json::parse(R"({"baudCode": 6, "networkType": 0, "positive": 0,
                                                  "dipSwitch": 0})"));
    EXPECT_EQ(bank1["network"], "CAN 2.0A");
    EXPECT_EQ(bank1["identifierMap"]["agrees"], true);
    EXPECT_EQ(bank1["faults"], json::array());
    EXPECT_EQ(firmware["bank2"]["contents"], "blank");

    // The table is the one --csv prints, as numbers.
    std::istringstream csv(RunCli(dir, "inspect Demo/New_KS40913RT.sx --csv").out);
    std::string line;
    // The first CSV line is read and discarded, so only the rows after it are paired in order with
    // table entries.
    std::getline(csv, line);
    std::size_t i = 0;
    while (std::getline(csv, line)) {
        // Stops the test before indexing past the table when the CSV has more rows than the JSON.
        ASSERT_LT(i, bank1["table"].size());
        const json& entry = bank1["table"][i++];
        char expected[32];
        // %03X pads to three upper-case hex digits, so an entry with original 385 and replacement
        // 417 must match the row 0x181,0x1A1.
        std::snprintf(expected, sizeof expected, "0x%03X,0x%03X", entry["original"].get<unsigned>(),
                      entry["replacement"].get<unsigned>());
        EXPECT_EQ(line, expected);
    }
    EXPECT_EQ(i, bank1["table"].size());
    EXPECT_GT(i, 0u);

    const json bank = json::parse(RunCli(dir, "inspect Demo/bin/bank1.bin --json").out);
    EXPECT_EQ(bank["format"], "bank");
    // A lone bank file has no second bank, so bank2 is null, while its table must equal bank 1 of
    // the firmware written beside it.
    EXPECT_TRUE(bank["bank2"].is_null());
    EXPECT_EQ(bank["bank1"]["table"], bank1["table"]);

    const RunResult differs = RunCli(dir, "inspect Demo/New_KS40913RT.sx --project Other --device 0 --json");
    const json verify = json::parse(differs.out);
    EXPECT_EQ(verify["project"], "Other");
    EXPECT_EQ(verify["device"], 0);
    EXPECT_EQ(verify["matches"], false);
    // The plain run prints one line per difference, so the JSON list must hold exactly as many
    // entries.
    EXPECT_EQ(verify["differences"].size(),
              Lines(RunCli(dir, "inspect Demo/New_KS40913RT.sx --project Other --device 0").out));
    EXPECT_EQ(verify["differences"][0].size(), 3u) << "what, expected, found";

    EXPECT_EQ(RunCli(dir, "inspect Demo/New_KS40913RT.sx --csv --json").exitCode, 1);
}

TEST(CliJson, CheckAndDiffHoldTheirFindings) {
    TempDir dir;
    MakeProjects(dir);
    const json check = json::parse(RunCli(dir, "check --project Broken --json").out);
    EXPECT_EQ(check["project"], "Broken");
    // The duplicated COB-ID in Broken gives the warning and the out-of-range one the error, making
    // exactly two findings.
    EXPECT_EQ(check["errors"], 1);
    EXPECT_EQ(check["warnings"], 1);
    ASSERT_EQ(check["findings"].size(), 2u);
    const std::string text = RunCli(dir, "check --project Broken").out;
    for (const json& f : check["findings"])
        EXPECT_NE(text.find(f["kind"].get<std::string>() + ": " + f["text"].get<std::string>()),
                  std::string::npos)
            << f.dump();

    const json diff = json::parse(RunCli(dir, "diff Demo Other --json").out);
    EXPECT_EQ(diff["before"], "Demo");
    EXPECT_EQ(diff["after"], "Other");
    EXPECT_EQ(diff["same"], false);
    EXPECT_EQ(diff["network"], "CAN 2.0A");
    // An empty settings array means no setting differs between Demo and Other; only the COB-ID
    // mappings do.
    EXPECT_EQ(diff["settings"], json::array());
    // 0x181 given twice: under CAN 2.0A the later row's replacement is the one the image holds.
    EXPECT_EQ(diff["mappings"], json::parse(R"([
        {"direction": "Can0_to_Can1", "change": "changed", "original": 385, "before": [417], "after": [673]},
        {"direction": "Can0_to_Can1", "change": "removed", "original": 641, "before": [673], "after": []}
    ])"))
        << diff["mappings"].dump();
    EXPECT_EQ(json::parse(RunCli(dir, "diff Demo Demo --json").out)["same"], true);
}

// A path may hold any byte; the document stays valid JSON, the bytes that are not UTF-8 shown as U+FFFD.
TEST(CliJson, PathsThatAreNotUtf8StillGiveOneDocument) {
    TempDir dir;
    MakeProjects(dir);
    // The directory name ends in the raw bytes 0xFF 0xFE, which are not valid UTF-8; the shell
    // word below makes the same bytes through printf's octal escapes 377 and 376.
    fs::copy(dir / "Demo", dir / "bad\xff\xfe", fs::copy_options::recursive);
    const std::string bad = "\"$(printf 'bad\\377\\376')\"";
    for (const std::string& arguments :
         {"check --project " + bad, "diff Demo " + bad, "inspect " + bad + "/New_KS40913RT.sx",
          "inspect " + bad + "/missing.sx", "check --project " + bad + "/missing"}) {
        SCOPED_TRACE(arguments);
        const RunResult r = RunCli(dir, arguments + " --json");
        const json document = json::parse(r.out);
        EXPECT_EQ(document.at("schema"), 1);
        // Each invalid byte must become U+FFFD, whose UTF-8 form is EF BF BD, so two replacement
        // characters follow "bad".
        EXPECT_NE(r.out.find("bad\xef\xbf\xbd\xef\xbf\xbd"), std::string::npos) << r.out;
    }
}
