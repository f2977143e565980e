#pragma once

// What the benchmark programs share: a scratch folder, a prompter that only logs, the baselines (a bare
// parse of the same files by the program's XML parser, and the same bytes written by the save set), and a
// reporter that prints each measured median as a ratio to its baseline of the same run.

#include "platform/AtomicFile.h"
#include "platform/FileRead.h"
#include "platform/Ports.h"

#include <benchmark/benchmark.h>
#include <expat.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <utility>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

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

// The baseline of a load: each file read whole and parsed by expat as it comes, with no handler doing
// work, in pieces as the program feeds it. False when a file is not well-formed.
inline bool ExpatParse(const std::vector<std::filesystem::path>& files) {
    bool ok = true;
    for (const std::filesystem::path& file : files) {
        const std::string bytes = ReadFileBytes(file);
        XML_Parser parser = XML_ParserCreate(nullptr);
        std::string_view rest(bytes);
        while (ok && !rest.empty()) {
            const std::size_t piece = std::min<std::size_t>(rest.size(), std::size_t(1) << 20);
            ok = XML_Parse(parser, rest.data(), static_cast<int>(piece), XML_FALSE) == XML_STATUS_OK;
            rest.remove_prefix(piece);
        }
        ok = ok && XML_Parse(parser, nullptr, 0, XML_TRUE) == XML_STATUS_OK;
        XML_ParserFree(parser);
    }
    return ok;
}

inline void ExpatParseLoop(benchmark::State& state, const std::vector<std::filesystem::path>& files) {
    for (auto _ : state)
        if (!ExpatParse(files)) state.SkipWithError("a file is not well-formed");
}

// The baseline of a save: the bytes a save wrote, written again by the save set (beside the target,
// flushed, put in place, the folder flushed) under another name in the same folder.
inline void WriteSameBytesLoop(benchmark::State& state, const std::filesystem::path& saved) {
    const std::string bytes = ReadFileBytes(saved);
    const std::filesystem::path target = saved.parent_path() / ("baseline-" + saved.filename().string());
    for (auto _ : state)
        WriteFileAtomic(target, bytes);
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
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 256 << 20);
    mallopt(M_TRIM_THRESHOLD, 512 << 20);
#endif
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

} // namespace zantor::bench
