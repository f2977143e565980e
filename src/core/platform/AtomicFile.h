#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace zantor {

// Writes the bytes to a temporary file beside the target, flushes it, renames it over the target and
// flushes the folder, so a failed write leaves the old file as it was and a finished one survives a
// power cut. The new file keeps the permission
// bits of the one it replaces; a target without write permission is refused; a symbolic link is
// followed and the file it points to is replaced, the link staying as it was.
// Throws AppError "Cannot create file "<path>". <reason>" on failure.
void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes);

// The same for a file given as runs written one after the other, handed to the kernel as they are,
// without joining them first.
void WriteRunsAtomic(const std::filesystem::path& target, std::span<const std::string_view> runs);

struct FileBytes {
    std::filesystem::path target;
    std::string_view bytes;
};

// Writes a set of files as one: each is written whole beside its target and flushed, the files side by
// side on threads of their own (so the set costs about one wait for the disk), and only then are they
// renamed over their targets; then each folder is flushed once. A failure while writing or flushing a
// file leaves every target as it was and throws the AppError of the first failing file in the set.
void WriteFilesAtomic(std::span<const FileBytes> files);

struct FileRuns {
    std::filesystem::path target;
    std::span<const std::string_view> runs;
};

// The same for files given as runs, as WriteRunsAtomic takes them.
void WriteFilesAtomic(std::span<const FileRuns> files);

// Reads a whole file; throws AppError when it cannot be opened or read.
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace zantor
