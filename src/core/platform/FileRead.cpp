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

void CheckFileSize(const std::filesystem::path& path, std::uintmax_t size, std::uintmax_t cap,
                   std::string_view kind) {
    if (size <= cap) return;
    throw AppError(FormatText("The %s \"%s\" holds %s bytes, over the cap of %s MiB for such files.",
                              {kind, path.string(), std::to_string(size), std::to_string(cap >> 20)}));
}

std::string ReadFileBytes(const std::filesystem::path& path, std::uintmax_t cap, std::string_view kind) {
    std::error_code ec;
    // A sparse or huge file is refused by its size, before any memory is taken for it; one that cannot
    // be sized is left to the read, which says why.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (!ec) CheckFileSize(path, size, cap, kind);
    std::string bytes = ReadFileBytes(path);
    // It may have grown while it was read.
    CheckFileSize(path, bytes.size(), cap, kind);
    return bytes;
}

} // namespace zantor
