#pragma once

// The few file operations the save set, the project lock and the file reader need from the system;
// each platform folder implements them. Failures come back as the system's error code, whose message()
// is the system's reason.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

namespace zantor::native {

// A new file beside a target, held by this process from its creation until it is put in place or
// removed, so that RemoveIfUnheld never takes it away. Removed by the destructor unless placed.
class TempFile {
public:
    TempFile() = default;
    ~TempFile();
    TempFile(TempFile&& other) noexcept;
    TempFile& operator=(TempFile&& other) noexcept;
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;

    // Creates the file at path, which must not exist yet (errc::file_exists then).
    std::error_code Create(const std::filesystem::path& path);
    // Appends the runs, one after the other.
    std::error_code Write(std::span<const std::string_view> runs);
    // Gives the file the permission bits (and, where the system lets us, the owner) of another.
    std::error_code TakePermissionsOf(const std::filesystem::path& file);
    // Waits until the file's bytes are on the disk.
    std::error_code Flush();
    // Puts the file in place of target, in one step: whatever is at that name (a file, a link itself,
    // never what a link points to) is replaced. After success the file is no longer held.
    std::error_code ReplaceTarget(const std::filesystem::path& target);
    // Removes the file; nothing once placed.
    void Discard();

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
    std::intptr_t handle_ = -1;
};

// Whether the existing regular file holds exactly the runs, one after the other, read as any file is
// read; one that cannot be read counts as not holding them.
bool HoldsBytes(const std::filesystem::path& file, std::span<const std::string_view> runs);

// Dates the existing file now, as a write would, and waits until its bytes are on the disk.
std::error_code FlushInPlace(const std::filesystem::path& file);

// Waits until the names in the folder are on the disk, so that a replacement survives a power cut.
// A system or file system that keeps names by other means succeeds at once.
std::error_code FlushFolder(const std::filesystem::path& folder);

// Removes the file unless a TempFile of some process holds it: a temporary left by a writer that was
// stopped. True when it was removed.
bool RemoveIfUnheld(const std::filesystem::path& file);

// Whether this process may write the existing file: its permissions allow it, also for a user who could
// override them (a superuser) but was told not to.
bool MayWrite(const std::filesystem::path& file);

// An exclusive hold on a folder that other processes see: false at once when another holds it.
class FolderHold {
public:
    FolderHold() = default;
    ~FolderHold();
    FolderHold(const FolderHold&) = delete;
    FolderHold& operator=(const FolderHold&) = delete;

    // Takes the hold without waiting; false when another process has it, the error when the folder
    // cannot be held at all.
    bool TryTake(const std::filesystem::path& folder, std::error_code& error);

private:
    std::intptr_t handle_ = -1;
};

// The reason a file that is not a regular file (a pipe, a device, a socket) is refused.
std::error_code NotRegularFile();

// Reads a whole regular file; anything else is refused without waiting on it: a folder with
// errc::is_a_directory, any other kind with NotRegularFile().
std::error_code ReadRegularFile(const std::filesystem::path& path, std::string& bytes);

} // namespace zantor::native
