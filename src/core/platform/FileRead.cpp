#include "platform/FileRead.h"

#include "platform/AppError.h"
#include "platform/NativeFiles.h"

namespace zantor {

std::string ReadFileBytes(const std::filesystem::path& path) {
    std::string bytes;
    if (const std::error_code error = native::ReadRegularFile(path, bytes))
        throw AppError(FormatText("Cannot open file \"%s\". %s", {path.string(), error.message()}));
    return bytes;
}

} // namespace zantor
