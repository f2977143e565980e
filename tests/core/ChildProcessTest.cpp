/*
 * Runs each case's work function through ChildProcess, whose Output carries the child's bytes to
 * the parent. The parent reads exactly the expected number of bytes with Read and then calls
 * Finish. A failure of the child (a signal, an exit code, too little or too much output, or a
 * timeout) arrives as a ChildFailure whose text must match the case. After each case, the test
 * checks that the process no longer exists.
 */
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <unistd.h>

using zantor::ChildFailure;
using zantor::ChildProcess;
using namespace std::chrono_literals;

namespace {

using Work = std::function<void(ChildProcess::Output&)>;

Work Writes(std::string text) {
    // The lambda holds its own copy of text, so the work stays valid after Writes returns.
    return [text](ChildProcess::Output& out) { out.Write(text.data(), text.size()); };
}

[[noreturn]] void Hang() {
    // pause sleeps until a signal arrives; the loop keeps the child waiting forever, so only the
    // timeout ends it.
    for (;;)
        ::pause();
}

TEST(ChildProcess, ReadsTheOutputOrSaysHowTheChildFailed) {
    const std::string big(1 << 20, 'x'); // many times a pipe's buffer
    struct Case {
        const char* what;
        Work work;
        std::string expected; // what the parent reads before it expects the end
        const char* error;    // "" when all goes well
        // The defaults (2 MiB and 20 s) are wide enough that only the cases that set their own
        // values reach a limit.
        std::size_t maxBytes = 1 << 21;
        std::chrono::milliseconds timeout = 20s;
    };
    const Case cases[] = {
        {"output read whole", Writes("hello"), "hello", ""},
        {"output of many pipe buffers", Writes(big), big, ""},
        {"output of exactly the byte limit", Writes("hello"), "hello", "", 5},
        {"an empty output", Writes(""), "", ""},
        {"a crash after part of the output",
         [](ChildProcess::Output& out) {
             out.Write("he", 2);
             // Flush sends "he" before the crash, so the failure is reported as the signal rather
             // than as an early end of output.
             out.Flush();
             std::raise(SIGSEGV);
         },
         "hello", "stopped on signal 11"},
        {"killed by a signal before writing", [](ChildProcess::Output&) { std::raise(SIGTERM); }, "hello",
         "stopped on signal 15"},
        {"an exit code of its own", [](ChildProcess::Output&) { ::_exit(3); }, "hello",
         "ended with exit code 3"},
        {"an exception", [](ChildProcess::Output&) { throw std::runtime_error("x"); }, "hello",
         "ended with exit code 1"},
        {"output that ends early", Writes("he"), "hello", "sent only part of its output"},
        {"output that goes on after its end", Writes("hello!"), "hello", "sent more output than expected"},
        {"output beyond the byte limit", Writes(std::string(64, 'x')), std::string(64, 'x'),
         "sent more than 10 bytes", 10},
        {"a hang before any output", [](ChildProcess::Output&) { Hang(); }, "hello",
         "did not finish within 200 milliseconds", 1 << 21, 200ms},
        {"a hang after the whole output",
         [](ChildProcess::Output& out) {
             out.Write("hello", 5);
             out.Flush();
             Hang();
         },
         "hello", "did not finish within 200 milliseconds", 1 << 21, 200ms},
        {"a hang after closing the output",
         [](ChildProcess::Output&) {
             ::close_range(3, ~0u, 0);
             // With every descriptor from 3 upward closed, the output ends early, yet the case
             // expects the timeout message, not "sent only part".
             Hang();
         },
         "hello", "did not finish within 200 milliseconds", 1 << 21, 200ms},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        pid_t pid = 0;
        std::string error;
        {
            ChildProcess child(c.work, c.timeout, c.maxBytes);
            pid = child.Pid();
            try {
                std::string read(c.expected.size(), '\0');
                child.Read(read.data(), read.size());
                EXPECT_EQ(read, c.expected);
                child.Finish();
            } catch (const ChildFailure& e) {
                error = e.what();
            }
        }
        EXPECT_EQ(error, c.error);
        // Reaped, not a zombie: the process is gone.
        EXPECT_EQ(::kill(pid, 0), -1);
        EXPECT_EQ(errno, ESRCH);
    }
}

} // namespace
