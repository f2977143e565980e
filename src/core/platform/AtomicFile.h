#pragma once

#include "platform/FileRead.h"

#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zantor {

// Writes the bytes to a temporary file beside the target, flushes it, renames it over the target and
// flushes the folder, so a failed write leaves the old file as it was and a finished one survives a
// power cut. The new file keeps the permission bits of the one it replaces; a target without write
// permission is refused; a symbolic link is followed and the file it points to is replaced, the link
// staying as it was.
// Throws AppError "Cannot create file "<path>". <reason>" on failure.
void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// The same for a file given as runs written one after the other, handed to the kernel as they are,
// without joining them first.
void WriteRunsAtomic(const std::filesystem::path& target, std::span<const std::string_view> runs);

struct FileBytes {
    std::filesystem::path target;
    std::string_view bytes;
};

struct FileRuns {
    std::filesystem::path target;
    std::span<const std::string_view> runs;
};

// How the files of a set take the place of their targets.
enum class Replace {
    // Each is written as a new file and renamed over its target.
    Rename,
    // Each is written over a hidden twin beside its target, ".<name>.twin", which is then exchanged
    // with the target in one step, so the twin holds the old content until the next write. Rewriting
    // a file that exists allocates no inode and frees no block, which on a disk that discards freed
    // blocks at once is most of a save's cost; and only the pages of the twin that differ from the new
    // content are written, so a file that changed in a few places costs a few pages. For files written
    // again and again (a device's generated files): the twin takes as much room again, and a reader
    // that keeps the old file open sees it change at the next write. A target that does not exist yet,
    // a twin that is not a plain file of its own (a link, a folder, a file with another name too) and a
    // file system that cannot exchange two names fall back to the rename. A target that holds the new
    // bytes already, as the page cache shows it, is left in place and only dated now: it was flushed
    // when it was put there, so it costs neither a write nor a trip to the disk.
    Exchange,
};

// Writes a set of files as one: each is written whole beside its target, then all are flushed side by
// side on threads of their own (so the set costs about one wait for the disk), and only then are they
// renamed over their targets; then each folder is flushed once. A failure while writing or flushing a
// file leaves every target as it was and throws the AppError of the first failing file in the set.
void WriteFilesAtomic(std::span<const FileBytes> files, Replace replace = Replace::Rename);

// The same for files given as runs, as WriteRunsAtomic takes them.
void WriteFilesAtomic(std::span<const FileRuns> files, Replace replace = Replace::Rename);

// Files written beside their targets and flushed, waiting to be put in place as one set. A set can be
// staged in parts as their bytes are ready, so the disk is busy with the first part while the next is
// still in the making; nothing is put in place before Commit. Files staged but never committed are
// taken away again. A set is used on one thread at a time; a part staged on another thread joins it
// through Take.
class StagedFiles {
public:
    explicit StagedFiles(Replace replace = Replace::Rename);
    ~StagedFiles();
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;

    // Writes each file beside its target, then flushes them side by side; returns once all of them are
    // on the disk. A file that cannot be written or flushed is kept as a failure for Commit to report.
    void Stage(std::span<const FileRuns> files);

    // Adds the files of another set after these ones, as if they had been staged here.
    void Take(StagedFiles&& other);

    // Puts every staged file in place, in the order staged, then flushes each folder once. When a
    // file failed, nothing is put in place and the AppError of the first failing file is thrown.
    void Commit();

private:
    struct File;
    Replace replace_;
    std::vector<File> files_;
};

// The hidden twin of a file that Replace::Exchange writes: ".<name>.twin" beside it.
std::filesystem::path TwinOf(const std::filesystem::path& target);

} // namespace zantor
