/*
 * Tests the firmware patcher's two entry points. PatchBank swaps one bank's address range in an
 * S-record template for records generated from that bank's binary. BuildFirmwareFile chains that
 * over the banks taking part into one new firmware file in the project folder. Each case builds a
 * fresh temporary project with Layout (template in MASTER, bank1.bin to bank5.bin in P/bin),
 * writes template lines made by Rec, then runs the patcher. It checks the written file byte for
 * byte, along with result codes, messages and progress reports, against case tables. Expected bank
 * contents come from RenderBankRecords over the same BankBytes pattern, and srec_info and srec_cat
 * check the output further where they are installed.
 */
#include "firmware/FirmwarePatcher.h"
#include "firmware/FirmwareBanks.h"
#include "firmware/SRecord.h"
#include "platform/AppError.h"
#include "platform/FileRead.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <span>
#include <thread>

using namespace zantor;
using namespace zantor::test;
namespace fs = std::filesystem;

namespace {

// An S-record with its checksum, built here so the inputs do not depend on the code under test.
std::string Rec(const std::string& kind, std::uint32_t address, int dataBytes, unsigned fill = 0xAB) {
    // Address bytes per kind: 3 for S2, S6 and S8, 4 for S3 and S7, and 2 for every other kind,
    // S0, S1, S5 and S9 included.
    int width = kind == "S2" || kind == "S6" || kind == "S8" ? 3 : kind == "S3" || kind == "S7" ? 4 : 2;
    // The count byte covers address, data and the checksum byte, so Rec("S2", 0x388000, 32) starts
    // with 32 + 3 + 1 = 36, written 24.
    std::vector<unsigned> bytes{static_cast<unsigned>(dataBytes + width + 1)};
    // Address bytes go most significant first: 0x388000 with width 3 gives 38, 80, 00; higher
    // bytes of a wider value are dropped.
    for (int i = width - 1; i >= 0; --i)
        bytes.push_back((address >> (8 * i)) & 0xFF);
    for (int i = 0; i < dataBytes; ++i)
        bytes.push_back(fill);
    std::string text = kind;
    unsigned sum = 0;
    // Two hex digits plus the terminating null fill the buffer exactly.
    char digits[3];
    for (unsigned b : bytes) {
        sum += b;
        std::snprintf(digits, sizeof digits, "%02X", b);
        text += digits;
    }
    // The checksum is the ones' complement of the low byte of the sum: for S9 at 0x8000 the bytes
    // 03 80 00 sum to 0x83, giving 7C, so the record reads S90380007C.
    std::snprintf(digits, sizeof digits, "%02X", ~sum & 0xFF);
    return text + digits;
}

// Every line, the last included, gets the line end, matching the CR LF the expected outputs put
// after each line.
std::string Join(const std::vector<std::string>& lines, const char* end = "\r\n") {
    std::string text;
    for (const std::string& line : lines)
        text += line + end;
    return text;
}

std::string BankBytes(int bank) {
    std::string bytes(kBankRangeSize, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 3 + bank * 40);
    return bytes;
}

// A project folder with a bin folder holding bank1.bin to bank5.bin, and a MASTER folder.
struct Layout {
    TempDir dir;
    PatcherValues values;
    // Each case constructs its own Layout, so no case sees files another case wrote or removed.
    Layout() {
        fs::create_directories(dir / "MASTER");
        fs::create_directories(dir / "P/bin");
        for (int bank = 1; bank <= 5; ++bank)
            WriteText(dir / ("P/bin/bank" + std::to_string(bank) + ".bin"), BankBytes(bank));
        // Template, bank folder, project folder and output name; the tests spoil single fields of
        // this to reach each precondition, and the outputs they read appear under P.
        values = {dir / "MASTER/T.sx", dir / "P/bin", dir / "P", "New_T.sx"};
    }
    std::string Records(int bank) const {
        // The records the patcher is expected to write for a bank: its bytes rendered from the
        // first address of its range, each generated record ending in CR LF.
        return RenderBankRecords(BankBytes(bank), BankRangeOf(bank).first);
    }
    std::vector<std::string> ProjectFiles() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir / "P"))
            names.push_back(entry.path().filename().string());
        // Sorted so the list compares equal whatever order the directory yields; tests use it to
        // show no stray or temporary file is left beside the output.
        std::sort(names.begin(), names.end());
        return names;
    }
};

// The messages a result carries, as a list to compare with a table's.
std::vector<std::string> Shown(const std::string& message) {
    // An empty message means none, so a case with no messages expects an empty list.
    if (message.empty()) return {};
    return {message};
}

