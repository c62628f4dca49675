/*
 * Finds out whether the desktop can open an exported file and lets the user start a program with
 * it. Two command-line tools are asked in turn, the second only when the first could not be run to
 * its end; an empty answer from the first is still an answer.
 */
#include "output/windows/OpenWith.h"

#include "common/UserMessage.h"
#include "output/ExportOutput.h"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>

#include <optional>

namespace qm::output {

namespace {

constexpr int AnswerTimeoutMs = 3000;

// The tool's standard output; nothing when it could not be run to its end.
std::optional<QString> ask(const QString &program, const QStringList &arguments) {
    const QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) return std::nullopt;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The answer must come untranslated, because gioNamesDefaultApplication compares English text.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    process.setProcessEnvironment(environment);
    process.start(path, arguments);
    // A tool that does not start, takes too long or crashes gives no answer; its exit code is not
    // looked at.
    if (!process.waitForFinished(AnswerTimeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        // The second wait lets the killed process end before its QProcess is destroyed.
        process.kill();
        process.waitForFinished(AnswerTimeoutMs);
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

} // namespace

bool gioNamesDefaultApplication(const QString &answer) {
    // A first line such as "Default application for 'text/rtf': writer.desktop" leaves
    // "writer.desktop" after the first colon and space, so it names one.
    return answer.startsWith(QLatin1String("Default application for")) &&
           !answer.section(QLatin1Char('\n'), 0, 0).section(QLatin1String(": "), 1).trimmed().isEmpty();
}

bool desktopHasApplicationFor(const QString &file) {
    const QString type = QMimeDatabase().mimeTypeForFile(file).name();
    if (const auto xdg = ask(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type}))
        return !xdg->trimmed().isEmpty();
    if (const auto gio = ask(QStringLiteral("gio"), {QStringLiteral("mime"), type}))
        return gioNamesDefaultApplication(*gio);
    return true;
}

void chooseApplicationFor(QWidget *owner, const QString &file) {
    const QString program = QFileDialog::getOpenFileName(
        owner, QStringLiteral("Open with - %1").arg(QFileInfo(file).fileName()), QString::fromLatin1(ProgramFolder));
    if (program.isEmpty()) return;
    // The file goes as a separate argument without a shell, so blanks in its path need no quoting.
    // The program started outlives this one.
    if (!QFileInfo(program).isExecutable() || !QProcess::startDetached(program, {file}))
        showMessage("Failure to open the exported file. The executable file is invalid or corrupt",
                    MessageIcon::Critical);
}

void installOpenWithDesktop() {
    setOpenWithDesktop({
        [](const std::string &file) { return desktopHasApplicationFor(QString::fromStdString(file)); },
        [](const std::string &file) {
            chooseApplicationFor(QApplication::activeWindow(), QString::fromStdString(file));
        },
    });
}

} // namespace qm::output
