#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <sys/types.h>
#include <type_traits>
#include <vector>

namespace zantor {

// Why a child gave no complete output; what() tells how, as in "stopped on signal 11".
class ChildFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Work done in a forked child process that writes its result to a pipe, so that a library crashing or
// hanging on a damaged file cannot take the program, and the user's unsaved edits, down with it.
// The parent reads the output within a time limit and a byte limit; the child never outlives this object.
class ChildProcess {
public:
    // The child's side: buffered writes to the pipe.
    class Output {
    public:
        explicit Output(int fd) : fd_(fd) { buffer_.reserve(kBufferBytes); }
        void Write(const void* data, std::size_t size);
        template <typename T> void Put(const T& value) {
            static_assert(std::is_trivially_copyable_v<T>);
            Write(&value, sizeof value);
        }
        void Flush();

    private:
        static constexpr std::size_t kBufferBytes = 64 * 1024;
        int fd_;
        std::vector<char> buffer_;
    };

    // Forks; the child runs `work`, sends what it wrote and ends with exit code 0, or 1 when `work`
    // throws. Throws std::system_error when no child can be started.
    ChildProcess(const std::function<void(Output&)>& work, std::chrono::milliseconds timeout,
                 std::size_t maxBytes);
    // Kills the child if it is still running, and reaps it.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads exactly `size` bytes of the output. Throws ChildFailure when the output ends before, when the
    // child sends more than maxBytes in all, or when the time is up.
    void Read(void* data, std::size_t size);
    template <typename T> T Get() {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        Read(&value, sizeof value);
        return value;
    }
    // Checks that the output ends here and that the child ended well; throws ChildFailure otherwise.
    void Finish();

    pid_t Pid() const { return pid_; }

private:
    std::size_t Fill();
    [[noreturn]] void EndedEarly();
    void Wait();
    void Kill();
    [[noreturn]] void TimeUp();

    pid_t pid_ = -1;
    int fd_ = -1;
    bool reaped_ = false;
    int status_ = 0;
    std::chrono::milliseconds timeout_;
    std::chrono::steady_clock::time_point deadline_;
    std::size_t maxBytes_;
    std::size_t received_ = 0;
    std::vector<char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

} // namespace zantor