const std::string kBankMark = "<bank>";
// Messages keep %s where the template path goes; each test fills it in once the temporary path is
// known.
std::string NoEnd(int lines) {
    return "The firmware template \"%s\" has no S9 end record: it ends on line " + std::to_string(lines) +
           ".";
}
// Unlike NoEnd, a broken-record message starts with the abort line and a line break.
std::string Broken(int line, const char* reason) {
    return "File New Sx Not Create,Abort Procedure\nThe firmware template \"%s\" has a broken record on "
           "line " +
           std::to_string(line) + ": " + reason + ".";
}

} // namespace

// Each case writes a template, patches one bank into P/out.sx and checks the result code, the
// message and, unless stopped, the whole output.
TEST(PatchBank, ReplacesTheBankRangeOfTheInput) {
    const std::string code1 = Rec("S2", 0x300000, 32), code2 = Rec("S2", 0x310000, 16);
    const std::string bank1a = Rec("S2", 0x388000, 32), bank1b = Rec("S2", 0x388020, 32);
    // Bank 1 runs from 0x388000 to 0x38BFFF in these cases: bank1Last is its last byte and after1
    // the first byte past it.
    const std::string bank1Last = Rec("S2", 0x38BFFF, 1), after1 = Rec("S2", 0x38C000, 32);
    // before1 starts 16 bytes before bank 1, yet its 32 bytes reach 0x388010, inside it; it is
    // still copied because only a record's start address decides.
    const std::string before1 = Rec("S2", 0x387FF0, 32), bank2a = Rec("S2", 0x398000, 32);
    const std::string s1 = Rec("S1", 0x8000, 16), s1High = Rec("S1", 0xFFF0, 16);
    // S8 and S9 carry no data; s9 is the end record the patcher looks for, and s8 is not taken as
    // one.
    const std::string s0 = Rec("S0", 0, 4), s9 = Rec("S9", 0x8000, 0), s8 = Rec("S8", 0x388000, 0);
    // s5 claims 3 data records, more than the single S3 before it in its case, so its rewriting to
    // a count of 1 is visible.
    const std::string s3 = Rec("S3", 0x00388000, 8), s5 = Rec("S5", 3, 0), s7 = Rec("S7", 0x388000, 0);
    // result is 1 when the bank was in place at the last end record, 0 when it was not (the range
    // is still replaced), and -1 when the patch stopped with a message and wrote nothing.
    struct Case {
        const char* name;
        int bank;
        std::vector<std::string> input;
        int result;
        std::vector<std::string> output; // kBankMark: the 512 generated records
        std::vector<std::string> messages;
    } cases[] = {
        {"range in the middle",
         1,
         {s0, code1, bank1a, bank1b, code2, s9},
         1,
         {s0, code1, kBankMark, code2, s9},
         {}},
        {"old records not contiguous",
         1,
         {code1, bank1a, code2, bank1Last, s1, bank1b, s9},
         1,
         {code1, kBankMark, code2, s1, s9},
         {}},
        {"no record in the range", 1, {s0, code1, bank2a, s9}, 0, {s0, code1, bank2a, s9}, {}},
        {"only the start address counts",
         1,
         {before1, bank1Last, after1, s9},
         1,
         {before1, kBankMark, after1, s9},
         {}},
        {"S1 records are always copied", 1, {s1, s1High, bank1a, s9}, 1, {s1, s1High, kBankMark, s9}, {}},
        // The S5 record is written anew with the one data record (S3) before it.
        {"other lines copied, S8 is no end record",
         1,
         {s0, s3, "", s5, s7, s8, bank1a, s9},
         1,
         {s0, s3, "", Rec("S5", 1, 0), s7, s8, kBankMark, s9},
         {}},
        {"bank 2 leaves bank 1 alone", 2, {bank1a, bank2a, s9}, 1, {bank1a, kBankMark, s9}, {}},
        {"the last end record counts", 1, {code1, s9, bank1a, s9}, 1, {code1, s9, kBankMark, s9}, {}},
        {"an end record before the range counts alone", 1, {s9, bank1a}, 0, {s9, kBankMark}, {}},
        {"no end record", 1, {s0, bank1a, s8}, -1, {}, {NoEnd(3)}},
        {"address not hexadecimal after the end record",
         1,
         {bank1a, s9, "S2243G8000FF"},
         -1,
         {},
         {Broken(3, "it is not hexadecimal")}},
        {"address cut short", 1, {s9, bank1a, "S1130"}, -1, {}, {Broken(3, "it is not hexadecimal")}},
    };
    // Notable cases: an end record only before the range gives 0 with the records still swapped,
    // and a template without S9 stops with NoEnd carrying its line count, 3.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        fs::path input = layout.dir / "MASTER/T.sx";
        // Lines ended by LF alone come out with CR LF all the same.
        WriteText(input, Join(c.input, c.bank == 2 ? "\n" : "\r\n"));
        // The input path is passed apart from values; here it is the same file as the template in
        // values.
        PatchResult r = FirmwarePatcher().PatchBank(layout.values, c.bank, "out.sx", input);
        EXPECT_EQ(r.result, c.result);
        std::vector<std::string> expectedMessages;
        for (std::string m : c.messages) {
            // Only the first %s is replaced, which is the one each message holds.
            if (auto at = m.find("%s"); at != std::string::npos) m.replace(at, 2, input.string());
            expectedMessages.push_back(m);
        }
        EXPECT_EQ(Shown(r.message), expectedMessages);
        // A stopped patch must leave no output file at all.
        if (c.result == -1) {
            EXPECT_FALSE(fs::exists(layout.dir / "P/out.sx"));
            continue;
        }
        std::string expected;
        for (const std::string& line : c.output)
            expected += line == kBankMark ? layout.Records(c.bank) : line + "\r\n";
        EXPECT_EQ(ReadText(layout.dir / "P/out.sx"), expected);
        // No intermediate Bin.sx is left in the bank folder after a patch.
        EXPECT_FALSE(fs::exists(layout.dir / "P/bin/Bin.sx"));
    }
}

