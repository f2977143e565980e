// Start-up of the desktop program until its main window is shown, against a program showing that main
// window alone, and against a bare Qt window, each started the same way, as processes on the offscreen
// platform, alternating in the same run: from the spawn to the moment the program reports its window
// painted. The desktop program and its main window alone reopen the sample project, as the program
// does at every start after the first.
#include <benchmark/benchmark.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct ProgramFolder {
    fs::path root = fs::temp_directory_path() / ("zantor-startup-" + std::to_string(std::random_device{}()));

    ProgramFolder() {
        fs::create_directories(root);
        fs::copy(fs::path(ZANTOR_SAMPLES) / "MASTER", root / "MASTER", fs::copy_options::recursive);
        fs::copy(fs::path(ZANTOR_SAMPLES) / "PROJECTS", root / "PROJECTS", fs::copy_options::recursive);
        std::ofstream(root / "Zantor_V2ODARIR.ini") << "[lastproj]\nprojectname=/Demo\n";
    }
    ~ProgramFolder() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

double MonotonicSeconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec + now.tv_nsec / 1e9;
}

struct StartCost {
    // From the spawn to the window shown; negative when it was not shown.
    double wall = -1;
    // Processor time of the whole run, its way out included.
    double cpu = 0;
};

// Starts a program and waits for its end.
StartCost SecondsToShown(const std::vector<std::string>& arguments) {
    std::vector<char*> argv;
    for (const std::string& a : arguments)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    int out[2];
    if (::pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    double start = MonotonicSeconds();
    pid_t pid = 0;
    int err = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string text;
    char buffer[64];
    for (ssize_t n; err == 0 && (n = ::read(out[0], buffer, sizeof buffer)) != 0;) {
        if (n > 0)
            text.append(buffer, static_cast<std::size_t>(n));
        else if (errno != EINTR)
            break;
    }
    ::close(out[0]);
    if (err != 0) return {};
    int status = 0;
    rusage usage{};
    while (wait4(pid, &status, 0, &usage) < 0) {
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || text.empty()) return {};
    return {std::stoll(text) / 1e9 - start, usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
                                                (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6};
}

// Alternates the desktop program with a baseline program, both on the same program folder.
void Against(benchmark::State& state, const std::vector<std::string>& baseline, const std::string& counter) {
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    ProgramFolder folder;
    const std::vector<std::string> desktop{ZANTOR_STARTUP_DESKTOP, folder.root.string()};
    std::vector<std::string> other = baseline;
    if (other.size() > 1) other[1] = folder.root.string();
    // Once each first, so both start with the libraries in the page cache.
    bool ok = SecondsToShown(desktop).wall > 0 && SecondsToShown(other).wall > 0;
    StartCost desktopTotal{0, 0}, otherTotal{0, 0};
    for (auto _ : state) {
        StartCost d = SecondsToShown(desktop), b = SecondsToShown(other);
        ok = ok && d.wall > 0 && b.wall > 0;
        desktopTotal.wall += d.wall;
        desktopTotal.cpu += d.cpu;
        otherTotal.wall += b.wall;
        otherTotal.cpu += b.cpu;
    }
    if (!ok) {
        state.SkipWithError("a start-up did not end with its window shown");
        return;
    }
    state.counters[counter] = desktopTotal.wall / otherTotal.wall;
    state.counters[counter + "_cpu"] = desktopTotal.cpu / otherTotal.cpu;
    state.counters["desktop_ms"] = desktopTotal.wall * 1e3 / state.iterations();
    state.counters["baseline_ms"] = otherTotal.wall * 1e3 / state.iterations();
}

// Against the desktop program's main window alone: what the program adds to the window it shows.
void BM_StartupAgainstMainWindowAlone(benchmark::State& state) {
    // The folder argument is filled in by Against.
    Against(state, {ZANTOR_STARTUP_MAIN_WINDOW, ""}, "x_main_window");
}

// Against one empty Qt window: what the program costs beyond Qt itself.
void BM_StartupAgainstBareWindow(benchmark::State& state) {
    Against(state, {ZANTOR_STARTUP_BARE}, "x_bare");
}

} // namespace

BENCHMARK(BM_StartupAgainstMainWindowAlone)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StartupAgainstBareWindow)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
