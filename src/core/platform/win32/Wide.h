#pragma once

// The door's own helpers: UTF-8 inside the program, UTF-16 at every call of the system.

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace zantor::win32 {

// UTF-16 of UTF-8 text; a byte that starts no valid sequence stands for the Windows-1252 character of
// that byte, as the flash writer's argument carries 0xB6.
std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view wide);

// The system's long-path form of a path, so that deep project folders work too.
std::wstring SystemPath(const std::filesystem::path& path);

// The calling thread's last error, as the portable conditions (file_exists, permission_denied, ...)
// where there is one, else with the system's own text.
std::error_code LastError();
std::error_code FromSystem(unsigned long code);

} // namespace zantor::win32
