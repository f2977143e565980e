// The device update on a template of 1 MiB of data (2.5 MB of S2 text) with all five bank ranges in
// it, each figure a ratio of medians to a baseline measured in the same run, the two alternating so
// both see the same load on the shared disk:
//   BM_FirmwareStep       the firmware step against copying the template and flushing the copy and its
//                         folder;
//   BM_Update             the whole update of one device (2000-pair CAN 2.0B table) after an edit of its
//                         table, as a user works, against that copy;
//   BM_UpdateNewTemplate  the same update with another template each time, so every byte of the new
//                         firmware differs from the file it replaces, against that copy;
//   BM_CliUpdateVsCp      zantor-cli update after an edit of the table against cp of the template and
//                         sync of the copy and its folder, all as processes;
//   BM_CliVsSrecCat       zantor-cli firmware against srec_cat doing the same patch, both as processes.
#include "cobid/CobIdFile.h"
#include "firmware/FirmwarePatcher.h"
#include "image/DeviceUpdate.h"
#include "workspace/Workspace.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;
using namespace zantor;

namespace {

std::string Record(std::uint32_t address, std::mt19937& random) {
    char text[80];
    unsigned sum = 0x24 + (address >> 16 & 0xFF) + (address >> 8 & 0xFF) + (address & 0xFF);
    int n = std::snprintf(text, sizeof text, "S224%06X", address);
    for (int i = 0; i < 32; ++i) {
        unsigned byte = random() & 0xFF;
        sum += byte;
        n += std::snprintf(text + n, sizeof text - n, "%02X", byte);
    }
    std::snprintf(text + n, sizeof text - n, "%02X\r\n", ~sum & 0xFF);
    return text;
}

struct Project {
    fs::path root = fs::temp_directory_path() / ("zantor-bench-" + std::to_string(std::random_device{}()));
    fs::path project = root / "P";
    fs::path templateFile = root / "MASTER/KS40913RT.sx";

