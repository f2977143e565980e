#pragma once

#include <filesystem>
#include <string>

namespace zantor {

// Reads a whole file; throws AppError "Cannot open file "<path>". <reason>" when it cannot be opened
// or read.
std::string ReadFileBytes(const std::filesystem::path& path);

} // namespace zantor
