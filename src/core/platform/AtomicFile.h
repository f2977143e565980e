#pragma once

#include <filesystem>
#include <string_view>

namespace zantor {

// A save set of one file the user keeps (SaveKind::Kept): written beside the target, flushed, put in
// place, its folder flushed. A failed write leaves the old file as it was.
// Throws AppError "Cannot create file "<path>". <reason>" on failure.
void WriteFileAtomic(const std::filesystem::path& target, std::string_view bytes);

} // namespace zantor
