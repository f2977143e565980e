#include "platform/ChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace zantor {

namespace {

std::string DurationText(std::chrono::milliseconds timeout) {
    const auto ms = timeout.count();
    if (ms % 1000 != 0) return std::to_string(ms) + " milliseconds";
    return std::to_string(ms / 1000) + (ms == 1000 ? " second" : " seconds");
}

// The parent may be a program with threads, where a forked child may in principle only make
// async-signal-safe calls. The work runs library code that allocates; glibc keeps malloc usable after
// fork, and the child only reads a file, writes a pipe and ends, touching no lock of the program's.
[[noreturn]] void RunChild(int fd, const std::function<void(ChildProcess::Output&)>& work) {
    // A parent gone away is seen as EPIPE rather than as a signal.
    struct sigaction action = {};
    action.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &action, nullptr);
    // A crash must end the child plainly: a crash handler of the program has no business here.
    action.sa_handler = SIG_DFL;
    for (int number : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        ::sigaction(number, &action, nullptr);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // Pipes of other threads' children must not stay open here, or their readers would wait for us.
    if (fd > 3) ::close_range(3, static_cast<unsigned>(fd) - 1, 0);
    ::close_range(static_cast<unsigned>(std::max(fd + 1, 3)), ~0u, 0);

    ChildProcess::Output output(fd);
    try {
        work(output);
        output.Flush();
    } catch (...) {
        ::_exit(1);
    }
    // No exit handlers or stream flushes of the parent's may run twice.
    ::_exit(0);
}

} // namespace

void ChildProcess::Output::Write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        if (buffer_.size() == kBufferBytes) Flush();
        const std::size_t part = std::min(size, kBufferBytes - buffer_.size());
        buffer_.insert(buffer_.end(), bytes, bytes + part);
        bytes += part;
        size -= part;
    }
}

void ChildProcess::Output::Flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        // The parent stopped listening: nothing is left to do.
        if (n <= 0) ::_exit(1);
        done += static_cast<std::size_t>(n);
    }
    buffer_.clear();
}

ChildProcess::ChildProcess(const std::function<void(Output&)>& work, std::chrono::milliseconds timeout,
                           std::size_t maxBytes)
    : timeout_(timeout), deadline_(std::chrono::steady_clock::now() + timeout), maxBytes_(maxBytes),
      buffer_(64 * 1024) {
    int fds[2];
    // Close-on-exec keeps both ends out of programs that other threads start meanwhile.
    if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe");
    pid_ = ::fork();
    if (pid_ < 0) {
        const int error = errno;
        ::close(fds[0]);
        ::close(fds[1]);
        throw std::system_error(error, std::generic_category(), "fork");
    }
    if (pid_ == 0) {
        ::close(fds[0]);
        RunChild(fds[1], work);
    }
    ::close(fds[1]);
    fd_ = fds[0];
}

ChildProcess::~ChildProcess() {
    Kill();
    ::close(fd_);
}

void ChildProcess::Read(void* data, std::size_t size) {
    char* out = static_cast<char*>(data);
    while (size > 0) {
        if (begin_ == end_ && Fill() == 0) EndedEarly();
        const std::size_t part = std::min(size, end_ - begin_);
        std::memcpy(out, buffer_.data() + begin_, part);
        begin_ += part;
        out += part;
        size -= part;
    }
}

void ChildProcess::Finish() {
    if (begin_ != end_ || Fill() != 0) {
        Kill();
        throw ChildFailure("sent more output than expected");
    }
    Wait();
    if (WIFSIGNALED(status_)) throw ChildFailure("stopped on signal " + std::to_string(WTERMSIG(status_)));
    if (WIFEXITED(status_) && WEXITSTATUS(status_) != 0)
        throw ChildFailure("ended with exit code " + std::to_string(WEXITSTATUS(status_)));
}

// Reads more output into the empty buffer; 0 at its end.
std::size_t ChildProcess::Fill() {
    for (;;) {
        const auto left = deadline_ - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) TimeUp();
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        pollfd ready = {fd_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(std::min<decltype(ms)>(ms, 60000)));
        if (polled < 0 && errno != EINTR)
            throw ChildFailure(std::string("cannot be read: ") + std::strerror(errno));
        if (polled <= 0) continue;
        const ssize_t n = ::read(fd_, buffer_.data(), buffer_.size());
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n < 0) throw ChildFailure(std::string("cannot be read: ") + std::strerror(errno));
        received_ += static_cast<std::size_t>(n);
        if (received_ > maxBytes_) {
            Kill();
            throw ChildFailure("sent more than " + std::to_string(maxBytes_) + " bytes");
        }
        begin_ = 0;
        end_ = static_cast<std::size_t>(n);
        return end_;
    }
}

void ChildProcess::EndedEarly() {
    Finish(); // a crash or a failure explains the short output better than the shortness does
    throw ChildFailure("sent only part of its output");
}

// Waits for the child to end, within the time limit.
void ChildProcess::Wait() {
    // A child whose output ended is usually gone within microseconds; one that is not is polled more slowly.
    auto pause = std::chrono::microseconds(20);
    while (!reaped_) {
        const pid_t ended = ::waitpid(pid_, &status_, WNOHANG);
        if (ended == pid_) {
            reaped_ = true;
        } else if (ended < 0 && errno == ECHILD) {
            // A program that ignores SIGCHLD has its children reaped for it; the output alone tells.
            status_ = 0;
            reaped_ = true;
        } else if (ended < 0 && errno != EINTR) {
            throw ChildFailure(std::string("cannot be waited for: ") + std::strerror(errno));
        } else if (std::chrono::steady_clock::now() >= deadline_) {
            TimeUp();
        } else {
            std::this_thread::sleep_for(pause);
            pause = std::min<std::chrono::microseconds>(pause * 2, std::chrono::milliseconds(10));
        }
    }
}

void ChildProcess::Kill() {
    if (reaped_ || pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    while (::waitpid(pid_, &status_, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

void ChildProcess::TimeUp() {
    Kill();
    throw ChildFailure("did not finish within " + DurationText(timeout_));
}

} // namespace zantor
