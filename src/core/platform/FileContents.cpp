#include "platform/FileContents.h"

#include "platform/AppError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zantor {

FileContents FileContents::Read(const std::filesystem::path& path) {
    auto fail = [&path](int err) {
        throw AppError(FormatMessage("Cannot open file \"%s\". %s", {path.string(), std::strerror(err)}));
    };
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail(errno);
    struct stat info {};
    std::size_t capacity =
        ::fstat(fd, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0;
    // One byte more than the size, so the end is seen without growing when the size holds.
    capacity += 1;
    FileContents contents;
    contents.data_ = std::make_unique_for_overwrite<char[]>(capacity);
    for (;;) {
        if (contents.size_ == capacity) {
            // The file grew while it was read.
            auto larger = std::make_unique_for_overwrite<char[]>(capacity * 2);
            std::memcpy(larger.get(), contents.data_.get(), contents.size_);
            contents.data_ = std::move(larger);
            capacity *= 2;
        }
        ssize_t n = ::read(fd, contents.data_.get() + contents.size_, capacity - contents.size_);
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
    return contents;
}

} // namespace zantor
