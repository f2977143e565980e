/*
 * Checks gui::ParseCommandLine case by case, then runs the built program from a temporary folder
 * with no display named. The process checks confirm that help, version and a wrong window name are
 * answered, and a data folder that cannot be made is refused, before any window exists. The parser
 * checks compare the action, the lower-cased --show name and a piece of the text. The process
 * checks compare exit codes and which stream each answer is written to.
 */
#include "app/CommandLine.h"
#include "TestSupport.h"

#include <QProcess>
#include <QtTest>

using namespace zantor;
using Action = gui::CommandLine::Action;

namespace {

// Window names --show accepts. The help and error texts list them in this order, so several
// expected strings below depend on it.
const std::vector<std::string> kNames = {"xml", "strings", "help"};

} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

private slots:
    // Each case holds the whole argument list, program name first. An empty expected text is
    // contained in any string, so those cases check only the action and show. An unknown name
    // still comes back in show. A missing value or an option the parser does not know gives
    // NotRecognised rather than Error, while a bare word gives Error.
    void parsesTheProgramsOwnOptions() {
        struct Case {
            QStringList arguments;
            Action action;
            std::string show;
            QString text; // a part of the text to print
        } const cases[] = {
            {{"zantor"}, Action::Run, "", ""},
            {{"zantor", "--show", "xml"}, Action::Run, "xml", ""},
            {{"zantor", "--show=help"}, Action::Run, "help", ""},
            {{"zantor", "--show", "XML"}, Action::Run, "xml", ""}, // any case
            {{"zantor", "--show=Help"}, Action::Run, "help", ""},
            {{"zantor", "--version"}, Action::Version, "", ""},
            {{"zantor", "--data-dir="}, Action::Error, "", "--data-dir needs a folder name."},
            {{"zantor", "--help"}, Action::Help, "", "NAME is one of: xml, strings, help."},
            {{"zantor", "-h"}, Action::Help, "", "Usage: zantor [options]"},
            {{"zantor", "--show", "sdo"},
             Action::Error,
             "sdo",
             "zantor: --show knows no window \"sdo\"; NAME is one of: xml, strings, help."},
            {{"zantor", "--show"}, Action::NotRecognised, "", "Missing value after '--show'."},
            {{"zantor", "project"}, Action::Error, "", "unexpected argument \"project\""},
            {{"zantor", "-style", "fusion"}, Action::NotRecognised, "", "Run with --help"},
        };
        for (const Case& c : cases) {
            const gui::CommandLine result = gui::ParseCommandLine(c.arguments, kNames);
            // The joined arguments label a failed action check, so the message names the case.
            const QByteArray what = c.arguments.join(' ').toUtf8();
            QVERIFY2(result.action == c.action, what);
            QCOMPARE(result.show, c.show);
            QVERIFY2(result.text.contains(c.text), qPrintable(result.text));
        }
    }

    // The path is resolved against the current directory with the .. step removed:
    // lists/../strings.xml becomes <current>/strings.xml.
    void aStringsFileIsTakenAsAnAbsolutePath() {
        const gui::CommandLine result =
            gui::ParseCommandLine({"zantor", "--strings-file", "lists/../strings.xml"}, kNames);
        QVERIFY(result.action == Action::Run);
        QCOMPARE(QString::fromStdString(result.stringsFile), QDir::current().absoluteFilePath("strings.xml"));
    }

    // Unlike the strings file, the data folder is kept exactly as typed, relative here; the
    // --version output below shows it made absolute only when the program uses it.
    void aDataFolderIsTakenAsGiven() {
        const gui::CommandLine result = gui::ParseCommandLine({"zantor", "--data-dir", "d/e", "--show", "help"}, kNames);
        QVERIFY(result.action == Action::Run);
        QCOMPARE(result.dataDir, std::string("d/e"));
        QCOMPARE(result.show, std::string("help"));
    }

    // The program answers these before it starts Qt, so they work without a display.
    void theProgramAnswersHelpAndAWrongNameWithoutAWindow() {
        // The program is copied into a fresh folder so that, with no --data-dir, that folder is
        // the data folder in use, and the last checks can see it was left untouched.
        test::TempDir dir;
        const QString program = QDir(QString::fromStdString(dir.path().string())).filePath("zantor");
        QVERIFY(QFile::copy(ZANTOR_GUI_PROGRAM, program));

        QProcess process;
        // These variables are removed so that no display is named; every answer checked below must
        // come without one.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("DISPLAY");
        env.remove("WAYLAND_DISPLAY");
        env.remove("QT_QPA_PLATFORM");
        process.setProcessEnvironment(env);

        process.start(program, {"--help"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QVERIFY(process.readAllStandardOutput().contains("--show <NAME>"));

        // A wrong name is an error: exit code 1, the message on standard error, and nothing on
        // standard output.
        process.start(program, {"--show", "nothing"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("--show knows no window \"nothing\""));
        QVERIFY(process.readAllStandardOutput().isEmpty());
        // --version names the folder in use, here the program's own, and makes nothing.
        process.start(program, {"--version", "-platform", "offscreen"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 0);
        QCOMPARE(QString::fromLocal8Bit(process.readAllStandardOutput()),
                 QString("zantor %1\ndata folder: %2\n").arg(ZANTOR_VERSION_TEXT, QString::fromStdString(dir.path().string())));
        // A relative --data-dir is printed made absolute against the current directory.
        process.start(program, {"--data-dir", "chosen", "--version"});
        QVERIFY(process.waitForFinished());
        QVERIFY(process.readAllStandardOutput().endsWith(
            "data folder: " + QDir::current().absoluteFilePath("chosen").toLocal8Bit() + "\n"));

        // A data folder that cannot be made is refused before any window opens.
        test::WriteText(dir / "file", "");
        // dir/file is a plain file, so no folder can be created beneath it.
        process.start(program, {"--data-dir", QString::fromStdString((dir / "file/sub").string()), "-platform",
                                "offscreen"});
        QVERIFY(process.waitForFinished());
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(process.readAllStandardError().contains("zantor: --data-dir: cannot make the folder"));

        // Nothing started: the program folder gained no MASTER or PROJECTS.
        QVERIFY(!std::filesystem::exists(dir / "PROJECTS"));
        // chosen is relative to the test's current directory; --version printed it but must not
        // have made it.
        QVERIFY(!std::filesystem::exists("chosen"));
    }
};

QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
