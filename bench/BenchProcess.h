#pragma once

// What the memory benchmarks share: workbooks written as zip packages, and the peak memory of an import
// measured in a fresh process (this program run again with a mode and a file), so that nothing the parent
// touched counts.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace zantor::bench {

// A zip package of the parts, in their order.
inline void WriteZip(const std::filesystem::path& file,
                     const std::vector<std::pair<std::string, std::string>>& parts) {
    int error = 0;
    zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("cannot create the workbook");
    for (const auto& [name, data] : parts)
        zip_file_add(archive, name.c_str(), zip_source_buffer(archive, data.data(), data.size(), 0), 0);
    if (zip_close(archive) != 0) throw std::runtime_error("cannot write the workbook");
}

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
