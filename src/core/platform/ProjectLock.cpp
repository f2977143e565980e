/*
 * Takes an exclusive hold on a project folder in two layers. A process-wide map, keyed by the
 * resolved folder path and guarded by a mutex and condition variable, lets the owning thread nest
 * holds and makes other threads wait. The system's folder hold is then retried every 10 ms until
 * the deadline. The destructor counts the nesting down; at zero it drops the entry and wakes any
 * waiters.
 */
#include "platform/ProjectLock.h"

#include "platform/AppError.h"
#include "platform/NativeFiles.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

namespace zantor {

struct ProjectLock::Entry {
    std::filesystem::path key;
    std::thread::id owner;
    int depth = 0;
    native::FolderHold hold;
};

namespace {

// The folders this process holds. The system's hold belongs to the process (or to one open handle), so
// a nested hold must not ask for it again, and another thread must wait here rather than there.
std::mutex heldMutex;
std::condition_variable released;
std::map<std::filesystem::path, std::shared_ptr<ProjectLock::Entry>> held;

constexpr std::chrono::milliseconds kRetry{10};

[[noreturn]] void ThrowBusy(const std::filesystem::path& folder) {
    throw AppError(FormatText("The project \"%s\" is busy: another program is saving into it. Nothing was "
                              "changed; try again when it has finished.",
                              {folder.string()}));
}

} // namespace

ProjectLock::ProjectLock(const std::filesystem::path& folder, std::chrono::milliseconds patience) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::error_code ec;
    // The same folder named two ways must map to one entry. When resolving fails, the lexical form
    // is used instead.
    std::filesystem::path key = std::filesystem::weakly_canonical(folder, ec);
    if (ec) key = folder.lexically_normal();
    const std::thread::id self = std::this_thread::get_id();

    std::unique_lock lock(heldMutex);
    for (;;) {
        auto found = held.find(key);
        if (found == held.end()) break;
        if (found->second->owner == self) {
            ++found->second->depth;
            entry_ = found->second;
            return;
        }
        // A release may coincide with the deadline, so the key is checked again before refusing;
        // if it is gone, the loop takes it.
        if (released.wait_until(lock, deadline) == std::cv_status::timeout && held.count(key) != 0)
            ThrowBusy(folder);
    }
    auto entry = std::make_shared<Entry>();
    entry->key = key;
    entry->owner = self;
    entry->depth = 1;
    held.emplace(key, entry);
    lock.unlock();

    for (;;) {
        std::error_code error;
        // An error such as a missing folder ends the wait without a system hold, leaving the
        // failure to the command's own reading or writing.
        if (entry->hold.TryTake(key, error) || error) break;
        if (std::chrono::steady_clock::now() >= deadline) {
            lock.lock();
            // The entry added above is removed so waiting threads are not kept out by a hold never
            // taken.
            held.erase(key);
            released.notify_all();
            ThrowBusy(folder);
        }
        std::this_thread::sleep_for(kRetry);
    }
    entry_ = std::move(entry);
}

ProjectLock::~ProjectLock() {
    const std::lock_guard lock(heldMutex);
    if (--entry_->depth > 0) return;
    held.erase(entry_->key);
    // Dropping the last reference destroys the FolderHold, closing its handle and so ending the
    // system lock.
    entry_.reset();
    released.notify_all();
}

} // namespace zantor
