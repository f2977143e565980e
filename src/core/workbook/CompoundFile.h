#pragma once

// The streams of an OLE compound file, the container of an .xls workbook.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zantor::workbook {

// The little-endian integer at a byte offset; the caller has checked that it lies within bytes.
inline std::uint16_t U16At(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      static_cast<unsigned char>(bytes[at + 1]) << 8);
}

inline std::uint32_t U32At(std::string_view bytes, std::size_t at) {
    return U16At(bytes, at) | static_cast<std::uint32_t>(U16At(bytes, at + 2)) << 16;
}

class CompoundFile {
public:
    // Reads the file's directory; fails with the workbook error when it cannot be read or is no
    // sound compound file.
    explicit CompoundFile(const std::filesystem::path& file);

    // The bytes of the stream of this name (ASCII letters in any case) directly in the root storage,
    // or nullopt when there is none. Fails when the stream is damaged or beyond kMaxPartBytes.
    std::optional<std::string> ReadStream(std::string_view name) const;

private:
    struct Entry {
        std::u16string name;
        std::uint8_t type = 0;
        std::uint32_t left = 0, right = 0, child = 0;
        std::uint32_t start = 0;
        std::uint64_t size = 0;
    };

    [[noreturn]] void Damaged(const std::string& what) const;
    std::string_view Sector(std::uint32_t sector) const;
    // The sector numbers of a chain of the FAT, checked to stay inside the file and never loop.
    std::vector<std::uint32_t> Chain(std::uint32_t start, const std::vector<std::uint32_t>& table,
                                     std::size_t limit) const;
    std::string ReadChain(std::uint32_t start, std::uint64_t size) const;

    std::filesystem::path file_;
    std::string bytes_;
    std::size_t sectorSize_ = 512;
    std::uint32_t sectorCount_ = 0;
    std::uint32_t miniCutoff_ = 4096;
    std::vector<std::uint32_t> fat_;
    std::vector<std::uint32_t> miniFat_;
    std::vector<Entry> entries_;
};

} // namespace zantor::workbook
