#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string_view>

namespace zantor {

// A whole file read into storage that is not cleared first, for files of megabytes that are only
// looked at and handed on.
class FileContents {
public:
    // Throws AppError "Cannot open file "<path>". <reason>" when the file cannot be opened or read.
    static FileContents Read(const std::filesystem::path& path);

    std::string_view View() const { return {data_.get(), size_}; }

private:
    std::unique_ptr<char[]> data_;
    std::size_t size_ = 0;
};

} // namespace zantor
