#include "platform/AtomicFile.h"

#include "platform/AppError.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <random>
#include <sys/stat.h>
#include <sys/uio.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace zantor {

namespace {

[[noreturn]] void ThrowCannotCreate(const std::filesystem::path& target, int err) {
    throw AppError(FormatMessage("Cannot create file \"%s\". %s", {target.string(), std::strerror(err)}));
}

[[noreturn]] void ThrowCannotOpen(const std::filesystem::path& path, int err) {
    throw AppError(FormatMessage("Cannot open file \"%s\". %s", {path.string(), std::strerror(err)}));
}

// Writes every run to fd, in batches the kernel accepts; returns the errno of a failure.
int WriteAll(int fd, std::span<const std::string_view> runs) {
    constexpr std::size_t kBatch = IOV_MAX;
    std::vector<iovec> batch;
    batch.reserve(std::min(runs.size(), kBatch));
    std::size_t next = 0;
    while (next < runs.size() || !batch.empty()) {
        while (batch.size() < kBatch && next < runs.size()) {
            std::string_view run = runs[next++];
            if (!run.empty()) batch.push_back({const_cast<char*>(run.data()), run.size()});
        }
        if (batch.empty()) break;
        ssize_t n = ::writev(fd, batch.data(), static_cast<int>(batch.size()));
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        // A short write leaves the rest of the batch for the next call.
        auto written = static_cast<std::size_t>(n);
        std::size_t done = 0;
        while (done < batch.size() && written >= batch[done].iov_len)
            written -= batch[done++].iov_len;
        if (done < batch.size()) {
            batch[done].iov_base = static_cast<char*>(batch[done].iov_base) + written;
            batch[done].iov_len -= written;
        }
        batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(done));
    }
    return 0;
}

// The runs as one sequence of bytes, read from its start onward.
class RunCursor {
public:
    explicit RunCursor(std::span<const std::string_view> runs) : runs_(runs) {}

    // Hands each piece of the bytes [from, from + length) to take, in order; from never goes back.
    template <typename Take> void Slices(std::size_t from, std::size_t length, Take take) {
        while (run_ < runs_.size() && start_ + runs_[run_].size() <= from)
            start_ += runs_[run_++].size();
        std::size_t start = start_;
        for (std::size_t r = run_; length > 0 && r < runs_.size(); start += runs_[r++].size()) {
            const std::size_t offset = from - start;
            const std::size_t n = std::min(runs_[r].size() - offset, length);
            if (n == 0) continue;
            take(runs_[r].substr(offset, n));
            from += n;
            length -= n;
        }
    }

private:
    std::span<const std::string_view> runs_;
    std::size_t run_ = 0;
    std::size_t start_ = 0; // where runs_[run_] begins
};

// Writes the runs over a file of oldSize bytes from its start, leaving out every page whose bytes the
// file holds already: a device's files mostly change in a few places, and an unchanged page then costs
// neither a write nor a trip to the disk. Only pages the page cache holds are compared; reading one
// from the disk would cost more than writing it. A file that differs page after page from its start
// (another template, say) is written whole without comparing the rest. Returns the errno of a failure.
int WriteChanged(int fd, off_t oldSize, std::span<const std::string_view> runs) {
    constexpr std::size_t kPage = 4096;
    constexpr std::size_t kBlock = 8 * kPage;
    // Pages that differ one after the other before any is found the same.
    constexpr std::size_t kGiveUp = 32;
    std::size_t total = 0;
    for (std::string_view run : runs)
        total += run.size();
    std::size_t comparable = std::min(total, static_cast<std::size_t>(std::max<off_t>(oldSize, 0)));
    auto old = std::make_unique_for_overwrite<char[]>(std::min(comparable, kBlock));
    RunCursor compared(runs), written(runs);
    bool wrote = false;
    std::size_t samePages = 0, differingPages = 0;
    // The changed bytes not yet written: [dirtyFrom, dirtyTo).
    std::size_t dirtyFrom = 0, dirtyTo = 0;
    auto writeDirty = [&]() -> int {
        if (dirtyTo == dirtyFrom) return 0;
        std::vector<std::string_view> slices;
        written.Slices(dirtyFrom, dirtyTo - dirtyFrom, [&](std::string_view s) { slices.push_back(s); });
        if (::lseek(fd, static_cast<off_t>(dirtyFrom), SEEK_SET) < 0) return errno;
        wrote = true;
        dirtyFrom = dirtyTo;
        return WriteAll(fd, slices);
    };
    for (std::size_t block = 0; block < total; block += kBlock) {
        const std::size_t blockEnd = std::min(block + kBlock, total);
        // What the page cache holds of the block, without waiting for the disk.
        std::size_t held = 0;
        if (block < comparable) {
            iovec into{old.get(), std::min(kBlock, comparable - block)};
            const ssize_t n = ::preadv2(fd, &into, 1, static_cast<off_t>(block), RWF_NOWAIT);
            held = n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        for (std::size_t page = block; page < blockEnd; page += kPage) {
            const std::size_t pageEnd = std::min(page + kPage, blockEnd);
            bool same = pageEnd - block <= held;
            if (same) {
                const char* at = old.get() + (page - block);
                compared.Slices(page, pageEnd - page, [&](std::string_view s) {
                    same = same && std::memcmp(at, s.data(), s.size()) == 0;
                    at += s.size();
                });
                ++(same ? samePages : differingPages);
                if (samePages == 0 && differingPages == kGiveUp) comparable = 0;
            }
            if (same) continue;
            if (dirtyTo != page) {
                if (int err = writeDirty(); err != 0) return err;
                dirtyFrom = page;
            }
            dirtyTo = pageEnd;
        }
    }
    if (int err = writeDirty(); err != 0) return err;
    // A file written again unchanged still shows the time of this write.
    if (!wrote && ::futimens(fd, nullptr) != 0) return errno;
    return 0;
}

// A temporary file beside its target, or its twin, written but not yet flushed or renamed.
struct TempFile {
    std::filesystem::path target; // the file replaced: the caller's path, or where its link points
    std::filesystem::path path;
    int fd = -1;
    bool twin = false; // exchanged with the target instead of renamed over it
    bool kept = false; // the target held the bytes already: left in place, no file written beside it
};

// The file a write replaces: a symbolic link is followed, so the link stays and its file changes.
std::filesystem::path ReplacedFile(const std::filesystem::path& target) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(target, ec)) return target;
    std::filesystem::path resolved = std::filesystem::weakly_canonical(target, ec);
    return ec ? target : resolved;
}

