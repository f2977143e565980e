/*
 * Turns the desktop program's arguments into a CommandLine: an action, the text to print, and the
 * values of --show, --strings-file and --data-dir. Checks run in a fixed order (parse failure,
 * --help, --data-dir, --version, positional arguments, --show, --strings-file), and the first
 * check that decides the outcome returns. Error texts start with the program's file name and end
 * by pointing at --help.
 */
#include "app/CommandLine.h"

#include "platform/QtPorts.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace zantor::gui {

namespace {

// Joins names as "a, b, c" for the help and error texts; an empty list gives an empty string.
QString NameList(const std::vector<std::string>& names) {
    QStringList list;
    for (const std::string& name : names)
        list << QString::fromStdString(name);
    return list.join(", ");
}

} // namespace

CommandLine ParseCommandLine(const QStringList& arguments, const std::vector<std::string>& showNames) {
    QCommandLineParser parser;
    parser.setApplicationDescription("Configuration tool for the CAN-to-CAN gateway.");
    const QCommandLineOption help({"h", "help"}, "Shows this text.");
    const QCommandLineOption show(
        "show",
        "Opens the window NAME over the main window once it is up. NAME is one of: " + NameList(showNames) +
            ".",
        "NAME");
    const QCommandLineOption stringsFile("strings-file", "The strings file of the string selection window.",
                                         "FILE");
    const QCommandLineOption version("version", "Shows the version and the data folder in use.");
    const QCommandLineOption dataDir("data-dir",
                                     "Keeps MASTER/, PROJECTS/ and the settings file in DIR (made when "
                                     "missing) instead of beside the program or in ~/.local/share/zantor.",
                                     "DIR");
    parser.addOption(help);
    parser.addOption(show);
    parser.addOption(stringsFile);
    parser.addOption(dataDir);
    parser.addOption(version);

    CommandLine result;
    // The file name of the first argument, so "/opt/x/zantor" gives "zantor"; "zantor" when there
    // are no arguments at all.
    const QString program = arguments.isEmpty() ? QString("zantor") : QFileInfo(arguments.first()).fileName();
    const auto error = [&](const QString& text) {
        result.action = CommandLine::Action::Error;
        result.text = program + ": " + text + "\nRun with --help to see the options.\n";
        return result;
    };

    // Returns before --help is examined, so any unrecognised option wins over --help.
    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::NotRecognised;
        result.text = program + ": " + parser.errorText() + "\nRun with --help to see the options.\n";
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // The usage line names the program as it was started, with or without a running Qt.
        const QString text = parser.helpText();
        // helpText begins with its own usage line. Everything before its first newline is
        // replaced, giving "Usage: zantor [options]" followed by the rest of the text.
        result.text = "Usage: " + program + " [options]" + text.mid(text.indexOf('\n'));
        return result;
    }
    if (parser.isSet(dataDir)) {
        // An empty value such as "--data-dir=" is an error; it does not mean the default folder.
        if (parser.value(dataDir).isEmpty()) return error("--data-dir needs a folder name.");
        // Paths inside the program are UTF-8, on Windows too, where encodeName would give the ANSI code page.
        result.dataDir = ToStdString(parser.value(dataDir));
    }
    // Checked after --data-dir, so a Version result still carries the folder given with it.
    if (parser.isSet(version)) {
        result.action = CommandLine::Action::Version;
        return result;
    }
    // Stray arguments are refused only after --help and --version, which still work when one is
    // present.
    if (!parser.positionalArguments().isEmpty())
        return error("unexpected argument \"" + parser.positionalArguments().first() + "\".");
    if (parser.isSet(show)) {
        // Names are taken in any case.
        result.show = parser.value(show).toLower().toStdString();
        if (std::find(showNames.begin(), showNames.end(), result.show) == showNames.end())
            return error("--show knows no window \"" + parser.value(show) +
                         "\"; NAME is one of: " + NameList(showNames) + ".");
    }
    if (parser.isSet(stringsFile)) {
        if (parser.value(stringsFile).isEmpty()) return error("--strings-file needs a file name.");
        // Made absolute against the current folder and cleaned, so "a/../b.txt" becomes the
        // current folder followed by "/b.txt".
        result.stringsFile =
            ToStdString(QDir::cleanPath(QFileInfo(parser.value(stringsFile)).absoluteFilePath()));
    }
    return result;
}

} // namespace zantor::gui
