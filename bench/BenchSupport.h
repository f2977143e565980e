#pragma once

// What the benchmark programs share: a scratch folder, a prompter that only logs, pugixml's save made as
// durable as the forms' saves, and a reporter that prints each measured median as a ratio to its
// baseline of the same run.

#include "platform/Ports.h"

#include <benchmark/benchmark.h>
#include <pugixml.hpp>

#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <map>
#include <random>
#include <span>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zantor::bench {

class ScratchFolder {
public:
    ScratchFolder() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() / ("zantor-bench-" + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// A benchmark must not stop on a question; anything it is told shows on stderr.
class LoggingPrompter : public Prompter {
public:
    void Message(const std::string& text) override { std::cerr << "message: " << text << "\n"; }
    void Error(const std::string& text) override { std::cerr << "error: " << text << "\n"; }
    bool Confirm(const std::string&) override { return true; }
};

// Benchmarks never browse: any dialog is cancelled.
class NoChooser : public Chooser {
public:
    std::optional<std::filesystem::path>
    BrowseFolder(const std::filesystem::path&, const std::filesystem::path&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> OpenFile(const std::string&, const std::filesystem::path&,
                                                  const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> SaveFile(const std::string&, const std::filesystem::path&,
                                                  const std::string&) override {
        return std::nullopt;
    }
};

// pugixml's raw save, flushed the way every save of the program is: written beside the target, its
// data flushed, renamed over the target and the folder flushed. False on any failure.
inline bool SaveFlushed(const pugi::xml_document& doc, const std::filesystem::path& target) {
    struct Bytes : pugi::xml_writer {
        std::string text;
        void write(const void* data, std::size_t size) override {
            text.append(static_cast<const char*>(data), size);
        }
    } bytes;
    doc.save(bytes, "", pugi::format_raw | pugi::format_no_declaration);
    const std::filesystem::path temp = target.parent_path() / ("." + target.filename().string() + ".tmp");
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool ok = ::write(fd, bytes.text.data(), bytes.text.size()) == ssize_t(bytes.text.size()) &&
              ::fdatasync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) return false;
    const int folder = ::open(target.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return false;
    ok = ::fsync(folder) == 0;
    return ::close(folder) == 0 && ok;
}

// Keeps the medians so the ratios can be printed once every benchmark has run.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Each pair: the measured benchmark and its baseline.
    explicit RatioReporter(std::vector<std::pair<std::string, std::string>> ratios)
        : ratios_(std::move(ratios)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.aggregate_name == "median")
                medians_[run.run_name.function_name] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        for (const auto& [measured, baseline] : ratios_) {
            auto m = medians_.find(measured), b = medians_.find(baseline);
            if (m == medians_.end() || b == medians_.end() || b->second <= 0) continue;
            std::printf("%s / %s = %.2f (medians %.3f ms / %.3f ms)\n", measured.c_str(), baseline.c_str(),
                        m->second / b->second, m->second, b->second);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> ratios_;
    std::map<std::string, double> medians_;
};

// The main of a benchmark program whose ratios are the given pairs. Each benchmark is repeated 15 times
// unless --benchmark_repetitions says otherwise, the repetitions of all benchmarks interleaved in random
// order, so a measure and its baseline meet the same load of a shared disk.
inline int RunWithRatios(int argc, char** argv, std::vector<std::pair<std::string, std::string>> ratios) {
    // Freed memory stays with the process, as in a program that has been running a while: otherwise
    // glibc's moving thresholds decide, by the order the benchmarks happened to run in, whether a
    // measure or its baseline gets its large blocks from the kernel anew at every repetition.
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
    std::string repetitions = "--benchmark_repetitions=15";
    std::string interleaved = "--benchmark_enable_random_interleaving=true";
    std::vector<char*> arguments(argv, argv + argc);
    // A flag given later wins, so the caller's own flags come after these defaults.
    arguments.insert(arguments.begin() + (argc > 0 ? 1 : 0), {repetitions.data(), interleaved.data()});
    arguments.push_back(nullptr);
    argc = static_cast<int>(arguments.size()) - 1;
    argv = arguments.data();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter(std::move(ratios));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

// The baseline of the SDO table's saves: pugixml building the file's document from ready rows (the
// attributes of sdo.xml in their order) and writing it raw, without a flush, or flushed as the forms'
// saves are.
inline void PugixmlWriteSdoRows(benchmark::State& state, const std::filesystem::path& out,
                                std::span<const std::vector<std::string>> rows, bool flushed = false) {
    const char* names[] = {"conf",   "IndexA",    "SubindexA", "devIDB",
                           "IndexB", "SubindexB", "nbyteB",    "mnemonico"};
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child("sdo");
    for (const auto& row : rows) {
        pugi::xml_node e = root.append_child("row");
        for (std::size_t c = 0; c < row.size(); ++c)
            e.append_attribute(names[c]).set_value(row[c].c_str());
    }
    if (!(flushed ? SaveFlushed(doc, out)
                  : doc.save_file(out.c_str(), "", pugi::format_raw | pugi::format_no_declaration)))
        state.SkipWithError("the save failed");
}

} // namespace zantor::bench