// Creates the temporary file and writes the bytes; returns the errno of a failure. The new file takes
// the permission bits and owner of the file it replaces, and a file without write permission is
// refused as a plain write would be (also for a superuser, who could write it but was told not to).
int WriteTemp(const std::filesystem::path& target, std::span<const std::string_view> runs,
              std::optional<std::random_device>& rd, TempFile& temp) {
    temp.target = ReplacedFile(target);
    struct stat existing {};
    const bool exists = ::stat(temp.target.c_str(), &existing) == 0;
    if (exists && S_ISREG(existing.st_mode) &&
        (::access(temp.target.c_str(), W_OK) != 0 || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0))
        return EACCES;
    std::filesystem::path folder = temp.target.parent_path();
    if (folder.empty()) folder = ".";
    for (int attempt = 0; temp.fd < 0 && attempt < 8; ++attempt) {
        std::string name = ".";
        name += temp.target.filename().string();
        name += ".tmp";
        // Made on first use: a set written over twins needs none.
        if (!rd) rd.emplace();
        name += std::to_string((*rd)());
        temp.path = folder / name;
        temp.fd = ::open(temp.path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (temp.fd < 0 && errno != EEXIST) break;
    }
    if (temp.fd < 0) return errno;
    auto fail = [&](int err) {
        ::close(temp.fd);
        ::unlink(temp.path.c_str());
        temp.fd = -1;
        return err;
    };
    if (exists && S_ISREG(existing.st_mode)) {
        // Only a superuser may give the file back to its owner; for others it is theirs already.
        if (::geteuid() == 0) (void)::fchown(temp.fd, existing.st_uid, existing.st_gid);
        if (::fchmod(temp.fd, existing.st_mode & 07777) != 0) return fail(errno);
    }
    if (int err = WriteAll(temp.fd, runs); err != 0) return fail(err);
    return 0;
}

// The twin is used where no twin can be; the caller writes a temporary file instead.
constexpr int kNoTwin = -1;

// Writes the bytes over the target's twin, from its start; returns the errno of a failure or kNoTwin.
// The twin is opened without following a link and used only when it is a plain file with no other
// name, so a write never reaches another file through it.
int WriteTwin(const std::filesystem::path& target, std::span<const std::string_view> runs, TempFile& temp) {
    temp.target = ReplacedFile(target);
    struct stat existing {};
    if (::stat(temp.target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) return kNoTwin;
    if (::access(temp.target.c_str(), W_OK) != 0 || (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return EACCES;
    temp.path = TwinOf(temp.target);
    const int fd = ::open(temp.path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return kNoTwin;
    struct stat twin {};
    if (::fstat(fd, &twin) != 0 || !S_ISREG(twin.st_mode) || twin.st_nlink != 1) {
        ::close(fd);
        return kNoTwin;
    }
    auto fail = [&](int err) {
        ::close(fd);
        ::unlink(temp.path.c_str());
        return err;
    };
    // Only when they differ: a change of either makes the flush write the twin's inode too.
    if ((twin.st_uid != existing.st_uid || twin.st_gid != existing.st_gid) && ::geteuid() == 0)
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    if ((twin.st_mode & 07777) != (existing.st_mode & 07777) && ::fchmod(fd, existing.st_mode & 07777) != 0)
        return fail(errno);
    off_t size = 0;
    for (std::string_view run : runs)
        size += static_cast<off_t>(run.size());
    if (int err = WriteChanged(fd, twin.st_size, runs); err != 0) return fail(err);
    // Only a shorter content frees blocks; the same length, as a device's files mostly keep, frees none.
    if (twin.st_size > size && ::ftruncate(fd, size) != 0) return fail(errno);
    temp.fd = fd;
    temp.twin = true;
    return 0;
}

// Whether the target holds exactly the runs, as far as the page cache shows without waiting for the
// disk: a device's files mostly come out as they were. When it does, it is dated now, as if written.
// A target that may not be written is never taken as held, so that it is refused as a write would be.
bool KeepIfHeld(const std::filesystem::path& target, std::span<const std::string_view> runs, TempFile& temp) {
    temp.target = ReplacedFile(target);
    const int fd = ::open(temp.target.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat existing {};
    std::size_t total = 0;
    for (std::string_view run : runs)
        total += run.size();
    bool held = ::fstat(fd, &existing) == 0 && S_ISREG(existing.st_mode) &&
                static_cast<std::size_t>(existing.st_size) == total &&
                (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0 &&
                ::access(temp.target.c_str(), W_OK) == 0;
    constexpr std::size_t kBlock = 32 * 1024;
    std::unique_ptr<char[]> old;
    if (held && total > 0) old = std::make_unique_for_overwrite<char[]>(std::min(total, kBlock));
    RunCursor cursor(runs);
    for (std::size_t block = 0; held && block < total; block += kBlock) {
        const std::size_t length = std::min(kBlock, total - block);
        iovec into{old.get(), length};
        held = ::preadv2(fd, &into, 1, static_cast<off_t>(block), RWF_NOWAIT) == static_cast<ssize_t>(length);
        const char* at = old.get();
        cursor.Slices(block, length, [&](std::string_view s) {
            held = held && std::memcmp(at, s.data(), s.size()) == 0;
            at += s.size();
        });
    }
    held = held && ::futimens(fd, nullptr) == 0;
    ::close(fd);
    temp.kept = held;
    return held;
}

// Flushes the temporary file and closes it; returns the errno of a failure, the file then removed.
int Flush(TempFile& temp) {
    const int fd = temp.fd;
    temp.fd = -1;
    if (::fdatasync(fd) != 0 || ::close(fd) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.path.c_str());
        return err;
    }
    return 0;
}

// Renames the flushed temporary file over the file it replaces, or exchanges the twin with it; returns
// the errno of a failure.
int Rename(const TempFile& temp) {
    if (temp.twin) {
        if (::renameat2(AT_FDCWD, temp.path.c_str(), AT_FDCWD, temp.target.c_str(), RENAME_EXCHANGE) == 0)
            return 0;
        // A file system that cannot exchange takes the flushed twin as a new file.
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) {
            const int err = errno;
            ::unlink(temp.path.c_str());
            return err;
        }
    }
    if (std::rename(temp.path.c_str(), temp.target.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.path.c_str());
        return err;
    }
    return 0;
}

// Flushes the folders the renames of a save changed, each once, so that a finished save survives a power
// cut: until then the new names may still be only in memory. A file system that cannot flush a folder
// (EINVAL) keeps its names by other means; any other failure means the save may not have reached the
// disk, which the caller must hear of.
void FlushFolders(std::span<const TempFile> temps) {
    std::vector<std::filesystem::path> folders;
    for (const TempFile& temp : temps) {
        std::filesystem::path folder = temp.target.parent_path();
        if (folder.empty()) folder = ".";
        if (std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    }
    // Side by side, as the files were.
    std::vector<int> errors(folders.size(), 0);
    auto flushOne = [&](std::size_t i) {
        const int fd = ::open(folders[i].c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        errors[i] = fd < 0 ? errno : 0;
        if (fd >= 0) {
            if (::fsync(fd) != 0) errors[i] = errno;
            ::close(fd);
        }
    };
    {
        std::vector<std::jthread> others;
        for (std::size_t i = 1; i < folders.size(); ++i)
            others.emplace_back(flushOne, i);
        if (!folders.empty()) flushOne(0);
    }
    for (std::size_t i = 0; i < folders.size(); ++i)
        if (errors[i] != 0 && errors[i] != EINVAL)
            throw AppError(
                FormatMessage("The folder \"%s\" could not be flushed to the disk after a save. %s",
                              {folders[i].string(), std::strerror(errors[i])}));
}

} // namespace

void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes) {
    WriteRunsAtomic(target, std::span<const std::string_view>(&bytes, 1));
}

void WriteRunsAtomic(const std::filesystem::path& target, std::span<const std::string_view> runs) {
    const FileRuns file{target, runs};
    WriteFilesAtomic(std::span<const FileRuns>(&file, 1));
}

void WriteFilesAtomic(std::span<const FileBytes> files, Replace replace) {
    std::vector<FileRuns> runs;
    runs.reserve(files.size());
    for (const FileBytes& file : files)
        runs.push_back({file.target, std::span<const std::string_view>(&file.bytes, 1)});
    WriteFilesAtomic(runs, replace);
}

std::filesystem::path TwinOf(const std::filesystem::path& target) {
    return target.parent_path() / ("." + target.filename().string() + ".twin");
}

void WriteFilesAtomic(std::span<const FileRuns> files, Replace replace) {
    StagedFiles set(replace);
    set.Stage(files);
    set.Commit();
}

struct StagedFiles::File {
    std::filesystem::path target; // as the caller named it, for the messages
    TempFile temp;
    int error = 0;
};

StagedFiles::StagedFiles(Replace replace) : replace_(replace) {}

StagedFiles::~StagedFiles() {
    for (const File& file : files_)
        if (file.error == 0 && !file.temp.kept) ::unlink(file.temp.path.c_str());
}

void StagedFiles::Stage(std::span<const FileRuns> files) {
    const std::size_t first = files_.size();
    files_.resize(first + files.size());
    const std::span<File> staged(files_.data() + first, files.size());
    // The files are written one after the other, which takes the processor, and then flushed side by
    // side, each on a thread of its own, which takes waiting for the disk: the waits overlap.
    std::optional<std::random_device> rd;
    for (std::size_t i = 0; i < files.size(); ++i) {
        File& file = staged[i];
        file.target = files[i].target;
        if (replace_ == Replace::Exchange && KeepIfHeld(files[i].target, files[i].runs, file.temp)) continue;
        file.temp = TempFile{};
        int err =
            replace_ == Replace::Exchange ? WriteTwin(files[i].target, files[i].runs, file.temp) : kNoTwin;
        if (err == kNoTwin) {
            file.temp = TempFile{};
            err = WriteTemp(files[i].target, files[i].runs, rd, file.temp);
        }
        file.error = err;
    }
    std::vector<std::size_t> written;
    for (std::size_t i = 0; i < staged.size(); ++i)
        if (staged[i].error == 0 && !staged[i].temp.kept) written.push_back(i);
    auto flushOne = [&](std::size_t i) { staged[i].error = Flush(staged[i].temp); };
    std::vector<std::jthread> others;
    others.reserve(written.size());
    for (std::size_t k = 1; k < written.size(); ++k)
        others.emplace_back(flushOne, written[k]);
    if (!written.empty()) flushOne(written[0]);
}

void StagedFiles::Take(StagedFiles&& other) {
    files_.insert(files_.end(), std::make_move_iterator(other.files_.begin()),
                  std::make_move_iterator(other.files_.end()));
    other.files_.clear();
}

void StagedFiles::Commit() {
    std::vector<File> files = std::move(files_);
    files_.clear();
    // Every file is written and flushed before the first rename, so a failure up to there leaves
    // every target as it was.
    if (auto failed =
            std::find_if(files.begin(), files.end(), [](const File& file) { return file.error != 0; });
        failed != files.end()) {
        for (const File& file : files)
            if (file.error == 0 && !file.temp.kept) ::unlink(file.temp.path.c_str());
        ThrowCannotCreate(failed->target, failed->error);
    }
    std::vector<TempFile> temps;
    temps.reserve(files.size());
    for (std::size_t i = 0; i < files.size(); ++i) {
        // A file kept in place still has its folder flushed, in case the save that put it there was
        // stopped before its own flush of the folder.
        if (int err = files[i].temp.kept ? 0 : Rename(files[i].temp); err != 0) {
            for (std::size_t later = i + 1; later < files.size(); ++later)
                if (!files[later].temp.kept) ::unlink(files[later].temp.path.c_str());
            ThrowCannotCreate(files[i].target, err);
        }
        temps.push_back(files[i].temp);
    }
    FlushFolders(temps);
}

std::string ReadFileBytes(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) ThrowCannotOpen(path, errno);
    struct stat info {};
    std::size_t expected =
        ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    // One byte more than the size, so the end is seen without growing when the size holds.
    std::string bytes(expected + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            ThrowCannotOpen(path, err);
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return bytes;
}

} // namespace zantor
