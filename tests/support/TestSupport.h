#pragma once

// Recording fakes of the ports and a temporary folder, shared by the core, command-line and window tests.

#include "platform/Ports.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// A test of what only POSIX systems have (named pipes, permission bits, links any user may make) is
// skipped on Windows, saying why.
#ifdef _WIN32
#define ZANTOR_SKIP_ON_WINDOWS(reason) GTEST_SKIP() << (reason)
#else
#define ZANTOR_SKIP_ON_WINDOWS(reason) static_cast<void>(0)
#endif

namespace zantor::test {

class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("zantor-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline void WriteText(const std::filesystem::path& path, const std::string& text) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

inline std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The names in the folder, sorted.
inline std::vector<std::string> Listing(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A pargen.xml holding the given texts, in the file's element order (fewer than six leaves the rest out).
inline std::string PargenText(const std::vector<std::string>& values) {
    const char* names[] = {"Boud0", "Boud1", "Type", "Positive", "Baud_Dip_C0", "Baud_Dip_C1"};
    std::string s = "<ParametriGenerali>";
    for (std::size_t i = 0; i < values.size() && i < 6; ++i)
        s += std::string("<") + names[i] + ">" + values[i] + "</" + names[i] + ">";
    return s + "</ParametriGenerali>";
}

// The first line of each text: the message itself, without the line of detail that may follow it.
inline std::vector<std::string> FirstLines(const std::vector<std::string>& texts) {
    std::vector<std::string> lines;
    for (const std::string& t : texts)
        lines.push_back(t.substr(0, t.find('\n')));
    return lines;
}

// The lines of a text whose every line ends with CR LF; text after the last CR LF is left out.
inline std::vector<std::string> CrLfLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

// Records every message; answers confirmations from a queue (Yes when empty).
class RecordingPrompter : public Prompter {
public:
    std::vector<std::string> messages;
    std::vector<std::string> errors;
    // Every text shown, messages and errors in the order they came.
    std::vector<std::string> all;
    std::vector<std::string> confirmations;
    std::deque<bool> answers;

    void Message(const std::string& text) override {
        messages.push_back(text);
        all.push_back(text);
    }
    void Error(const std::string& text) override {
        errors.push_back(text);
        all.push_back(text);
    }
    bool Confirm(const std::string& text) override {
        confirmations.push_back(text);
        if (answers.empty()) return true;
        bool a = answers.front();
        answers.pop_front();
        return a;
    }
};

class RecordingChooser : public Chooser {
public:
    struct Browse {
        std::filesystem::path root, selected;
        std::string title;
    };
    std::vector<Browse> browses;
    struct Open {
        std::string filter;
        std::filesystem::path startFolder;
        std::string title;
    };
    std::vector<Open> opens;
    // Runs while the file-open dialog would be on screen.
    std::function<void()> whileOpen;
    std::optional<std::filesystem::path> folderAnswer;
    std::optional<std::filesystem::path> fileAnswer;

    std::optional<std::filesystem::path> BrowseFolder(const std::filesystem::path& root,
                                                      const std::filesystem::path& selected,
                                                      const std::string& title) override {
        browses.push_back({root, selected, title});
        return folderAnswer;
    }
    std::optional<std::filesystem::path> OpenFile(const std::string& filter,
                                                  const std::filesystem::path& startFolder,
                                                  const std::string& title) override {
        opens.push_back({filter, startFolder, title});
        if (whileOpen) whileOpen();
        return fileAnswer;
    }
    std::vector<Open> saves; // startFolder holds the proposed file
    std::optional<std::filesystem::path> saveAnswer;
    std::optional<std::filesystem::path> SaveFile(const std::string& filter,
                                                  const std::filesystem::path& proposed,
                                                  const std::string& title) override {
        saves.push_back({filter, proposed, title});
        return saveAnswer;
    }
};

class RecordingShell : public Shell {
public:
    std::vector<std::string> urls;
    struct Start {
        std::filesystem::path program;
        std::string argument;
        std::filesystem::path workingFolder;
        // What the caller runs when the program ends; a test calls it to end the program.
        std::function<void(const ProgramEnd&)> ended;
    };
    std::vector<Start> starts;
    std::string startError; // empty: the start succeeds

    void OpenUrl(const std::string& url) override { urls.push_back(url); }
    std::string StartProgram(const std::filesystem::path& program, const std::string& argument,
                             const std::filesystem::path& workingFolder,
                             std::function<void(const ProgramEnd&)> ended) override {
        starts.push_back({program, argument, workingFolder, std::move(ended)});
        return startError;
    }
};

} // namespace zantor::test
