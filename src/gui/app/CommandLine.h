#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace zantor::gui {

// The desktop program's own options: --show NAME, --strings-file FILE, --data-dir DIR, --version, --help.
struct CommandLine {
    enum class Action {
        Run,           // start the program
        Help,          // print text on standard output and end with 0
        Version,       // print the version and the data folder and end with 0
        Error,         // print text on standard error and end with 1
        NotRecognised, // an option that may be Qt's own (-style, -platform): decide once Qt has taken its own
    };

    Action action = Action::Run;
    QString text;
    std::string show;        // the window to open over the main window; empty for none
    std::string stringsFile; // absolute; empty when not given
    std::string dataDir;     // as given; empty when not given
};

// Parses the arguments (the program's name first). showNames are the windows --show can open.
CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<std::string>& showNames);

} // namespace zantor::gui
