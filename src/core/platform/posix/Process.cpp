/*
 * Runs a program as a child in a new session, with its standard output and error sent to an
 * in-memory file, and reports how it ended. The constructor throws when the child fails before or
 * in exec, which it learns through a close-on-exec pipe. Poll reaps the child without blocking,
 * then reads the last bytes of that file.
 */
#include "platform/Process.h"

#include "platform/AppError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace zantor {

namespace {

// Enough bytes for the last lines of any writer's output.
constexpr off_t kTailBytes = 4096;

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace

struct WatchedProgram::Native {
    pid_t pid = -1;
    // An unnamed file in memory holding the program's output.
    int output = -1;
    ~Native() { CloseQuietly(output); }
};

WatchedProgram::WatchedProgram(const std::filesystem::path& program, const std::string& argument,
                               const std::filesystem::path& workingFolder)
    : native_(std::make_unique<Native>()) {
    Native& n = *native_;
    // MFD_CLOEXEC keeps this descriptor from the new program, while the dup2 copies on descriptors
    // 1 and 2 stay open across exec.
    n.output = ::memfd_create("program-output", MFD_CLOEXEC);
    if (n.output < 0) throw AppError(std::strerror(errno));
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) throw AppError(std::strerror(errno));
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>(argument.c_str()), nullptr};

    n.pid = ::fork();
    if (n.pid < 0) {
        int err = errno;
        CloseQuietly(report[0]);
        CloseQuietly(report[1]);
        throw AppError(std::strerror(err));
    }
    if (n.pid == 0) {
        ::setsid();
        int err = 0;
        if (::dup2(n.output, STDOUT_FILENO) < 0 || ::dup2(n.output, STDERR_FILENO) < 0) {
            err = errno;
        } else if (!workingFolder.empty() && ::chdir(workingFolder.c_str()) != 0) {
            err = errno;
        } else {
            ::execv(path.c_str(), argv);
            err = errno;
        }
        ssize_t ignored = ::write(report[1], &err, sizeof err);
        (void)ignored;
        ::_exit(127);
    }

    ::close(report[1]);
    int err = 0;
    ssize_t got;
    // The read returns 0, end of file, once exec closes the child's write end; that end is reached
    // only because the parent closed its own copy just before.
    do {
        got = ::read(report[0], &err, sizeof err);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    // A whole errno means the child failed and is exiting with 127; it is reaped before the throw.
    if (got == static_cast<ssize_t>(sizeof err)) {
        int status = 0;
        while (::waitpid(n.pid, &status, 0) < 0 && errno == EINTR) {
        }
        throw AppError(std::strerror(err));
    }
}

WatchedProgram::~WatchedProgram() = default;

std::optional<ProgramEnd> WatchedProgram::Poll() {
    Native& n = *native_;
    if (n.pid < 0) return std::nullopt;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(n.pid, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    // A result of 0 means the child is still running; after reaping, pid -1 makes later calls
    // return nothing.
    if (done != n.pid) return std::nullopt;
    n.pid = -1;

    ProgramEnd end;
    if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    else
        end.exitCode = WEXITSTATUS(status);
    struct stat st {};
    if (::fstat(n.output, &st) == 0) {
        // A size of 10000 gives from 5904 and a 4096-byte tail; a size of 100 gives from 0 and the
        // whole output.
        const off_t from = st.st_size > kTailBytes ? st.st_size - kTailBytes : 0;
        std::string tail(std::size_t(st.st_size - from), '\0');
        ssize_t got = ::pread(n.output, tail.data(), tail.size(), from);
        tail.resize(got > 0 ? std::size_t(got) : 0);
        end.lastLines = LastLines(tail, kLastLines, from > 0);
    }
    return end;
}

} // namespace zantor
