#include "platform/NativeFiles.h"

#include "platform/win32/Wide.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace zantor::native {

namespace {

using win32::LastError;
using win32::SystemPath;

HANDLE Handle(std::intptr_t handle) {
    return reinterpret_cast<HANDLE>(handle);
}

constexpr std::intptr_t kNone = -1;

// Every sharing a reader or a mover may need; RemoveIfUnheld asks for none and so fails while a file is
// held.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

std::error_code WriteAll(HANDLE file, std::span<const std::string_view> runs) {
    for (std::string_view run : runs) {
        while (!run.empty()) {
            const DWORD chunk = DWORD(std::min<std::size_t>(run.size(), 1u << 30));
            DWORD written = 0;
            if (!::WriteFile(file, run.data(), chunk, &written, nullptr)) return LastError();
            run.remove_prefix(written);
        }
    }
    return {};
}

// The file's attributes; INVALID_FILE_ATTRIBUTES when it is not there.
DWORD Attributes(const std::filesystem::path& path) {
    return ::GetFileAttributesW(SystemPath(path).c_str());
}

} // namespace

TempFile::~TempFile() {
    Discard();
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(std::exchange(other.handle_, kNone)) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
    if (this != &other) {
        Discard();
        path_ = std::move(other.path_);
        handle_ = std::exchange(other.handle_, kNone);
    }
    return *this;
}

std::error_code TempFile::Create(const std::filesystem::path& path) {
    // Held open from its creation: a cleaner, which opens without sharing, cannot take it while we
    // write; moving it into place needs the sharing of deletion.
    HANDLE file = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, kShareAll,
                                nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return LastError();
    path_ = path;
    handle_ = reinterpret_cast<std::intptr_t>(file);
    return {};
}

std::error_code TempFile::Write(std::span<const std::string_view> runs) {
    return WriteAll(Handle(handle_), runs);
}

std::error_code TempFile::TakePermissionsOf(const std::filesystem::path& file) {
    // Windows keeps rights in the folder's inherited access list; the attributes a user set by hand
    // (hidden, not indexed) are what a file of ours carries over.
    const DWORD existing = Attributes(file);
    if (existing == INVALID_FILE_ATTRIBUTES) return LastError();
    FILE_BASIC_INFO info{};
    info.FileAttributes =
        (existing & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED)) |
        FILE_ATTRIBUTE_ARCHIVE;
    if (!::SetFileInformationByHandle(Handle(handle_), FileBasicInfo, &info, sizeof info)) return LastError();
    return {};
}

std::error_code TempFile::Flush() {
    if (!::FlushFileBuffers(Handle(handle_))) return LastError();
    return {};
}

