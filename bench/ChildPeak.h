#pragma once

// Peak memory of an import measured in a fresh process: this program run again with a mode and a file,
// so that nothing the parent touched counts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace zantor::bench {

// Runs this program again as `name mode file`; its peak resident size in MiB.
inline double ChildPeakMiB(const char* name, const char* mode, const std::filesystem::path& file) {
    const pid_t pid = fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        execl("/proc/self/exe", name, mode, file.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw std::runtime_error(std::string(mode) + " failed");
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

} // namespace zantor::bench
