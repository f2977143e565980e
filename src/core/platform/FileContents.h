#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace zantor {

// Gives back the bytes of a FileContents: unmaps them, or frees the array they were read into.
struct FileContentsRelease {
    // 0: the bytes were read into an array.
    std::size_t mappedSize = 0;
    void operator()(const char* bytes) const;
};

// A whole file of megabytes that is only looked at and handed on: mapped into memory, or, where the
// system cannot map it, read into storage that is not cleared first. A mapped file that another
// program cuts short while it is in use raises SIGBUS on the pages past its new end.
class FileContents {
public:
    // Throws AppError "Cannot open file "<path>". <reason>" when the file cannot be opened or read.
    static FileContents Read(const std::filesystem::path& path);

    std::string_view View() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<const char, FileContentsRelease> data_;
    std::size_t size_ = 0;
};

} // namespace zantor
