#pragma once

#include <filesystem>
#include <span>
#include <string_view>

namespace zantor {

// Writes the runs one after the other as a new file beside the target, flushes it and renames it
// over the target, so a failed write or a crash leaves the old file or the new one, never a mix.
// The runs are handed to the kernel as they are, without joining them first.
// Throws AppError "Cannot create file "<path>". <reason>" on failure.
void WriteRunsAtomic(const std::filesystem::path& target, std::span<const std::string_view> runs);

} // namespace zantor
