/*
 * Guards a window's save against changes another program made to its file, comparing stamps of
 * size plus an FNV-1a digest of the bytes rather than dates. ChangeGuard keeps the stamp taken on
 * Read. MayOverwrite compares it with the file now and asks the user when they differ.
 * CheckBeforeWrite then refuses a write if the file moved again after that answer, and Written
 * refreshes the read stamp after a save.
 */
#include "workspace/FileStamp.h"

#include "platform/AppError.h"
#include "platform/FileRead.h"
#include "platform/Ports.h"

#include <system_error>

namespace zantor {

namespace {

// FNV-1a: enough to tell two versions of one file apart, without a library.
std::uint64_t Digest(const std::string& bytes) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

} // namespace

FileStamp StampFile(const std::filesystem::path& file) {
    std::error_code error;
    // A missing file gives the default Missing stamp; a failed existence check falls through to
    // the read.
    if (!std::filesystem::exists(file, error) && !error) return {};
    try {
        const std::string bytes = ReadFileBytes(file);
        return {FileStamp::State::Read, bytes.size(), Digest(bytes)};
    } catch (const AppError&) {
        return {FileStamp::State::Unreadable, 0, 0};
    }
}

void ChangeGuard::Read(const std::filesystem::path& file) {
    file_ = file;
    read_ = StampFile(file);
    agreed_.reset();
}

void ChangeGuard::Written() {
    // Refreshes only when a file was read, so a guard that never read keeps passing.
    if (read_) read_ = StampFile(file_);
    agreed_.reset();
}

bool ChangeGuard::Unchanged(const std::filesystem::path& file) const {
    return !read_ || file != file_ || StampFile(file_) == *read_;
}

bool ChangeGuard::MayOverwrite(Prompter& prompter, const std::filesystem::path& file) {
    // Cleared first, so a "No" or another file leaves nothing for CheckBeforeWrite to compare.
    agreed_.reset();
    if (!read_ || file != file_) return true;
    const FileStamp now = StampFile(file_);
    if (now != *read_ && !prompter.Confirm(Question(file_))) return false;
    // Keeps the stamp as found now, not as read, since that is what the user agreed to replace.
    agreed_ = now;
    return true;
}

void ChangeGuard::CheckBeforeWrite(const std::filesystem::path& file) const {
    if (agreed_ && file == file_ && StampFile(file_) != *agreed_)
        throw AppError("\"" + file_.string() +
                       "\" was changed by another program again while \"OK\" was running, so nothing was "
                       "written. Press \"OK\" again to decide on the file as it is now.");
}

std::string ChangeGuard::Question(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    return "\"" + file.string() +
           "\" was changed by another program since this window read it. \"OK\" writes the window's "
           "content over that change, which is then lost. Overwrite \"" +
           name + "\"?";
}

} // namespace zantor
