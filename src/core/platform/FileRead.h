#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace zantor {

// Reads a whole file. Anything that is not a regular file (a folder, a pipe, a device) is refused
// without waiting on it. Throws AppError "Cannot open file "<path>". <reason>" when the file cannot be
// opened or read.
std::string ReadFileBytes(const std::filesystem::path& path);

// The most the program reads of each kind of input; a file beyond it is refused before it is read.
inline constexpr std::uintmax_t kMaxTemplateBytes = std::uintmax_t{64} << 20;     // firmware, S-records
inline constexpr std::uintmax_t kMaxTableFileBytes = std::uintmax_t{256} << 20;   // CSV, workbooks, EDS
inline constexpr std::uintmax_t kMaxProjectFileBytes = std::uintmax_t{256} << 20; // XML, help text

// ReadFileBytes within a cap: a file larger than cap bytes is refused with AppError
// "The <kind> "<path>" holds N bytes, over the cap of M MiB for such files." before anything is read.
std::string ReadFileBytes(const std::filesystem::path& path, std::uintmax_t cap, std::string_view kind);

// The same refusal for a file of size bytes, for readers that read the file themselves.
void CheckFileSize(const std::filesystem::path& path, std::uintmax_t size, std::uintmax_t cap,
                   std::string_view kind);

} // namespace zantor