std::error_code TempFile::ReplaceTarget(const std::filesystem::path& target) {
    // Write-through: the call returns once the new name is on the disk.
    if (!::MoveFileExW(SystemPath(path_).c_str(), SystemPath(target).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return LastError();
    ::CloseHandle(Handle(handle_));
    handle_ = kNone;
    path_.clear();
    return {};
}

void TempFile::Discard() {
    if (handle_ == kNone) return;
    FILE_DISPOSITION_INFO dispose{TRUE};
    ::SetFileInformationByHandle(Handle(handle_), FileDispositionInfo, &dispose, sizeof dispose);
    ::CloseHandle(Handle(handle_));
    handle_ = kNone;
    path_.clear();
}

bool HoldsBytes(const std::filesystem::path& file, std::span<const std::string_view> runs) {
    std::size_t total = 0;
    for (std::string_view run : runs)
        total += run.size();
    HANDLE h = ::CreateFileW(SystemPath(file).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    LARGE_INTEGER size{};
    bool same = ::GetFileType(h) == FILE_TYPE_DISK && ::GetFileSizeEx(h, &size) &&
                static_cast<std::size_t>(size.QuadPart) == total;
    // Compared a block at a time: a file that differs mostly does so early, and is not read on.
    static thread_local char block[65536];
    std::size_t run = 0, offset = 0;
    while (same) {
        while (run < runs.size() && offset == runs[run].size()) {
            ++run;
            offset = 0;
        }
        if (run == runs.size()) break;
        DWORD n = 0;
        if (!::ReadFile(h, block, sizeof block, &n, nullptr) || n == 0) {
            same = false;
            break;
        }
        for (std::size_t at = 0; same && at < n;) {
            while (run < runs.size() && offset == runs[run].size()) {
                ++run;
                offset = 0;
            }
            if (run == runs.size()) {
                same = false;
                break;
            }
            const std::size_t length = std::min(runs[run].size() - offset, std::size_t(n) - at);
            same = std::memcmp(block + at, runs[run].data() + offset, length) == 0;
            at += length;
            offset += length;
        }
    }
    ::CloseHandle(h);
    return same;
}

std::error_code FlushInPlace(const std::filesystem::path& file) {
    HANDLE h = ::CreateFileW(SystemPath(file).c_str(), GENERIC_WRITE, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    FILETIME now{};
    ::GetSystemTimeAsFileTime(&now);
    std::error_code error;
    if (!::SetFileTime(h, nullptr, nullptr, &now) || !::FlushFileBuffers(h)) error = LastError();
    ::CloseHandle(h);
    return error;
}

std::error_code FlushFolder(const std::filesystem::path& folder) {
    // NTFS journals its names, and every replacement was written through: the folder only has to be
    // there.
    const DWORD attributes = Attributes(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return LastError();
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) return std::make_error_code(std::errc::not_a_directory);
    return {};
}

bool RemoveIfUnheld(const std::filesystem::path& file) {
    // No sharing: fails while any process, a writer of ours among them, has the file open.
    HANDLE h = ::CreateFileW(SystemPath(file).c_str(), DELETE | FILE_READ_ATTRIBUTES, 0, nullptr,
                             OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    FILE_ATTRIBUTE_TAG_INFO tag{};
    bool removed = false;
    if (::GetFileInformationByHandleEx(h, FileAttributeTagInfo, &tag, sizeof tag) &&
        !(tag.FileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
        FILE_DISPOSITION_INFO dispose{TRUE};
        removed = ::SetFileInformationByHandle(h, FileDispositionInfo, &dispose, sizeof dispose);
    }
    ::CloseHandle(h);
    return removed;
}

bool MayWrite(const std::filesystem::path& file) {
    const DWORD attributes = Attributes(file);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return !(attributes & FILE_ATTRIBUTE_READONLY);
}

FolderHold::~FolderHold() {
    if (handle_ == kNone) return;
    ::ReleaseMutex(Handle(handle_));
    ::CloseHandle(Handle(handle_));
}

bool FolderHold::TryTake(const std::filesystem::path& folder, std::error_code& error) {
    error.clear();
    if (handle_ == kNone) {
        const DWORD attributes = Attributes(folder);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            error = LastError();
            return false;
        }
        if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            error = std::make_error_code(std::errc::not_a_directory);
            return false;
        }
        // A folder cannot be locked as a file can: the hold is a mutex of the session named after the
        // folder (case folded, as Windows compares names), which the system frees when its holder ends.
        std::wstring key = SystemPath(folder);
        ::CharLowerBuffW(key.data(), DWORD(key.size()));
        std::uint64_t hash = 14695981039346656037ull;
        for (wchar_t c : key)
            hash = (hash ^ std::uint64_t(c)) * 1099511628211ull;
        wchar_t name[64];
        swprintf(name, 64, L"Local\\zantor-project-%016llx", static_cast<unsigned long long>(hash));
        HANDLE mutex = ::CreateMutexW(nullptr, FALSE, name);
        if (!mutex) {
            error = LastError();
            return false;
        }
        handle_ = reinterpret_cast<std::intptr_t>(mutex);
    }
    const DWORD waited = ::WaitForSingleObject(Handle(handle_), 0);
    // An abandoned hold belonged to a writer that was stopped: it is ours now.
    return waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

std::error_code ReadRegularFile(const std::filesystem::path& path, std::string& bytes) {
    const DWORD attributes = Attributes(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::make_error_code(std::errc::is_a_directory);
    HANDLE h = ::CreateFileW(SystemPath(path).c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) return LastError();
    // A pipe, a console or a serial port is refused before anything waits on it.
    if (::GetFileType(h) != FILE_TYPE_DISK) {
        ::CloseHandle(h);
        return NotRegularFile();
    }
    LARGE_INTEGER size{};
    ::GetFileSizeEx(h, &size);
    // One byte more than the size, so the end is seen without growing when the size holds.
    bytes.assign(static_cast<std::size_t>(std::max<LONGLONG>(size.QuadPart, 0)) + 1, '\0');
    std::size_t used = 0;
    for (;;) {
        if (used == bytes.size()) bytes.resize(bytes.size() * 2);
        DWORD n = 0;
        const DWORD want = DWORD(std::min<std::size_t>(bytes.size() - used, 1u << 30));
        if (!::ReadFile(h, bytes.data() + used, want, &n, nullptr)) {
            const std::error_code error = LastError();
            ::CloseHandle(h);
            return error;
        }
        if (n == 0) break;
        used += n;
    }
    ::CloseHandle(h);
    bytes.resize(used);
    return {};
}

} // namespace zantor::native
