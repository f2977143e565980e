/*
 * Declares the Qt side of the program's ports: message boxes, file and folder choosers, and a
 * shell that opens links and starts programs it then polls, plus the UTF-8 conversions they share.
 */
#pragma once

#include "platform/Ports.h"

#include <QString>

#include <memory>
#include <vector>

class QTimer;
class QWidget;

namespace zantor {
class WatchedProgram;
}

namespace zantor::gui {

// Message boxes owned by the active window, with the program's exact texts.
class QtPrompter : public Prompter {
public:
    void Message(const std::string& text) override;
    void Error(const std::string& text) override;
    bool Confirm(const std::string& text) override;
};

// Each chooser returns no path when the user cancels.
class QtChooser : public Chooser {
public:
    std::optional<std::filesystem::path> BrowseFolder(const std::filesystem::path& root,
                                                      const std::filesystem::path& selected,
                                                      const std::string& title) override;
    std::optional<std::filesystem::path> OpenFile(const std::string& filter,
                                                  const std::filesystem::path& startFolder,
                                                  const std::string& title) override;
    std::optional<std::filesystem::path> SaveFile(const std::string& filter,
                                                  const std::filesystem::path& proposed,
                                                  const std::string& title) override;
};

// Programs it started are looked at a few times a second until they end; none is waited for.
class QtShell : public Shell {
public:
    QtShell();
    ~QtShell() override;
    void OpenUrl(const std::string& url) override;
    // Returns an empty string on success or the reason the start failed; ended is called from a
    // timer tick once the program is seen to end.
    std::string StartProgram(const std::filesystem::path& program, const std::string& argument,
                             const std::filesystem::path& workingFolder,
                             std::function<void(const ProgramEnd&)> ended) override;

private:
    void PollPrograms();

    struct Watch {
        // Owned here and dropped once its end has been seen.
        std::unique_ptr<WatchedProgram> program;
        std::function<void(const ProgramEnd&)> ended;
    };
    std::vector<Watch> watched_;
    // Null until the first program starts.
    std::unique_ptr<QTimer> timer_;
};

// Conversions that treat the std::string side as UTF-8.
QString ToQString(const std::string& utf8);
std::string ToStdString(const QString& text);

} // namespace zantor::gui
