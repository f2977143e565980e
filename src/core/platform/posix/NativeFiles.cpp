#include "platform/NativeFiles.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zantor::native {

namespace {

std::error_code LastError() {
    return {errno, std::system_category()};
}

int Fd(std::intptr_t handle) {
    return static_cast<int>(handle);
}

// Writes every run to fd, in batches the kernel accepts.
std::error_code WriteAll(int fd, std::span<const std::string_view> runs) {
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
            return LastError();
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
    return {};
}

// Whether fd is still the file at path: a cleaner may have removed the name before we held it.
bool StillNamed(int fd, const std::filesystem::path& path) {
    struct stat held {
    }, named{};
    return ::fstat(fd, &held) == 0 && ::lstat(path.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
           held.st_ino == named.st_ino;
}

} // namespace

TempFile::~TempFile() {
    Discard();
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, -1)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
}

std::error_code TempFile::Create(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return LastError();
    // Held by a lock that ends with the process, however it ends; a cleaner takes the lock before it
    // removes a temporary. One that got in between the creation and the lock took the name away.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || !StillNamed(fd, path)) {
        ::close(fd);
        return std::make_error_code(std::errc::file_exists);
    }
    path_ = path;
    handle_ = fd;
    return {};
}

std::error_code TempFile::Write(std::span<const std::string_view> runs) {
    return WriteAll(Fd(handle_), runs);
}

std::error_code TempFile::TakePermissionsOf(const std::filesystem::path& file) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) != 0) return LastError();
    // Only a superuser may give the file back to its owner; for others it is theirs already.
    if (::geteuid() == 0) (void)::fchown(Fd(handle_), existing.st_uid, existing.st_gid);
    if (::fchmod(Fd(handle_), existing.st_mode & 07777) != 0) return LastError();
    return {};
}

std::error_code TempFile::Flush() {
    if (::fdatasync(Fd(handle_)) != 0) return LastError();
    return {};
}

std::error_code TempFile::ReplaceTarget(const std::filesystem::path& target) {
    if (std::rename(path_.c_str(), target.c_str()) != 0) return LastError();
    ::close(Fd(handle_));
    handle_ = -1;
    path_.clear();
    return {};
}

void TempFile::Discard() {
    if (handle_ < 0) return;
    ::unlink(path_.c_str());
    ::close(Fd(handle_));
    handle_ = -1;
    path_.clear();
}

bool HoldsBytes(const std::filesystem::path& file, std::span<const std::string_view> runs) {
    std::size_t total = 0;
    for (std::string_view run : runs)
        total += run.size();
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool same =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::size_t>(info.st_size) == total;
    // Compared a block at a time: a file that differs mostly does so early, and is not read on.
    char block[65536];
    std::size_t run = 0, offset = 0;
    while (same && run < runs.size()) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            same = false;
            break;
        }
        for (std::size_t at = 0; same && at < static_cast<std::size_t>(n);) {
            while (run < runs.size() && offset == runs[run].size()) {
                ++run;
                offset = 0;
            }
            if (run == runs.size()) {
                same = false;
                break;
            }
            const std::size_t length = std::min(runs[run].size() - offset, static_cast<std::size_t>(n) - at);
            same = std::memcmp(block + at, runs[run].data() + offset, length) == 0;
            at += length;
            offset += length;
        }
        while (run < runs.size() && offset == runs[run].size()) {
            ++run;
            offset = 0;
        }
    }
    ::close(fd);
    return same;
}

std::error_code FlushInPlace(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LastError();
    std::error_code error;
    if (::futimens(fd, nullptr) != 0 || ::fdatasync(fd) != 0) error = LastError();
    ::close(fd);
    return error;
}

std::error_code FlushFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return LastError();
    std::error_code error;
    // A file system that cannot flush a folder (EINVAL) keeps its names by other means.
    if (::fsync(fd) != 0 && errno != EINVAL) error = LastError();
    ::close(fd);
    return error;
}

bool RemoveIfUnheld(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info {};
    bool removed = false;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        StillNamed(fd, file))
        removed = ::unlink(file.c_str()) == 0;
    ::close(fd);
    return removed;
}

bool MayWrite(const std::filesystem::path& file) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) != 0) return true;
    return ::access(file.c_str(), W_OK) == 0 && (existing.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

FolderHold::~FolderHold() {
    if (handle_ >= 0) ::close(Fd(handle_));
}

bool FolderHold::TryTake(const std::filesystem::path& folder, std::error_code& error) {
    error.clear();
    if (handle_ < 0) {
        const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) {
            error = LastError();
            return false;
        }
        handle_ = fd;
    }
    if (::flock(Fd(handle_), LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK && errno != EINTR) error = LastError();
    return false;
}

std::error_code ReadRegularFile(const std::filesystem::path& path, std::string& bytes) {
    // Not blocking, so that a pipe is refused instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return LastError();
    struct stat info {};
    std::error_code refused;
    if (::fstat(fd, &info) != 0)
        refused = LastError();
    else if (S_ISDIR(info.st_mode))
        refused = std::make_error_code(std::errc::is_a_directory);
    else if (!S_ISREG(info.st_mode))
        refused = NotRegularFile();
    if (refused) {
        ::close(fd);
        return refused;
    }
    // One byte more than the size, so the end is seen without growing when the size holds.
    bytes.assign(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t n = ::read(fd, bytes.data() + used, bytes.size() - used);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const std::error_code error = LastError();
            ::close(fd);
            return error;
        }
        used += static_cast<std::size_t>(n);
    }
    ::close(fd);
    bytes.resize(used);
    return {};
}

} // namespace zantor::native
