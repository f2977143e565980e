#include "platform/FileContents.h"

#include "platform/AppError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zantor {

void FileContentsRelease::operator()(const char* bytes) const {
    if (mappedSize > 0)
        ::munmap(const_cast<char*>(bytes), mappedSize);
    else
        delete[] bytes;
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
        // The pages come from the page cache as they are; populating them now saves a fault each.
        void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, fd, 0);
        if (mapped != MAP_FAILED) {
            ::close(fd);
            contents.data_ =
                std::unique_ptr<const char, FileContentsRelease>(static_cast<const char*>(mapped), {size});
            contents.size_ = size;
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
    contents.data_ = std::unique_ptr<const char, FileContentsRelease>(bytes.release(), {0});
    return contents;
}

} // namespace zantor
