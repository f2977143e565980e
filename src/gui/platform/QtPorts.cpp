/*
 * Implements the program's prompt, file-choice and shell ports with Qt. Text crosses between
 * std::string and QString as UTF-8, and each box or dialog is parented to the active window.
 * Started programs go into a list that a lazily made timer polls; a finished one is removed before
 * its end callback runs.
 */
#include "platform/QtPorts.h"

#include "platform/FolderBrowser.h"
#include "platform/Process.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <QUrl>

namespace zantor::gui {

QString ToQString(const std::string& utf8) {
    // The explicit length keeps bytes after an embedded NUL and needs no terminator.
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

std::string ToStdString(const QString& text) {
    return text.toUtf8().toStdString();
}

namespace {

QWidget* Owner() {
    // Null when no window of the program is active, which leaves the box without an owner.
    return QApplication::activeWindow();
}

} // namespace

// A plain message has no icon; only the typed boxes carry one.
void QtPrompter::Message(const std::string& text) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), ToQString(MessageBoxText(text)),
                    QMessageBox::Ok, Owner());
    box.exec();
}

void QtPrompter::Error(const std::string& text) {
    QMessageBox::critical(Owner(), QApplication::applicationName(), ToQString(MessageBoxText(text)));
}

bool QtPrompter::Confirm(const std::string& text) {
    // No is the default button, so Enter alone does not confirm.
    return QMessageBox::question(Owner(), QApplication::applicationName(), ToQString(MessageBoxText(text)),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

std::optional<std::filesystem::path> QtChooser::BrowseFolder(const std::filesystem::path& root,
                                                             const std::filesystem::path& selected,
                                                             const std::string& title) {
    FolderBrowser browser(ToQString(root.string()), ToQString(selected.string()), ToQString(title), Owner());
    // Anything but OK, such as Cancel or closing the browser, gives no folder.
    if (browser.exec() != QDialog::Accepted) return std::nullopt;
    return std::filesystem::path(ToStdString(browser.selectedFolder()));
}

std::optional<std::filesystem::path> QtChooser::OpenFile(const std::string& filter,
                                                         const std::filesystem::path& startFolder,
                                                         const std::string& title) {
    QString file = QFileDialog::getOpenFileName(Owner(), ToQString(title), ToQString(startFolder.string()),
                                                ToQString(filter));
    // The dialog returns an empty name when cancelled, which becomes no path.
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(ToStdString(file));
}

std::optional<std::filesystem::path> QtChooser::SaveFile(const std::string& filter,
                                                         const std::filesystem::path& proposed,
                                                         const std::string& title) {
    QString file = QFileDialog::getSaveFileName(Owner(), ToQString(title), ToQString(proposed.string()),
                                                ToQString(filter));
    if (file.isEmpty()) return std::nullopt;
    return std::filesystem::path(ToStdString(file));
}

void QtShell::OpenUrl(const std::string& url) {
    QDesktopServices::openUrl(QUrl(ToQString(url)));
}

// Defined here, where WatchedProgram is complete, since the unique_ptr members must be able to
// destroy it.
QtShell::QtShell() = default;
QtShell::~QtShell() = default;

std::string QtShell::StartProgram(const std::filesystem::path& program, const std::string& argument,
                                  const std::filesystem::path& workingFolder,
                                  std::function<void(const ProgramEnd&)> ended) {
    // Started without Qt's process class, which would re-encode the argument's raw bytes.
    std::unique_ptr<WatchedProgram> started;
    try {
        // A program that cannot be started throws; its message is returned as the reason and
        // nothing is watched.
        started = std::make_unique<WatchedProgram>(program, argument, workingFolder);
    } catch (const std::exception& e) {
        return e.what();
    }
    watched_.push_back({std::move(started), std::move(ended)});
    // The timer is made on the first start and kept; later starts only restart it, firing every
    // 250 ms.
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setInterval(250);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { PollPrograms(); });
    }
    timer_->start();
    return {};
}

void QtShell::PollPrograms() {
    std::vector<std::pair<std::function<void(const ProgramEnd&)>, ProgramEnd>> ended;
    // Erasing returns the next element, so the iterator is advanced only when nothing was removed.
    for (auto it = watched_.begin(); it != watched_.end();) {
        if (std::optional<ProgramEnd> end = it->program->Poll()) {
            ended.emplace_back(std::move(it->ended), std::move(*end));
            it = watched_.erase(it);
        } else {
            ++it;
        }
    }
    // With nothing left to watch the timer stops until the next StartProgram.
    if (watched_.empty()) timer_->stop();
    // After the list is settled: a report may show a box, and its event loop may poll again.
    for (auto& [report, end] : ended)
        if (report) report(end);
}

} // namespace zantor::gui
