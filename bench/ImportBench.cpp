// Peak memory of importing hostile workbooks: a small .xlsx whose shared strings unpack to 64 MiB of
// empty items, a small .ods whose content unpacks to 64 MiB of empty elements, and a CSV of a million
// rows. Each import runs in a fresh process of its own (this program run again), measured by the
// maximum resident size the kernel reports for it, beside a process that only holds the unpacked part.
//
//   ImportBench --benchmark_repetitions=3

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

constexpr std::size_t kBombBytes = (64u << 20) - 4096; // just within one part's cap

std::string Repeated(const std::string& piece, std::size_t bytes) {
    std::string text;
    text.reserve(bytes + piece.size());
    while (text.size() + piece.size() <= bytes)
        text += piece;
    return text;
}

// A sheet "sdo" of one text cell, whose shared strings are millions of empty items.
void WriteXlsxBomb(const std::filesystem::path& file) {
    const std::string rel = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    const std::string head = "<sst>", tail = "</sst>";
    zantor::bench::WriteZip(
        file,
        {{"_rels/.rels", "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
                             "/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"},
         {"xl/workbook.xml",
          "<workbook xmlns:r=\"" + rel +
              "\"><sheets><sheet name=\"sdo\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
         {"xl/_rels/workbook.xml.rels",
          "<Relationships><Relationship Id=\"rId1\" Type=\"" + rel +
              "/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"" + rel +
              "/sharedStrings\" Target=\"sharedStrings.xml\"/></Relationships>"},
         {"xl/worksheets/sheet1.xml", "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" "
                                      "t=\"s\"><v>0</v></c></row></sheetData></worksheet>"},
         {"xl/sharedStrings.xml", head + Repeated("<si/>", kBombBytes - head.size() - tail.size()) + tail}});
}

// A sheet "sdo" of one cell whose paragraph holds millions of empty elements.
void WriteOdsBomb(const std::filesystem::path& file) {
    const std::string head =
        "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
        "<table:table table:name=\"sdo\"><table:table-row><table:table-cell office:value-type=\"string\">"
        "<text:p>";
    const std::string tail =
        "</text:p></table:table-cell></table:table-row></table:table></office:spreadsheet>"
        "</office:body></office:document-content>";
    zantor::bench::WriteZip(
        file, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"},
               {"content.xml", head + Repeated("<a/>", kBombBytes - head.size() - tail.size()) + tail}});
}

// A million rows of seven fields, 47 bytes a row: more cells than a sheet may hold.
void WriteCsvBomb(const std::filesystem::path& file) {
    std::ofstream out(file, std::ios::binary);
    for (int row = 0; row < 1000000; ++row)
        out << "0x2001,1,0x1000,0,4,motor speed " << (1000000 + row) << ",0\r\n";
}

// The import as the table editors run it: refused or read, either is a finished import.
int RunChild(const std::string& mode, const std::filesystem::path& file) {
    if (mode == "--child-import") {
        try {
            const std::optional<zantor::workbook::Worksheet> sheet =
                zantor::workbook::ReadWorksheet(file, "sdo");
            benchmark::DoNotOptimize(sheet);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", std::string(e.what()).substr(0, 200).c_str());
        }
        return 0;
    }
    return 0;
}

struct Bombs {
    zantor::bench::ScratchFolder folder;
    std::filesystem::path xlsx = folder / "strings.xlsx", ods = folder / "elements.ods",
                          csv = folder / "rows.csv";
    Bombs() {
        WriteXlsxBomb(xlsx);
        WriteOdsBomb(ods);
        WriteCsvBomb(csv);
    }
};

Bombs& Shared() {
    static Bombs bombs;
    return bombs;
}

void Measure(benchmark::State& state, const std::filesystem::path& file) {
    double bare = 0, peak = 0;
    for (auto _ : state) {
        bare = zantor::bench::ChildPeakMiB("ImportBench", "--child-bare", file);
        peak = zantor::bench::ChildPeakMiB("ImportBench", "--child-import", file);
    }
    state.counters["file_KiB"] = static_cast<double>(std::filesystem::file_size(file)) / 1024;
    state.counters["bare_peak_MiB"] = bare;
    state.counters["import_peak_MiB"] = peak;
}

void BM_XlsxSharedStringBomb(benchmark::State& state) {
    Measure(state, Shared().xlsx);
}
void BM_OdsElementBomb(benchmark::State& state) {
    Measure(state, Shared().ods);
}
void BM_CsvMillionRows(benchmark::State& state) {
    Measure(state, Shared().csv);
}
BENCHMARK(BM_XlsxSharedStringBomb)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OdsElementBomb)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CsvMillionRows)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strncmp(argv[1], "--child-", 8) == 0) return RunChild(argv[1], argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
