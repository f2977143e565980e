#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace zantor {

class Prompter;

// What a file held when it was looked at: whether it was there, and a digest of its bytes. A window
// keeps the stamp of what it read, so that its "OK" can tell whether another program wrote the file
// since. Dates are not used: a copy or an unpack keeps the old date on new bytes.
struct FileStamp {
    enum class State { Missing, Read, Unreadable };
    State state = State::Missing;
    std::uintmax_t size = 0;
    std::uint64_t digest = 0;
    bool operator==(const FileStamp&) const = default;
};

// Never throws: a file that cannot be read has a stamp of its own, equal only to another such one.
FileStamp StampFile(const std::filesystem::path& file);

// The stamp a window took as it read its file, and the question its "OK" asks when the file is no
// longer what it read.
class ChangeGuard {
public:
    // As a load begins: the file as it is now is what the window shows.
    void Read(const std::filesystem::path& file);
    // After a save: what was written is what the window shows.
    void Written();
    // Each of these is about the file about to be written: for another file than the one read (a save
    // into a new project) there is nothing to compare, and they pass.
    // True when the file is still what the window read; also when it never read one.
    bool Unchanged(const std::filesystem::path& file) const;
    // "OK", before anything is written: when another program changed the file since it was read, says
    // so and asks; false for "No". A "Yes" makes the file as it stands now the one the save may replace.
    bool MayOverwrite(Prompter& prompter, const std::filesystem::path& file);
    // Under the project's lock, just before the write: throws AppError when the file changed again
    // after MayOverwrite, so that what the user did not see is never overwritten.
    void CheckBeforeWrite(const std::filesystem::path& file) const;

    // The question MayOverwrite asks for a file.
    static std::string Question(const std::filesystem::path& file);

private:
    std::filesystem::path file_;
    std::optional<FileStamp> read_;   // what the window read
    std::optional<FileStamp> agreed_; // what "OK" found and may replace
};

} // namespace zantor
