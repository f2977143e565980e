#include "platform/Process.h"

#include "platform/AppError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace zantor {

namespace {

// Enough bytes for the last lines of any writer's output.
constexpr off_t kTailBytes = 4096;

void CloseQuietly(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace

std::string LastLines(const std::string& output, std::size_t lines) {
    std::vector<std::string> kept;
    std::size_t begin = 0;
    while (begin < output.size()) {
        std::size_t end = output.find('\n', begin);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(begin, end - begin);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        kept.push_back(std::move(line));
        begin = end + 1;
    }
    while (!kept.empty() && kept.back().empty())
        kept.pop_back();
    std::string text;
    for (std::size_t i = kept.size() > lines ? kept.size() - lines : 0; i < kept.size(); ++i)
        text += (text.empty() ? "" : "\n") + kept[i];
    return text;
}

WatchedProgram::WatchedProgram(const std::filesystem::path& program, const std::string& argument,
                               const std::filesystem::path& workingFolder) {
    output_ = ::memfd_create("program-output", MFD_CLOEXEC);
    if (output_ < 0) throw AppError(std::strerror(errno));
    // The child reports a failed exec through this pipe; a successful exec closes it.
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        int err = errno;
        CloseQuietly(output_);
        throw AppError(std::strerror(err));
    }
    std::string path = program.string();
    char* argv[] = {path.data(), const_cast<char*>(argument.c_str()), nullptr};

    pid_ = ::fork();
    if (pid_ < 0) {
        int err = errno;
        CloseQuietly(report[0]);
        CloseQuietly(report[1]);
        CloseQuietly(output_);
        throw AppError(std::strerror(err));
    }
    if (pid_ == 0) {
        ::setsid();
        int err = 0;
        if (::dup2(output_, STDOUT_FILENO) < 0 || ::dup2(output_, STDERR_FILENO) < 0) {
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
    ssize_t n;
    do {
        n = ::read(report[0], &err, sizeof err);
    } while (n < 0 && errno == EINTR);
    ::close(report[0]);
    if (n == static_cast<ssize_t>(sizeof err)) {
        int status = 0;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        CloseQuietly(output_);
        throw AppError(std::strerror(err));
    }
}

WatchedProgram::~WatchedProgram() {
    CloseQuietly(output_);
}

std::optional<ProgramEnd> WatchedProgram::Poll() {
    if (pid_ < 0) return std::nullopt;
    int status = 0;
    pid_t done;
    do {
        done = ::waitpid(pid_, &status, WNOHANG);
    } while (done < 0 && errno == EINTR);
    if (done != pid_) return std::nullopt;
    pid_ = -1;

    ProgramEnd end;
    if (WIFSIGNALED(status)) end.signal = WTERMSIG(status);
    else end.exitCode = WEXITSTATUS(status);
    struct stat st {};
    if (::fstat(output_, &st) == 0) {
        const off_t from = st.st_size > kTailBytes ? st.st_size - kTailBytes : 0;
        std::string tail(std::size_t(st.st_size - from), '\0');
        ssize_t got = ::pread(output_, tail.data(), tail.size(), from);
        tail.resize(got > 0 ? std::size_t(got) : 0);
        // A cut through a line leaves its end only, which would read as a line of its own.
        if (from > 0) {
            std::size_t newline = tail.find('\n');
            tail.erase(0, newline == std::string::npos ? tail.size() : newline + 1);
        }
        end.lastLines = LastLines(tail, kLastLines);
    }
    return end;
}

} // namespace zantor
