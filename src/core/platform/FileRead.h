#pragma once

#include <filesystem>
#include <string>

namespace zantor {

// Reads a whole file. Anything that is not a regular file (a folder, a pipe, a device) is refused
// without waiting on it. Throws AppError "Cannot open file "<path>". <reason>" when the file cannot be
// opened or read.
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace zantor
