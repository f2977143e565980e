#pragma once

#include "platform/AppError.h"
#include "platform/Ports.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

namespace zantor::cli {

// The editors' messages go to stderr; the command line never answers a question for the user.
class StderrPorts : public Prompter, public Chooser {
public:
    // How many messages the forms showed, so a command can tell a clean load from one with a complaint.
    int shown = 0;

    void Message(const std::string& text) override {
        ++shown;
        std::cerr << text << "\n";
    }
    void Error(const std::string& text) override {
        ++shown;
        std::cerr << text << "\n";
    }
    bool Confirm(const std::string& text) override {
        throw AppError("This needs an answer, which the command line cannot give: " + text);
    }
    std::optional<std::filesystem::path> BrowseFolder(const std::filesystem::path&,
                                                      const std::filesystem::path&,
                                                      const std::string& title) override {
        throw AppError("This needs a folder chosen, which the command line cannot do: " + title);
    }
    std::optional<std::filesystem::path> OpenFile(const std::string&, const std::filesystem::path&,
                                                  const std::string& title) override {
        throw AppError("This needs a file chosen, which the command line cannot do: " + title);
    }
    std::optional<std::filesystem::path> SaveFile(const std::string&, const std::filesystem::path&,
                                                  const std::string& title) override {
        throw AppError("This needs a file chosen, which the command line cannot do: " + title);
    }
};

} // namespace zantor::cli