    Project() {
        fs::create_directories(project / "bin");
        fs::create_directories(root / "MASTER");
        std::ofstream(project / "pargen.xml")
            << "<ParametriGenerali><Boud0>5</Boud0><Boud1>5</Boud1><Type>1</Type><Positive>0</Positive>"
               "<Baud_Dip_C0>0</Baud_Dip_C0><Baud_Dip_C1>0</Baud_Dip_C1></ParametriGenerali>";
        fs::create_directories(root / "tables");
        std::mt19937 random(7);
        for (std::size_t k = 0; k < tables.size(); ++k) {
            DirectionTable table;
            for (int i = 0; i < 2000; ++i)
                table.push_back({"0x" + std::to_string(10000000 + random() % 9000000),
                                 std::to_string(random() % 0x1FFFFFFF), "pair " + std::to_string(i)});
            tables[k] = root / "tables" / ("CanCanCobID-" + std::to_string(k) + ".xml");
            WriteCobIdFile(tables[k], table, table);
        }
        fs::copy_file(tables[0], project / "CanCanCobID.xml");
        for (std::size_t k = 0; k < templates.size(); ++k) {
            // 1 MiB of code from 0x370000 upward, so the five bank ranges lie inside.
            std::string text = "S00F00004B53343039313352542020204B\r\n";
            for (std::uint32_t address = 0x370000; address < 0x470000; address += 32)
                text += Record(address, random);
            text += "S9030000FC\r\n";
            templates[k] =
                k == 0 ? templateFile : root / "MASTER" / ("KS40913RT-" + std::to_string(k) + ".sx");
            std::ofstream(templates[k], std::ios::binary) << text;
        }
    }
    // Three tables and three templates taken in turn, so each update differs from the one before and
    // from the one before that.
    std::array<fs::path, 3> tables, templates;
    std::size_t edit = 0;
    ~Project() {
        if (std::getenv("KEEP")) return;
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

Project& Shared() {
    static Project project;
    return project;
}

void Flush(const fs::path& path, int flags) {
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0 || (flags & O_DIRECTORY ? ::fsync(fd) : ::fdatasync(fd)) != 0) std::abort();
    ::close(fd);
}

// The baseline: what a file copy costs when it must be on the disk before the device is written, its
// name too.
void CopyAndFlush() {
    Project& p = Shared();
    fs::path copy = p.project / "copy.sx";
    fs::copy_file(p.templateFile, copy, fs::copy_options::overwrite_existing);
    Flush(copy, O_WRONLY);
    Flush(p.project, O_RDONLY | O_DIRECTORY);
}

PatcherValues Values() {
    Project& p = Shared();
    return {p.templateFile, p.project / "bin", p.project, "New_KS40913RT.sx"};
}

void FirmwareOnce() {
    if (!FirmwarePatcher().BuildFirmwareFile(Values(), BanksTakingPart(ProductVariant)).Complete())
        std::abort();
}

// One update of device 0 with the next table, or with the next template.
void Update(bool nextTable, bool nextTemplate) {
    Project& p = Shared();
    ++p.edit;
    PatcherValues values = Values();
    if (nextTemplate) values.templateFile = p.templates[p.edit % p.templates.size()];
    const fs::path table = nextTable ? p.tables[p.edit % p.tables.size()] : p.project / "CanCanCobID.xml";
    BankSet set;
    if (!BuildDeviceAndFirmware(set, p.project / "pargen.xml", table, values, BanksTakingPart(ProductVariant),
                                Device::Zero())
             .Complete())
        std::abort();
}

void UpdateOnce() {
    Update(true, false);
}

void UpdateWithNewTemplate() {
    Update(false, true);
}

// The project's table as the user left it after an edit: the next of the three, on the disk.
void EditTable() {
    Project& p = Shared();
    ++p.edit;
    const fs::path target = p.project / "CanCanCobID.xml";
    fs::copy_file(p.tables[p.edit % p.tables.size()], target, fs::copy_options::overwrite_existing);
    Flush(target, O_WRONLY);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec / 1e9;
}

// Wall and processor seconds of one run, the processor time of child processes included.
// Wall time is compared by medians, as one stall of the shared disk would otherwise outweigh hundreds
// of runs; processor time by sums.
struct Cost {
    double wall = 0, cpu = 0;
    std::vector<double> walls;
    Cost& operator+=(const Cost& other) {
        wall += other.wall;
        cpu += other.cpu;
        walls.push_back(other.wall);
        return *this;
    }
    double MedianWall() const {
        std::vector<double> sorted = walls;
        std::sort(sorted.begin(), sorted.end());
        return sorted.empty() ? 0 : sorted[sorted.size() / 2];
    }
};

double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

template <typename Run> Cost Measure(Run run) {
    auto start = std::chrono::steady_clock::now();
    double cpu = CpuSeconds() + ChildCpuSeconds();
    run();
    return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
            CpuSeconds() + ChildCpuSeconds() - cpu};
}

// Runs a program with its output thrown away; its exit code.
int RunProcess(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (err != 0) return -1;
    int status = 0;
    while (waitpid(pid, &status, 0) < 0) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Hex(std::uint32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", value);
    return text;
}

std::vector<std::string> CliCommand() {
    Project& p = Shared();
    return {ZANTOR_CLI, "firmware", "--project", p.project.string(), "--template", p.templateFile.string()};
}

// srec_cat cuts the two bank ranges out of the template and puts the two bank files in, writing
// S2 records of 32 data bytes with CR LF like ours.
std::vector<std::string> SrecCatCommand() {
    Project& p = Shared();
    std::vector<std::string> command{"srec_cat", p.templateFile.string()};
    for (std::uint32_t first : {0x388000u, 0x398000u}) {
        command.insert(command.end(), {"-exclude", Hex(first), Hex(first + 0x4000)});
    }
    for (int bank : {1, 2}) {
        std::uint32_t first = 0x388000u + 0x10000u * static_cast<std::uint32_t>(bank - 1);
        command.insert(command.end(),
                       {(p.project / "bin" / ("bank" + std::to_string(bank) + ".bin")).string(), "-binary",
                        "-offset", Hex(first)});
    }
    command.insert(command.end(), {"-o", (p.project / "srec_cat.sx").string(), "-address-length=3",
                                   "-output-block-size=32", "-crlf"});
    return command;
}

// Lets the disk finish what an earlier benchmark left it (writeback, discards of freed blocks), so
// each benchmark starts on a quiet disk whatever ran before it.
void Settle() {
    ::sync();
    std::this_thread::sleep_for(std::chrono::seconds(1));
}

void SetRatios(benchmark::State& state, const std::string& name, const Cost& subject, const Cost& baseline) {
    state.counters[name] = subject.MedianWall() / baseline.MedianWall();
    state.counters[name + "_cpu"] = subject.cpu / baseline.cpu;
}

// Runs step against copying the template, the two alternating, and sets the ratio and both medians.
void AgainstCopy(benchmark::State& state, void (*step)(), const std::string& stepCounter) {
    Cost copy, measured;
    Settle();
    for (auto _ : state) {
        copy += Measure(CopyAndFlush);
        measured += Measure(step);
    }
    SetRatios(state, "x_copy", measured, copy);
    state.counters["copy_ms"] = copy.MedianWall() * 1e3;
    state.counters[stepCounter] = measured.MedianWall() * 1e3;
}

void BM_FirmwareStep(benchmark::State& state) {
    UpdateOnce();
    AgainstCopy(state, FirmwareOnce, "firmware_ms");
}

void BM_Update(benchmark::State& state) {
    UpdateOnce();
    AgainstCopy(state, UpdateOnce, "update_ms");
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_rss_MiB"] = usage.ru_maxrss / 1024.0;
    state.counters["template_MiB"] = fs::file_size(Shared().templateFile) / 1048576.0;
}

void BM_UpdateNewTemplate(benchmark::State& state) {
    UpdateWithNewTemplate();
    UpdateWithNewTemplate();
    AgainstCopy(state, UpdateWithNewTemplate, "update_ms");
}

// The two commands a script would run, each a process, so the start of zantor-cli counts too.
void BM_CliUpdateVsCp(benchmark::State& state) {
    UpdateOnce();
    Project& p = Shared();
    const std::vector<std::string> update{ZANTOR_CLI, "update", "--project",  p.project.string(),
                                          "--device", "0",      "--template", p.templateFile.string()};
    const std::string copy = (p.project / "copy.sx").string();
    const std::vector<std::string> cp{"cp", p.templateFile.string(), copy};
    const std::vector<std::string> sync{"sync", copy, p.project.string()};
    if (RunProcess(update) != 0 || RunProcess(cp) != 0 || RunProcess(sync) != 0) {
        state.SkipWithError("zantor-cli update, cp or sync failed");
        return;
    }
    Cost cli, copied;
    Settle();
    for (auto _ : state) {
        copied += Measure([&] {
            if (RunProcess(cp) == 0) RunProcess(sync);
        });
        EditTable();
        cli += Measure([&] { RunProcess(update); });
    }
    SetRatios(state, "x_cp", cli, copied);
    state.counters["cli_ms"] = cli.MedianWall() * 1e3;
    state.counters["cp_sync_ms"] = copied.MedianWall() * 1e3;
}

void BM_CliVsSrecCat(benchmark::State& state) {
    if (RunProcess({"srec_cat", "-version"}) != 0) {
        state.SkipWithError("srec_cat is not installed");
        return;
    }
    UpdateOnce();
    Project& p = Shared();
    // Both must do the same patch: the same data at the same addresses.
    if (RunProcess(CliCommand()) != 0 || RunProcess(SrecCatCommand()) != 0 ||
        RunProcess({"srec_cmp", (p.project / "New_KS40913RT.sx").string(),
                    (p.project / "srec_cat.sx").string()}) != 0) {
        state.SkipWithError("zantor-cli and srec_cat do not give the same data");
        return;
    }
    Cost cli, srecCat;
    Settle();
    for (auto _ : state) {
        cli += Measure([] { RunProcess(CliCommand()); });
        srecCat += Measure([] { RunProcess(SrecCatCommand()); });
    }
    // How many times faster zantor-cli is.
    SetRatios(state, "srec_cat_x", srecCat, cli);
    state.counters["cli_ms"] = cli.MedianWall() * 1e3;
    state.counters["srec_cat_ms"] = srecCat.MedianWall() * 1e3;
}

} // namespace

BENCHMARK(BM_FirmwareStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Update)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateNewTemplate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliUpdateVsCp)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CliVsSrecCat)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
