#pragma once

// What the fuzz targets share: a scratch folder of their own, the input written as a file for the
// readers that take a path, and ports that answer nothing.

#include "platform/Ports.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <unistd.h>

namespace zantor::fuzz {

// A folder for this fuzzing process, on the memory file system where there is one, so that the
// files a run writes and flushes cost no disk write. Removed when the process ends normally.
inline const std::filesystem::path& Scratch() {
    struct Folder {
        std::filesystem::path path;
        Folder() {
            std::error_code ec;
            const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                                   ? "/dev/shm"
                                                   : std::filesystem::temp_directory_path();
            path = base / ("zantor-fuzz-" + std::to_string(::getpid()));
            std::filesystem::create_directories(path);
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    };
    static const Folder folder;
    return folder.path;
}

// The project folder the targets' forms work in, made once.
inline const std::filesystem::path& ProjectFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path path = Scratch() / "project";
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline std::string_view Bytes(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out.flush()) std::abort();
}

inline std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A user who reads every message and cancels every question and dialog.
class SilentPorts : public Prompter, public Chooser {
public:
    int shown = 0;

    void Message(const std::string&) override { ++shown; }
    void Error(const std::string&) override { ++shown; }
    bool Confirm(const std::string&) override { return false; }
    std::optional<std::filesystem::path>
    BrowseFolder(const std::filesystem::path&, const std::filesystem::path&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> OpenFile(const std::string&, const std::filesystem::path&,
                                                  const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::filesystem::path> SaveFile(const std::string&, const std::filesystem::path&,
                                                  const std::string&) override {
        return std::nullopt;
    }
};

// A broken promise of a reader: reported as a crash, so libFuzzer keeps the input.
[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

} // namespace zantor::fuzz