TEST(PatchBank, MixedLineEndsComeOutAsCrLf) {
    const std::string code1 = Rec("S2", 0x300000, 32), code2 = Rec("S2", 0x310000, 16);
    const std::string bank1a = Rec("S2", 0x388000, 32), bank1b = Rec("S2", 0x388020, 32);
    const std::string s0 = Rec("S0", 0, 4), s9 = Rec("S9", 0x8000, 0);
    Layout layout;
    fs::path input = layout.dir / "MASTER/T.sx";
    // One CR is taken off each line end; a stray CR before it stays, and the last line has no LF.
    WriteText(input, s0 + "\r\n" + code1 + "\n\r\n\n" + bank1a + "\r\n" + bank1b + "\n" + code2 + "\r\r\n" +
                         s9 + "\r");
    EXPECT_EQ(FirmwarePatcher().PatchBank(layout.values, 1, "out.sx", input).result, 1);
    EXPECT_EQ(ReadText(layout.dir / "P/out.sx"),
              s0 + "\r\n" + code1 + "\r\n\r\n\r\n" + layout.Records(1) + code2 + "\r\r\n" + s9 + "\r\n");
}

TEST(PatchBank, PreconditionsStopWithTheirMessage) {
    struct Case {
        const char* name;
        std::function<void(Layout&)> spoil;
        std::string message;
    } cases[] = {
        {"input missing", [](Layout& l) { fs::remove(l.values.templateFile); },
         "File *.Sx Not Found,Abort Procedure"},
        {"no new firmware name", [](Layout& l) { l.values.newFirmwareName.clear(); },
         "File New *.Sx Not Found,Abort Procedure"},
        {"bank folder missing", [](Layout& l) { l.values.bankFolder = l.dir / "P/nobin"; },
         "Directory Bin Not Found,Abort Procedure"},
        {"bank file missing", [](Layout& l) { fs::remove(l.dir / "P/bin/bank3.bin"); },
         "File bank3.bin Not Found,Abort Procedure"},
        {"bank file too short",
         [](Layout& l) { WriteText(l.dir / "P/bin/bank3.bin", std::string(16383, 'x')); },
         "File bank3.bin is not 16384 bytes long,Abort Procedure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        // The template holds one bank-3 record at 0x3A8000, so bank 3 is the one patched and
        // bank3.bin the file the spoils touch.
        WriteText(layout.values.templateFile, Join({Rec("S2", 0x3A8000, 32), Rec("S9", 0, 0)}));
        c.spoil(layout);
        PatchResult r = FirmwarePatcher().PatchBank(layout.values, 3, "out.sx", layout.values.templateFile);
        EXPECT_EQ(r.result, -1);
        EXPECT_EQ(r.message, c.message);
        // No precondition failure may leave an output file.
        EXPECT_FALSE(fs::exists(layout.dir / "P/out.sx"));
    }
}

TEST(PatchBank, ProgressRunsFromZeroToRecordsPlusLines) {
    Layout layout;
    WriteText(layout.values.templateFile,
              Join({Rec("S0", 0, 2), Rec("S2", 0x388000, 32), Rec("S2", 0x388020, 32), Rec("S9", 0, 0)}));
    std::vector<std::pair<int, int>> seen;
    FirmwarePatcher patcher([&](int position, int maximum) { seen.emplace_back(position, maximum); });
    ASSERT_EQ(patcher.PatchBank(layout.values, 1, "out.sx", layout.values.templateFile).result, 1);
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front().first, 0);
    // The last report is the finished state, position equal to maximum.
    EXPECT_EQ(seen.back(), std::make_pair(516, 516));
    // From the third report on, the maximum is fixed at 516 and positions never go back; the first
    // two reports are not held to that maximum.
    for (std::size_t i = 2; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, 516);
        EXPECT_GE(seen[i].first, seen[i - 1].first);
    }
}

