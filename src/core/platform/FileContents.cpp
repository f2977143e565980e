#include "platform/FileContents.h"

#include "platform/AppError.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zantor {

namespace {

// The mapped files in use, which a SIGBUS may concern. Read by the signal handler, so held in atomics
// in place: a slot is free while begin is 0.
struct Guard {
    std::atomic<std::uintptr_t> begin{0}, end{0};
    std::atomic<bool> cut{false};
    std::atomic<bool> taken{false};
};
constexpr int kGuards = 64;
Guard guards[kGuards];
struct sigaction previousBus {};
bool busGuarded = false;
std::uintptr_t pageSize = 4096;

// A page of a mapped file past its end, after another program cut the file short: the page becomes one
// of zeros and the read goes on. A SIGBUS of any other cause is left to the handling there was before.
void OnBus(int signal, siginfo_t* info, void*) {
    const int savedErrno = errno;
    const auto at = reinterpret_cast<std::uintptr_t>(info->si_addr);
    if (info->si_code > 0) {
        for (Guard& guard : guards) {
            const std::uintptr_t begin = guard.begin.load(std::memory_order_acquire);
            if (begin == 0 || at < begin || at >= guard.end.load(std::memory_order_acquire)) continue;
            void* page = reinterpret_cast<void*>(at & ~(pageSize - 1));
            if (::mmap(page, pageSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0) !=
                MAP_FAILED) {
                guard.cut.store(true, std::memory_order_release);
                errno = savedErrno;
                return;
            }
        }
    }
    ::sigaction(SIGBUS, &previousBus, nullptr);
    // A fault recurs on return and meets that handling; a signal sent by a program is sent again.
    if (info->si_code <= 0) ::raise(signal);
    errno = savedErrno;
}

// A slot for the mapping, or -1 when none is free or the handler cannot be put in place.
int GuardMapping(const char* bytes, std::size_t size) {
    static std::once_flag installed;
    std::call_once(installed, [] {
        pageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
        struct sigaction action {};
        action.sa_sigaction = OnBus;
        action.sa_flags = SA_SIGINFO | SA_NODEFER;
        sigemptyset(&action.sa_mask);
        busGuarded = ::sigaction(SIGBUS, &action, &previousBus) == 0;
    });
    if (!busGuarded) return -1;
    for (int i = 0; i < kGuards; ++i) {
        bool free = false;
        if (!guards[i].taken.compare_exchange_strong(free, true)) continue;
        const auto begin = reinterpret_cast<std::uintptr_t>(bytes);
        guards[i].cut.store(false);
        guards[i].end.store((begin + size + pageSize - 1) & ~(pageSize - 1));
        guards[i].begin.store(begin, std::memory_order_release);
        return i;
    }
    return -1;
}

void ReleaseGuard(int i) {
    guards[i].begin.store(0, std::memory_order_release);
    guards[i].end.store(0);
    guards[i].taken.store(false, std::memory_order_release);
}

// The file's size bytes mapped and guarded, or an empty pointer. With zeroAfter, a page of zeros of its
// own follows the file's pages, whatever the file becomes meanwhile: a program appending to the file may
// fill the rest of its last page, and a reader that stops at a zero then stops there.
std::unique_ptr<const char, FileContentsRelease> MapGuarded(int fd, std::size_t size, bool zeroAfter) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t length = zeroAfter ? (size + page - 1) / page * page + page : size;
    void* mapped = nullptr;
    if (zeroAfter) {
        void* region = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (region == MAP_FAILED) return {nullptr, {}};
        mapped = ::mmap(region, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE | MAP_FIXED, fd, 0);
        if (mapped == MAP_FAILED) ::munmap(region, length);
    } else {
        mapped = ::mmap(nullptr, length, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
    }
    if (mapped == MAP_FAILED) return {nullptr, {}};
    const int guard = GuardMapping(static_cast<const char*>(mapped), length);
    if (guard < 0) {
        ::munmap(mapped, length);
        return {nullptr, {}};
    }
    return {static_cast<const char*>(mapped), {length, guard}};
}

} // namespace

void FileContentsRelease::operator()(const char* bytes) const {
    if (mappedSize > 0) {
        if (guard >= 0) ReleaseGuard(guard);
        ::munmap(const_cast<char*>(bytes), mappedSize);
    } else {
        delete[] bytes;
    }
}

bool FileContents::CutShort() const {
    return guard_ >= 0 && guards[guard_].cut.load(std::memory_order_acquire);
}

std::optional<FileContents> FileContents::MapWithZeroAfter(const std::filesystem::path& path,
                                                           std::size_t minimum) {
    // Not blocking, so that a pipe named so is passed over instead of waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat info {};
    std::optional<FileContents> contents;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0 &&
        static_cast<std::size_t>(info.st_size) >= minimum) {
        const auto size = static_cast<std::size_t>(info.st_size);
        if (auto mapped = MapGuarded(fd, size, true)) {
            contents.emplace();
            contents->guard_ = mapped.get_deleter().guard;
            contents->data_ = std::move(mapped);
            contents->size_ = size;
        }
    }
    ::close(fd);
    return contents;
}

FileContents FileContents::Read(const std::filesystem::path& path) {
    auto fail = [&path](int err) {
        throw AppError(FormatMessage("Cannot open file \"%s\". %s", {path.string(), std::strerror(err)}));
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    struct stat info {};
    std::size_t size = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0
                           ? static_cast<std::size_t>(info.st_size)
                           : 0;
    FileContents contents;
    if (size > 0) {
        // The file last mapped, as it was then.
        static std::mutex keptMutex;
        static struct stat keptInfo {};
        static FileContents kept;
        const auto same = [&info] {
            return kept.size_ > 0 && keptInfo.st_dev == info.st_dev && keptInfo.st_ino == info.st_ino &&
                   keptInfo.st_size == info.st_size && keptInfo.st_mtim.tv_sec == info.st_mtim.tv_sec &&
                   keptInfo.st_mtim.tv_nsec == info.st_mtim.tv_nsec &&
                   keptInfo.st_ctim.tv_sec == info.st_ctim.tv_sec &&
                   keptInfo.st_ctim.tv_nsec == info.st_ctim.tv_nsec;
        };
        std::lock_guard lock(keptMutex);
        if (same() && !kept.CutShort()) {
            ::close(fd);
            return kept;
        }
        // The pages come from the page cache as they are; populating them now saves a fault each.
        if (auto mapped = MapGuarded(fd, size, false)) {
            ::close(fd);
            contents.guard_ = mapped.get_deleter().guard;
            contents.data_ = std::move(mapped);
            contents.size_ = size;
            kept = contents;
            keptInfo = info;
            return contents;
        }
    }
    // One byte more than the size, so the end is seen without growing when the size holds.
    std::size_t capacity = size + 1;
    std::unique_ptr<char[]> bytes = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        if (contents.size_ == capacity) {
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), bytes.get(), contents.size_);
            bytes = std::move(larger);
            capacity *= 2;
        }
        ssize_t n = ::read(fd, bytes.get() + contents.size_, capacity - contents.size_);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            fail(err);
        }
        contents.size_ += static_cast<std::size_t>(n);
    }
    ::close(fd);
    contents.data_ = std::shared_ptr<const char>(bytes.release(), FileContentsRelease{});
    return contents;
}

} // namespace zantor
