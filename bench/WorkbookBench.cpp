// Peak memory of reading a large .xlsx sheet, against holding the sheet's unpacked XML, each measured
// in a fresh process of its own (this program run again) by the maximum resident size the kernel
// reports for it.
//
//   WorkbookBench --benchmark_repetitions=5

#include "BenchProcess.h"
#include "BenchSupport.h"

#include "workbook/Workbook.h"
#include "workbook/ZipPackage.h"

#include <zip.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

// Data rows only: the sheet gets one more row for the header, and the read child expects exactly
// this many records, so the header row is not counted as a record.
constexpr int kRecords = 100000;
const char* const kSheetPart = "xl/worksheets/sheet1.xml";

// A sheet "sdo" of SDO records as LibreOffice Calc saves it: shared strings, numbers, each row with
// the attributes Calc writes.
void WriteWorkbook(const std::filesystem::path& file) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    std::string sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<worksheet "
                        "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    std::string strings;
    int stringCount = 0;
    // Appends the text to the shared strings and returns its index, counted from 0 in order of
    // appearance, so a cell's value points at its entry: the first header cell gets "0".
    auto shared = [&](const std::string& text) {
        strings += "<si><t xml:space=\"preserve\">" + text + "</t></si>";
        return std::to_string(stringCount++);
    };
    const char* letters = "ABCDEFGH";
    // Row 1 is the header; rows 2 to kRecords + 1 carry the records.
    for (int r = 1; r <= kRecords + 1; ++r) {
        sheet += "<row r=\"" + std::to_string(r) +
                 "\" customFormat=\"false\" ht=\"12.8\" hidden=\"false\" customHeight=\"false\" "
                 "outlineLevel=\"0\" collapsed=\"false\">";
        for (int c = 0; c < 8; ++c) {
            const std::string ref = std::string(1, letters[c]) + std::to_string(r);
            // Columns B, E and H, and every cell of the header row, are shared strings; the rest
            // are numbers.
            const bool text = r == 1 || c == 1 || c == 4 || c == 7;
            std::string value;
            if (r == 1)
                value = shared("column" + std::to_string(c));
            else if (text)
                value = shared(c == 7 ? "motor speed " + std::to_string(r) : "0x" + std::to_string(2000 + r));
            else
                value = std::to_string(c == 0 ? (r % 2) * 17 : r % 256);
            sheet += "<c r=\"" + ref + "\" s=\"0\" t=\"" + (text ? "s" : "n") + "\"><v>" + value + "</v></c>";
        }
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    // The relationship chain runs from _rels/.rels to xl/workbook.xml, then through rId1 of sheet
    // "sdo" to worksheets/sheet1.xml; the name "sdo" is the one RunChild asks for.
    const std::vector<std::pair<std::string, std::string>> parts = {
        {"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                            "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
        {"xl/workbook.xml",
         "<workbook xmlns:r=\"" + rel +
             "\"><sheets><sheet name=\"sdo\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
        {"xl/_rels/workbook.xml.rels",
         "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
             "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
             "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
        {kSheetPart, sheet},
        {"xl/sharedStrings.xml", "<sst>" + strings + "</sst>"},
    };
    zantor::bench::WriteZip(file, parts);
}

// What the measured child does: read the sheet as the import does, or only hold its unpacked bytes.
int RunChild(const std::string& mode, const std::filesystem::path& file) {
    // Any mode other than "--child-read" takes the bytes path; exit code 0 means the run did what
    // it should.
    if (mode == "--child-read") {
        const std::optional<zantor::workbook::Worksheet> sheet = zantor::workbook::ReadWorksheet(file, "sdo");
        return sheet && sheet->records.size() == kRecords ? 0 : 1;
    }
    // The baseline keeps the whole unpacked sheet XML in one string, and DoNotOptimize keeps that
    // string from being optimised away before the process ends.
    const std::string bytes = zantor::workbook::ZipPackage(file).Read(kSheetPart);
    benchmark::DoNotOptimize(bytes.data());
    return bytes.empty() ? 1 : 0;
}

// Built once through Shared: it writes the workbook and records the unpacked size of the sheet
// part in MiB.
struct Workbook {
    zantor::bench::ScratchFolder folder;
    std::filesystem::path file = folder / "large.xlsx";
    double sheetMiB = 0;
    Workbook() {
        WriteWorkbook(file);
        sheetMiB =
            static_cast<double>(zantor::workbook::ZipPackage(file).Read(kSheetPart).size()) / (1 << 20);
    }
};

Workbook& Shared() {
    static Workbook workbook;
    return workbook;
}

// Each iteration measures the baseline and the reader one after the other.
void BM_XlsxSheetPeakMemory(benchmark::State& state) {
    Workbook& workbook = Shared();
    double bytes = 0, read = 0;
    // With Iterations(1), each repetition measures one baseline and one reader run; the min and
    // max statistics are taken across the repetitions.
    for (auto _ : state) {
        bytes = zantor::bench::ChildPeakMiB("WorkbookBench", "--child-bytes", workbook.file);
        read = zantor::bench::ChildPeakMiB("WorkbookBench", "--child-read", workbook.file);
    }
    state.counters["sheet_MiB"] = workbook.sheetMiB;
    state.counters["bytes_peak_MiB"] = bytes;
    state.counters["read_peak_MiB"] = read;
    // Worked example: a 300 MiB read peak over 100000 records gives 300 * 1024 / 100000 ≈ 3.07 KiB
    // per record.
    state.counters["x_bytes"] = read / bytes;
    state.counters["KiB_per_record"] = read * 1024 / kRecords;
}
BENCHMARK(BM_XlsxSheetPeakMemory)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); });

} // namespace

int main(int argc, char** argv) {
    // The child modes are handled before benchmark::Initialize, which would report "--child-"
    // arguments and the file path as unrecognized.
    if (argc == 3 && std::strncmp(argv[1], "--child-", 8) == 0) {
        try {
            return RunChild(argv[1], argv[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
