#include "app/CommandLine.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace zantor::gui {

namespace {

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
    parser.addOption(help);
    parser.addOption(show);
    parser.addOption(stringsFile);

    CommandLine result;
    const QString program = arguments.isEmpty() ? QString("zantor") : QFileInfo(arguments.first()).fileName();
    const auto error = [&](const QString& text) {
        result.action = CommandLine::Action::Error;
        result.text = program + ": " + text + "\nRun with --help to see the options.\n";
        return result;
    };

    if (!parser.parse(arguments)) {
        result.action = CommandLine::Action::NotRecognised;
        result.text = program + ": " + parser.errorText() + "\nRun with --help to see the options.\n";
        return result;
    }
    if (parser.isSet(help)) {
        result.action = CommandLine::Action::Help;
        // The usage line names the program as it was started, with or without a running Qt.
        const QString text = parser.helpText();
        result.text = "Usage: " + program + " [options]" + text.mid(text.indexOf('\n'));
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return error("unexpected argument \"" + parser.positionalArguments().first() + "\".");
    if (parser.isSet(show)) {
        result.show = parser.value(show).toStdString();
        if (std::find(showNames.begin(), showNames.end(), result.show) == showNames.end())
            return error("--show knows no window \"" + parser.value(show) +
                         "\"; NAME is one of: " + NameList(showNames) + ".");
    }
    if (parser.isSet(stringsFile)) {
        if (parser.value(stringsFile).isEmpty()) return error("--strings-file needs a file name.");
        result.stringsFile =
            QFile::encodeName(QDir::cleanPath(QFileInfo(parser.value(stringsFile)).absoluteFilePath()))
                .toStdString();
    }
    return result;
}

} // namespace zantor::gui
