#include "platform/Process.h"

#include "platform/AppError.h"
#include "platform/win32/Wide.h"

#include <windows.h>

namespace zantor {

namespace {

// Enough bytes for the last lines of any writer's output.
constexpr LONGLONG kTailBytes = 4096;

void CloseQuietly(HANDLE& h) {
    if (h && h != INVALID_HANDLE_VALUE) ::CloseHandle(h);
    h = nullptr;
}

[[noreturn]] void ThrowLastError() {
    throw AppError(win32::LastError().message());
}

// A file of our own that the program writes its output into, removed when the last handle closes.
HANDLE CreateOutputFile() {
    wchar_t folder[MAX_PATH + 1];
    wchar_t name[MAX_PATH + 1];
    if (!::GetTempPathW(MAX_PATH + 1, folder) || !::GetTempFileNameW(folder, L"zan", 0, name))
        ThrowLastError();
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE h = ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE,
                             FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, &inherit, CREATE_ALWAYS,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) ThrowLastError();
    return h;
}

} // namespace

struct WatchedProgram::Native {
    HANDLE process = nullptr;
    HANDLE output = nullptr;
    ~Native() {
        CloseQuietly(process);
        CloseQuietly(output);
    }
};

WatchedProgram::WatchedProgram(const std::filesystem::path& program, const std::string& argument,
                               const std::filesystem::path& workingFolder)
    : native_(std::make_unique<Native>()) {
    Native& n = *native_;
    n.output = CreateOutputFile();

    // The argument goes on the command line as it is, after the quoted program, as the shell's "open"
    // passes parameters: the program parses its own command line.
    std::wstring commandLine = L"\"" + program.wstring() + L"\" " + win32::Widen(argument);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = nullptr;
    startup.hStdOutput = n.output;
    startup.hStdError = n.output;
    PROCESS_INFORMATION started{};
    const std::wstring folder = workingFolder.empty() ? std::wstring() : win32::SystemPath(workingFolder);
    if (!::CreateProcessW(win32::SystemPath(program).c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                          CREATE_NEW_PROCESS_GROUP, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          &startup, &started))
        ThrowLastError();
    ::CloseHandle(started.hThread);
    n.process = started.hProcess;
}

WatchedProgram::~WatchedProgram() = default;

std::optional<ProgramEnd> WatchedProgram::Poll() {
    Native& n = *native_;
    if (!n.process || ::WaitForSingleObject(n.process, 0) != WAIT_OBJECT_0) return std::nullopt;
    DWORD code = 0;
    ::GetExitCodeProcess(n.process, &code);
    CloseQuietly(n.process);

    ProgramEnd end;
    // Windows has no signals: a crash is an exit status too (0xC0000005 and the like).
    end.exitCode = static_cast<int>(code);
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(n.output, &size)) {
        const LONGLONG from = size.QuadPart > kTailBytes ? size.QuadPart - kTailBytes : 0;
        std::string tail(std::size_t(size.QuadPart - from), '\0');
        OVERLAPPED at{};
        at.Offset = DWORD(from);
        at.OffsetHigh = DWORD(from >> 32);
        DWORD got = 0;
        if (tail.empty() || !::ReadFile(n.output, tail.data(), DWORD(tail.size()), &got, &at)) got = 0;
        tail.resize(got);
        // A console program's lines end in CR LF; the report shows lines, not their ends.
        std::string lines;
        for (char c : tail)
            if (c != '\r') lines += c;
        end.lastLines = LastLines(lines, kLastLines, from > 0);
    }
    CloseQuietly(n.output);
    return end;
}

} // namespace zantor
