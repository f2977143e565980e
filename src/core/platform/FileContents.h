#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string_view>

namespace zantor {

// Gives back the bytes of a FileContents: unmaps them, or frees the array they were read into.
struct FileContentsRelease {
    // 0: the bytes were read into an array.
    std::size_t mappedSize = 0;
    // The mapping's slot among the guarded ones, or -1.
    int guard = -1;
    void operator()(const char* bytes) const;
};

// A whole file of megabytes that is only looked at and handed on: mapped into memory, or, where the
// system cannot map it, read into storage that is not cleared first. Copies share the bytes.
//
// A mapped file that another program cuts short while it is in use would raise SIGBUS on the pages past
// its new end and end the program. Those pages read as zeros instead, and CutShort() tells that what
// was read of them is not the file's.
class FileContents {
public:
    // Throws AppError "Cannot open file "<path>". <reason>" when the file cannot be opened or read.
    // The last file mapped stays mapped for the next read while it stays as it was (the same file,
    // length and times): a mapping's pages cost a fault each at their first reading, which for a
    // template read at every update is a good part of the update. Until then a file replaced meanwhile
    // keeps its room on the disk.
    static FileContents Read(const std::filesystem::path& path);
    // The file mapped with zeros after its last byte, for a reader that stops at a zero: a program that
    // appends to the file meanwhile can put bytes before the first of them but never take them away.
    // Nothing when it cannot be so (no regular file, shorter than minimum bytes, a file system that
    // cannot map it), and the caller reads the file the other way.
    static std::optional<FileContents> MapWithZeroAfter(const std::filesystem::path& path,
                                                        std::size_t minimum);

    std::string_view View() const { return {data_.get(), size_}; }
    // Whether the file was cut short while mapped, so that some bytes read as zeros.
    bool CutShort() const;

private:
    std::shared_ptr<const char> data_;
    std::size_t size_ = 0;
    int guard_ = -1;
};

} // namespace zantor