// One pass over the template, then a step per bank, up to the lines plus the records of every bank.
TEST(BuildFirmwareFile, ProgressMovesPerBank) {
    Layout layout;
    WriteText(layout.values.templateFile,
              Join({Rec("S0", 0, 2), Rec("S2", 0x388000, 32), Rec("S2", 0x398000, 32), Rec("S9", 0, 0)}));
    std::vector<std::pair<int, int>> seen;
    FirmwarePatcher patcher([&](int position, int maximum) { seen.emplace_back(position, maximum); });
    ASSERT_TRUE(patcher.BuildFirmwareFile(layout.values, BanksTakingPart(2)).Complete());
    std::vector<int> positions;
    // The first report is skipped; every later one has the maximum 4 lines plus 2 banks of 512
    // records, 1028.
    for (std::size_t i = 1; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].second, 4 + 2 * 512);
        positions.push_back(seen[i].first);
    }
    // 4 after the template pass, 516 after bank 1, 1028 after bank 2, then 1028 once more at the
    // end.
    EXPECT_EQ(positions, (std::vector<int>{4, 4 + 512, 4 + 1024, 4 + 1024}));
}

TEST(BuildFirmwareFile, GoldenTemplateWithBanksOneAndTwo) {
    const fs::path fixtures = fs::path(ZANTOR_FIXTURES) / "firmware";
    Layout layout;
    // The golden fixtures replace the pattern files of banks 1 and 2, so the expected file matches
    // them rather than BankBytes.
    fs::copy_file(fixtures / "golden_template.sx", layout.dir / "MASTER/golden_template.sx");
    fs::copy_file(fixtures / "golden_bank1.bin", layout.dir / "P/bin/bank1.bin",
                  fs::copy_options::overwrite_existing);
    fs::copy_file(fixtures / "golden_bank2.bin", layout.dir / "P/bin/bank2.bin",
                  fs::copy_options::overwrite_existing);
    layout.values.templateFile = layout.dir / "MASTER/golden_template.sx";
    layout.values.newFirmwareName = "New_golden_template.sx";
    FirmwareOutcome outcome = FirmwarePatcher().BuildFirmwareFile(layout.values, BanksTakingPart(2));
    EXPECT_TRUE(outcome.Complete());
    EXPECT_EQ(outcome.placed, (std::vector<int>{1, 2}));
    EXPECT_EQ(outcome.message, "");
    fs::path output = layout.dir / "P/New_golden_template.sx";
    EXPECT_EQ(ReadText(output), ReadText(fixtures / "golden_New_golden_template.sx"));
    // Only the new firmware and the bin folder sit in the project folder: nothing temporary
    // survives.
    EXPECT_EQ(layout.ProjectFiles(), (std::vector<std::string>{"New_golden_template.sx", "bin"}));

    // An independent reader: srec_info accepts the file and srec_cat cuts each bank out unchanged.
    if (std::system("command -v srec_cat >/dev/null 2>&1 && command -v srec_info >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "srecord tools are not installed";
    // Single quotes keep a path with spaces as one shell word.
    std::string quoted = "'" + output.string() + "'";
    EXPECT_EQ(std::system(("srec_info " + quoted + " >/dev/null 2>&1").c_str()), 0);
    for (int bank = 1; bank <= 2; ++bank) {
        BankRange range = BankRangeOf(bank);
        fs::path cut = layout.dir / ("cut" + std::to_string(bank) + ".bin");
        // -crop takes an end one past the last address, hence range.last + 1, and -offset moves
        // the bank's first address to 0 so the binary starts with its first byte.
        std::string command = "srec_cat " + quoted + " -crop " + std::to_string(range.first) + " " +
                              std::to_string(range.last + 1) + " -offset -" + std::to_string(range.first) +
                              " -o '" + cut.string() + "' -binary";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        EXPECT_EQ(ReadText(cut), ReadText(layout.dir / ("P/bin/bank" + std::to_string(bank) + ".bin")))
            << "bank " << bank;
    }
}

TEST(BuildFirmwareFile, ChainOutcomes) {
    const std::string s9 = Rec("S9", 0, 0);
    // S0, then one 32-byte record at the first address of each of banks 1 to n, and no end record.
    auto all = [](int n) {
        std::vector<std::string> lines{Rec("S0", 0, 3)};
        for (int bank = 1; bank <= n; ++bank)
            lines.push_back(Rec("S2", BankRangeOf(bank).first, 32));
        return lines;
    };
    auto withEnd = [&](std::vector<std::string> lines) {
        lines.push_back(s9);
        return lines;
    };
    // stopped, placed, notPlaced and marked are compared with the outcome's fields; a case giving
    // marked as {} expects all five false.
    struct Case {
        const char* name;
        std::vector<std::string> templateLines;
        std::array<bool, 5> takesPart;
        std::function<void(Layout&)> spoil;
        bool stopped;
        std::vector<int> placed, notPlaced;
        std::array<bool, 5> marked;
        std::vector<std::string> messages;
    } cases[] = {
        {"banks 1 and 2", withEnd(all(5)), BanksTakingPart(2), {}, false, {1, 2}, {}, {}, {}},
        {"bank 2 missing from the template",
         withEnd(all(1)),
         BanksTakingPart(2),
         {},
         false,
         {1},
         {2},
         {false, true, true, true, true},
         {}},
        {"all five banks", withEnd(all(5)), BanksTakingPart(1), {}, false, {1, 2, 3, 4, 5}, {}, {}, {}},
        {"bank 1 takes part whatever the boxes say",
         withEnd(all(2)),
         {false, false, false, false, false},
         {},
         false,
         {1},
         {},
         {},
         {}},
        {"no end record", all(5), BanksTakingPart(2), {}, true, {}, {}, {}, {NoEnd(6)}},
        {"bank file 2 missing",
         withEnd(all(5)),
         BanksTakingPart(2),
         [](Layout& l) { fs::remove(l.dir / "P/bin/bank2.bin"); },
         true,
         {1},
         {},
         {},
         {"File bank2.bin Not Found,Abort Procedure"}},
        {"bad line",
         withEnd({Rec("S2", 0x388000, 32), "S2XX"}),
         BanksTakingPart(2),
         {},
         true,
         {},
         {},
         {},
         {Broken(2, "it is not hexadecimal")}},
        // The template is read for bank 1's stage, so its faults come before a later bank's.
        {"bad line and bank file 2 missing",
         withEnd({Rec("S2", 0x388000, 32), "S2XX"}),
         BanksTakingPart(2),
         [](Layout& l) { fs::remove(l.dir / "P/bin/bank2.bin"); },
         true,
         {},
         {},
         {},
         {Broken(2, "it is not hexadecimal")}},
        {"no end record and bank file 1 missing",
         all(2),
         BanksTakingPart(2),
         [](Layout& l) { fs::remove(l.dir / "P/bin/bank1.bin"); },
         true,
         {},
         {},
         {},
         {"File bank1.bin Not Found,Abort Procedure"}},
        {"template missing",
         withEnd(all(2)),
         BanksTakingPart(2),
         [](Layout& l) { fs::remove(l.values.templateFile); },
         true,
         {},
         {},
         {},
         {"File *.Sx Not Found,Abort Procedure"}},
        {"banks in reverse order, bank 3 left out",
         [&] {
             // Reversing all but the S0 line puts bank 5's record first and bank 1's last, just
             // before the end record.
             std::vector<std::string> lines = all(5);
             std::reverse(lines.begin() + 1, lines.end());
             return withEnd(lines);
         }(),
         {true, true, false, true, true},
         {},
         false,
         {1, 2, 4, 5},
         {},
         {},
         {}},
        // Each bank's result is whether it was in place at the last S9 line.
        {"end record between the banks",
         {Rec("S2", 0x388000, 32), s9, Rec("S2", 0x3A8000, 32)},
         BanksTakingPart(1),
         {},
         false,
         {1},
         {2, 3, 4, 5},
         {false, true, true, true, true},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        WriteText(layout.values.templateFile, Join(c.templateLines));
        // A firmware file of an earlier run is replaced only by a complete chain.
        WriteText(layout.dir / "P/New_T.sx", "earlier\r\n");
        // Cases with no spoil leave it empty, so it is tested before the call.
        if (c.spoil) c.spoil(layout);
        FirmwareOutcome outcome = FirmwarePatcher().BuildFirmwareFile(layout.values, c.takesPart);
        EXPECT_EQ(outcome.stopped, c.stopped);
        EXPECT_EQ(outcome.placed, c.placed);
        EXPECT_EQ(outcome.notPlaced, c.notPlaced);
        EXPECT_EQ(outcome.marked, c.marked);
        std::vector<std::string> expectedMessages;
        for (std::string m : c.messages) {
            if (auto at = m.find("%s"); at != std::string::npos)
                m.replace(at, 2, layout.values.templateFile.string());
            expectedMessages.push_back(m);
        }
        EXPECT_EQ(Shown(outcome.message), expectedMessages);
        // Whether stopped or not, only the firmware file and the bin folder remain in P.
        EXPECT_EQ(layout.ProjectFiles(), (std::vector<std::string>{"New_T.sx", "bin"}));
        std::string written = ReadText(layout.dir / "P/New_T.sx");
        // A stopped chain must leave the earlier file's text as it was.
        if (c.stopped) {
            EXPECT_EQ(written, "earlier\r\n");
            continue;
        }
        // A bank that takes part has its records in the file even when its result says otherwise.
        std::string expected;
        for (const std::string& line : c.templateLines) {
            // A line with no address counts as bank 0 and is copied as it stands.
            auto address = DataRecordAddress(line);
            // A bank's number comes from its offset from bank 1 in steps of 0x10000: 0x3A8000
            // gives 0x20000 / 0x10000 + 1 = 3.
            int bank = address ? static_cast<int>((*address - 0x388000) / 0x10000) + 1 : 0;
            bool part = bank == 1 || (bank >= 2 && bank <= 5 && c.takesPart[bank - 1]);
            // Each bank has one record in these templates, so swapping that line for the bank's
            // generated records gives the whole expected file.
            expected += part ? layout.Records(bank) : line + "\r\n";
        }
        EXPECT_EQ(written, expected);
    }
}

TEST(BuildFirmwareFile, TemplatesWithEitherLineEnd) {
    const fs::path fixtures = fs::path(ZANTOR_FIXTURES) / "firmware";
    // Checked once, so the srec_info runs below are skipped on hosts without it.
    const bool srecord = std::system("command -v srec_info >/dev/null 2>&1") == 0;
    struct Case {
        const char* templateName;
        const char* expectedName;
        // srec_info refuses a file where two records give one address.
        bool distinctAddresses;
    } cases[] = {
        {"golden_template.sx", "golden_New_golden_template.sx", true},
        {"banks_reversed.sx", "New_banks_reversed.sx", false},
        {"count_record_s5.sx", "New_count_record_s5.sx", true},
    };
    for (const Case& c : cases) {
        for (const char* lineEnd : {"\r\n", "\n"}) {
            SCOPED_TRACE(std::string(c.templateName) + (lineEnd[0] == '\n' ? " LF" : " CR LF"));
            Layout layout;
            std::string text = ReadText(fixtures / c.templateName);
            // Each CR LF in the fixture becomes the chosen line end; stepping one past the
            // replacement keeps the search from matching the same spot again.
            for (std::size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; ++at)
                text.replace(at, 2, lineEnd);
            WriteText(layout.values.templateFile, text);
            for (int bank : {1, 2})
                fs::copy_file(fixtures / ("golden_bank" + std::to_string(bank) + ".bin"),
                              layout.dir / ("P/bin/bank" + std::to_string(bank) + ".bin"),
                              fs::copy_options::overwrite_existing);
            FirmwareOutcome outcome = FirmwarePatcher().BuildFirmwareFile(layout.values, BanksTakingPart(2));
            EXPECT_TRUE(outcome.Complete()) << outcome.message;
            fs::path output = layout.dir / "P/New_T.sx";
            // One expected file serves both line ends, so output is CR LF whatever the template
            // used; EXPECT_TRUE keeps a mismatch from printing both whole files.
            EXPECT_TRUE(ReadText(output) == ReadText(fixtures / c.expectedName));
            if (!srecord || !c.distinctAddresses) continue;
            for (const fs::path& file : {layout.values.templateFile, output})
                EXPECT_EQ(std::system(("srec_info '" + file.string() + "' >/dev/null 2>&1").c_str()), 0)
                    << file;
        }
    }
}

TEST(BuildFirmwareFile, CountRecordsStateTheDataRecordsBeforeThem) {
    const bool srecord = std::system("command -v srec_info >/dev/null 2>&1") == 0;
    // Template: code records, banks 1 and 2 (3 old records), count record A, more code, count
    // record B. Generated records replace the 3 old ones by 1024. Code records are contiguous, as
    // srec_info takes quadratic time over scattered ones.
    struct Case {
        const char* name;
        int codeBefore, codeAfter;
        std::string countA, countB; // "", "S5" or "S6": the kind the template has there
        std::string newA, newB;     // the kind expected in the new file
    } cases[] = {
        {"S5 at the end", 3, 0, "", "S5", "", "S5"},
        {"S6 that now fits in 16 bits", 3, 0, "", "S6", "", "S5"},
        {"S5 past 65535 records becomes S6", 65000, 0, "", "S5", "", "S6"},
        {"one in the middle, one at the end", 64000, 2000, "S5", "S6", "S5", "S6"},
        {"no count record", 3, 2, "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        std::vector<std::string> lines{Rec("S0", 0, 4)};
        std::string expected = lines[0] + "\r\n";
        auto code = [&](int n, int from) {
            for (int i = from; i < from + n; ++i) {
                // Each code record holds one byte at 0x100000 + i, and the second batch continues
                // from codeBefore, so all code addresses run without gaps.
                lines.push_back(Rec("S2", 0x100000 + i, 1, i & 0xFF));
                expected += lines.back() + "\r\n";
            }
        };
        auto count = [&](const std::string& kind, const std::string& newKind, int before, int after) {
            if (kind.empty()) return;
            lines.push_back(Rec(kind, before, 0));
            expected += Rec(newKind, after, 0) + "\r\n";
        };
        code(c.codeBefore, 0);
        // Three old records: two in bank 1 and one in bank 2, which the generated 1024 replace.
        for (std::uint32_t address : {0x388000u, 0x388020u, 0x398000u})
            lines.push_back(Rec("S2", address, 32));
        expected += layout.Records(1) + layout.Records(2);
        // Count A follows the bank records: the template states codeBefore + 3, the output
        // codeBefore + 1024.
        count(c.countA, c.newA, c.codeBefore + 3, c.codeBefore + 1024);
        code(c.codeAfter, c.codeBefore);
        // In the middle-and-end case A becomes 64000 + 1024 = 65024, within 16 bits so S5, and B
        // becomes 65024 + 2000 = 67024, over 65535 so S6; with 65000 code records B reaches 66024
        // and S5 turns S6.
        count(c.countB, c.newB, c.codeBefore + 3 + c.codeAfter, c.codeBefore + 1024 + c.codeAfter);
        lines.push_back(Rec("S9", 0, 0));
        expected += lines.back() + "\r\n";
        WriteText(layout.values.templateFile, Join(lines));

        FirmwareOutcome outcome = FirmwarePatcher().BuildFirmwareFile(layout.values, BanksTakingPart(2));
        EXPECT_TRUE(outcome.Complete()) << outcome.message;
        fs::path output = layout.dir / "P/New_T.sx";
        // Compared with EXPECT_TRUE so a mismatch over tens of thousands of lines is not printed
        // in full.
        EXPECT_TRUE(ReadText(output) == expected);
        if (!srecord) continue;
        // The template's count records were right for it; the new file's are right for it.
        for (const fs::path& file : {layout.values.templateFile, output})
            EXPECT_EQ(std::system(("srec_info '" + file.string() + "' >/dev/null 2>&1").c_str()), 0) << file;
    }
}

// A damaged template is refused with its line before anything is written, so the flash writer never gets
// a firmware inspect would refuse.
TEST(BuildFirmwareFile, DamagedTemplatesAreRefusedWithTheirLine) {
    const std::string s0 = Rec("S0", 0, 3), code = Rec("S2", 0x300000, 32);
    const std::string bank1 = Rec("S2", 0x388000, 32), bank2 = Rec("S2", 0x398000, 32), s9 = Rec("S9", 0, 0);
    std::string badSum = code;
    // Flipping the last checksum digit between 0 and 1 always gives a digit different from the one
    // there.
    badSum.back() = badSum.back() == '0' ? '1' : '0';
    // In the end-record case, S9030000FD has count 03 and address 0000, whose checksum would be
    // FC, so FD is wrong; the empty, folder and cap cases fail before any line is read.
    const struct Case {
        const char* name;
        std::string text;
        std::function<void(Layout&)> spoil;
        std::string message;
    } cases[] = {
        {"a code record's checksum changed",
         Join({s0, badSum, bank1, bank2, s9}),
         {},
         Broken(2, "its checksum is wrong")},
        {"the end record's checksum changed",
         Join({s0, code, bank1, bank2, "S9030000FD"}),
         {},
         Broken(5, "its checksum is wrong")},
        {"cut to a bare S9",
         Join({s0, code, bank1, bank2, "S9"}),
         {},
         Broken(5, "its byte count does not match its length")},
        {"cut inside the end record",
         Join({s0, code, bank1, bank2, "S903C000"}),
         {},
         Broken(5, "its byte count does not match its length")},
        {"cut inside a record",
         Join({s0, code, bank1}) + bank2.substr(0, 20),
         {},
         Broken(4, "its byte count does not match its length")},
        {"a count byte beyond the line",
         Join({s0, "S2FF300000C1", bank1, bank2, s9}),
         {},
         Broken(2, "its byte count does not match its length")},
        {"empty", "", {}, "The firmware template \"%s\" is empty."},
        {"a folder", "",
         [](Layout& l) {
             fs::remove(l.values.templateFile);
             fs::create_directories(l.values.templateFile);
         },
         "The firmware template \"%s\" is not a regular file,Abort Procedure"},
        {"beyond the cap", "",
         [](Layout& l) { fs::resize_file(l.values.templateFile, kMaxTemplateBytes + 1); },
         "The firmware template \"%s\" holds " + std::to_string(kMaxTemplateBytes + 1) +
             " bytes, over the cap of 64 MiB for such files."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Layout layout;
        // The last three cases write an empty template first; the folder and cap cases then
        // reshape it through spoil.
        WriteText(layout.values.templateFile, c.text);
        WriteText(layout.dir / "P/New_T.sx", "earlier\r\n");
        if (c.spoil) c.spoil(layout);
        std::string expected = c.message;
        // Every message here holds %s, so find never misses.
        expected.replace(expected.find("%s"), 2, layout.values.templateFile.string());
        std::string message;
        // A refusal may come back as a stopped outcome or as a thrown AppError; either way its
        // message is compared.
        try {
            const FirmwareOutcome outcome =
                FirmwarePatcher().BuildFirmwareFile(layout.values, BanksTakingPart(2));
            EXPECT_TRUE(outcome.stopped);
            message = outcome.message;
        } catch (const AppError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, expected);
        // No refusal may touch the earlier firmware file.
        EXPECT_EQ(ReadText(layout.dir / "P/New_T.sx"), "earlier\r\n");
        EXPECT_EQ(layout.ProjectFiles(), (std::vector<std::string>{"New_T.sx", "bin"}));
    }
}

// Someone rewrites the template in place while builds run: each build either stops or writes a firmware
// whose records are all sound and whose banks are whole, never a torn one.
TEST(BuildFirmwareFile, ATemplateRewrittenInPlaceNeverGivesATornFirmware) {
    Layout layout;
    // Both versions have the same records and line lengths and differ only in fill bytes and
    // checksums, so a rewrite in place never changes the file's size, only mixes the two.
    auto version = [](unsigned fill) {
        std::vector<std::string> lines{Rec("S0", 0, 3)};
        for (int i = 0; i < 2000; ++i)
            lines.push_back(Rec("S2", 0x300000 + 32 * i, 32, fill));
        lines.push_back(Rec("S2", 0x388000, 32));
        lines.push_back(Rec("S2", 0x398000, 32));
        lines.push_back(Rec("S9", 0, 0));
        return Join(lines);
    };
    const std::string versions[] = {version(0x11), version(0x22)};
    WriteText(layout.values.templateFile, versions[0]);
    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int round = 1; !done; ++round) {
            // Opened for reading and writing, the file is not truncated, so a build may read
            // pieces of both versions at once.
            std::fstream out(layout.values.templateFile, std::ios::in | std::ios::out | std::ios::binary);
            // round starts at 1, so the first rewrite writes versions[1], the one not already on
            // disk.
            const std::string& text = versions[round % 2];
            // Small pieces, flushed one by one, as dd writes them.
            for (std::size_t at = 0; at < text.size() && !done; at += 777) {
                out.write(text.data() + at,
                          static_cast<std::streamsize>(std::min<std::size_t>(777, text.size() - at)));
                out.flush();
            }
        }
    });
    for (int run = 0; run < 30; ++run) {
        FirmwareOutcome outcome;
        try {
            outcome = FirmwarePatcher().BuildFirmwareFile(layout.values, BanksTakingPart(2));
        } catch (const AppError&) {
            // A stopped outcome, like a thrown refusal, is acceptable here; only a written
            // firmware is inspected.
            continue; // it kept changing: refused, nothing written
        }
        if (outcome.stopped) continue;
        // Reading the output must not throw, and Whole confirms each bank's range is fully
        // present.
        EXPECT_NO_THROW({
            const std::vector<DataRecord> records =
                ReadDataRecords(ReadText(layout.dir / "P/New_T.sx"), layout.dir / "P/New_T.sx");
            EXPECT_TRUE(TakeBank(records, 1).Whole());
            EXPECT_TRUE(TakeBank(records, 2).Whole());
        });
    }
    // EXPECT rather than ASSERT inside the loop keeps the test reaching join, since a std::thread
    // destroyed while still joinable calls std::terminate.
    done = true;
    writer.join();
}
