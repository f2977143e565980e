// Two writers of one project never mix their files: the second waits for the first, and one that
// waits too long is told the project is busy.

#include "platform/ProjectLock.h"
#include "platform/AppError.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

namespace zantor {
namespace {

using namespace std::chrono_literals;

TEST(ProjectLock, HoldsNestWithinAThread) {
    test::TempDir dir;
    const ProjectLock outer(dir.path(), 0ms);
    {
        const ProjectLock inner(dir.path(), 0ms);
        const ProjectLock sameFolderOtherSpelling(dir.path() / "." / "", 0ms);
    }
    const ProjectLock again(dir.path(), 0ms);
}

TEST(ProjectLock, AnotherWriterWaitsItsTurnOrIsToldTheProjectIsBusy) {
    test::TempDir dir;
    std::promise<void> taken, release;
    std::thread first([&] {
        const ProjectLock lock(dir.path());
        taken.set_value();
        release.get_future().wait();
    });
    taken.get_future().wait();
    try {
        const ProjectLock second(dir.path(), 50ms);
        ADD_FAILURE() << "two writers held the project at once";
    } catch (const AppError& e) {
        EXPECT_EQ(std::string(e.what()), "The project \"" + dir.path().string() +
                                             "\" is busy: another program is saving into it. Nothing was "
                                             "changed; try again when it has finished.");
    }
    // Released while the next one waits: it goes on.
    std::atomic<bool> held{false};
    std::thread next([&] {
        const ProjectLock lock(dir.path(), 10s);
        held = true;
    });
    std::this_thread::sleep_for(30ms);
    EXPECT_FALSE(held);
    release.set_value();
    first.join();
    next.join();
    EXPECT_TRUE(held);
}

TEST(ProjectLock, AFolderThatCannotBeHeldIsLeftToTheCommandToReport) {
    test::TempDir dir;
    EXPECT_NO_THROW(ProjectLock(dir / "missing", 0ms));
}

} // namespace
} // namespace zantor
