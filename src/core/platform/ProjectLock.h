#pragma once

#include <chrono>
#include <filesystem>
#include <memory>

namespace zantor {

// An exclusive hold on a project folder for a command that writes in it (a build, an update, an
// import, an editor's save), so that two writers never mix their files: the later one waits for the
// earlier and then writes its whole set. A writer that waits longer than its patience is refused.
// Holds nest within a thread of one process; another thread waits as another process does.
class ProjectLock {
public:
    static constexpr std::chrono::milliseconds kPatience{3000};

    // Throws AppError "The project "<folder>" is busy: another program is saving into it. Nothing was
    // changed; try again when it has finished." when the wait ran out; a folder that cannot be held (it does
    // not exist) is not locked, and the command's own reading or writing reports it.
    explicit ProjectLock(const std::filesystem::path& folder, std::chrono::milliseconds patience = kPatience);
    ~ProjectLock();
    ProjectLock(const ProjectLock&) = delete;
    ProjectLock& operator=(const ProjectLock&) = delete;

    // What the holds of one folder in this process share.
    struct Entry;

private:
    std::shared_ptr<Entry> entry_;
};

} // namespace zantor
