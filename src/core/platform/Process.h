#pragma once

#include "platform/Ports.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zantor {

// A program started directly (no shell) with exactly one argument, passed as raw bytes, on its own, so
// it outlives us. Its standard output and error go to storage of its own rather than a pipe: a program
// still writing when we close never dies of a broken pipe. Nothing waits for it; Poll tells, without
// blocking, whether and how it has ended.
class WatchedProgram {
public:
    // The lines of the program's output an end reports at most.
    static constexpr std::size_t kLastLines = 10;

    // Throws AppError with the reason when the program cannot be started (missing, not executable, the
    // working folder gone).
    WatchedProgram(const std::filesystem::path& program, const std::string& argument,
                   const std::filesystem::path& workingFolder);
    // Leaves the program running.
    ~WatchedProgram();
    WatchedProgram(const WatchedProgram&) = delete;
    WatchedProgram& operator=(const WatchedProgram&) = delete;

    // How the program ended, once it has; nothing while it runs. Reports the end once.
    std::optional<ProgramEnd> Poll();

private:
    struct Native;
    std::unique_ptr<Native> native_;
};

// The last lines of a program's output, at most `lines` of them, without line ends. Output that starts
// part way through a line (cutFront) leaves that line's end out.
std::string LastLines(const std::string& output, std::size_t lines, bool cutFront = false);

} // namespace zantor
