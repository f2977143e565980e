/*
 * Finds where the program runs and what it may do there: the folder of its own executable, whether
 * a folder accepts new files, and an environment variable's text as UTF-8. The local
 * application-data folder is the LOCALAPPDATA variable read that way.
 */
#include "platform/ProgramFolders.h"

#include "platform/win32/Wide.h"

#include <windows.h>

#include <string>

namespace zantor {

std::filesystem::path ExecutableFolderOfThisProcess() {
    std::wstring buffer(MAX_PATH, L'\0');
    // When the name is cut short, GetModuleFileNameW fills the whole buffer. So n equal to the
    // size means retry with double the room: 260, then 520, and so on. A result of 0 is a failure
    // and gives an empty path.
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, buffer.data(), DWORD(buffer.size()));
        if (n == 0) return {};
        if (n < buffer.size()) {
            buffer.resize(n);
            break;
        }
        buffer.resize(buffer.size() * 2);
    }
    return std::filesystem::path(buffer).parent_path();
}

bool CanWriteInFolder(const std::filesystem::path& folder) {
    // Rights on Windows are access lists, virtualised folders and read-only media: only a try tells.
    for (unsigned attempt = 0; attempt < 8; ++attempt) {
        // The process id and the attempt number keep probe names apart. Delete-on-close removes
        // the probe at CloseHandle, so a success leaves no file behind.
        const std::filesystem::path probe =
            folder /
            (".zantor-write-test-" + std::to_string(::GetCurrentProcessId()) + "-" + std::to_string(attempt));
        HANDLE h = ::CreateFileW(win32::SystemPath(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            ::CloseHandle(h);
            return true;
        }
        // Only a name that is already taken moves on to the next of eight names. Any other refusal
        // answers no.
        if (::GetLastError() != ERROR_FILE_EXISTS) return false;
    }
    return false;
}

std::string EnvironmentText(const char* name) {
    const std::wstring wideName = win32::Widen(name);
    // With no buffer, the call gives the room needed, terminator included, and 0 means the
    // variable is absent. The second call gives the length without the terminator, so a value that
    // grew in between (n not below size) comes out empty.
    const DWORD size = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (size == 0) return {};
    std::wstring value(size, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), size);
    value.resize(n < size ? n : 0);
    return win32::Narrow(value);
}

std::string LocalAppDataFolder() {
    return EnvironmentText("LOCALAPPDATA");
}

} // namespace zantor
