/*
 * Lays out the report's text and title from the same facts and keeps the last title per thread, so
 * reports on different threads do not overwrite each other's.
 */
#include "Report.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace qm::morvida {
namespace {

thread_local std::string threadReportTitle;

// "Name" padded with blanks to 14 characters, then ": ".
std::string line(const char *label, const std::string &value) {
    std::string text(label);
    // Also cuts a longer label, so labels must fit: "Date and time" has 13 characters and gets one
    // blank.
    text.resize(14, ' ');
    return text + ": " + value + "\r\n";
}

std::string version(const ReportFacts &facts) {
    return std::to_string(facts.major) + "." + std::to_string(facts.minor) + "." + std::to_string(facts.revision);
}

} // namespace

std::string reportText(const ReportFacts &facts) {
    return line("Error Number", std::to_string(facts.number)) + line("Description", facts.description) + "\r\n" +
           line("Application", facts.exeName) + line("Version", version(facts)) + line("Component", facts.component) +
           line("Member", facts.member) + line("Stage", facts.stage) + line("Date and time", facts.dateTime) + "\r\n";
}

std::string reportTitle(const ReportFacts &facts) { return facts.exeName + " version " + version(facts); }

std::string generalDateNow() {
    const QLocale locale = QLocale::system();
    const QDateTime now = QDateTime::currentDateTime();
    // The long time of a Qt locale names the time zone; the general date format has none.
    QString time = locale.timeFormat(QLocale::LongFormat);
    // Removes the blanks before the zone as well: "HH:mm:ss t" becomes "HH:mm:ss".
    time.remove(QRegularExpression(QStringLiteral("\\s*\\bt+\\b")));
    return (locale.toString(now.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(now.time(), time))
        .toStdString();
}

void setLastReportTitle(std::string title) { threadReportTitle = std::move(title); }
// The reference stays valid until the thread ends, but its text changes with the next
// setLastReportTitle on that thread.
const std::string &lastReportTitle() { return threadReportTitle; }

} // namespace qm::morvida
