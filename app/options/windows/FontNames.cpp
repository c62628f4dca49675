/*
 * Reads the font names tested in the font alias file and appends those that the installed families
 * lack, whatever their case.
 */
#include "options/windows/FontNames.h"

#include "qm/surface/FontAliases.h"

#include <QFile>
#include <QFontDatabase>
#include <QRegularExpression>

namespace qm::options::windows {

namespace {

QStringList aliasedNames() {
    QFile file(surface::fontAliasesFile());
    // An alias file that cannot be opened adds no names; the installed families are still offered.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    static const QRegularExpression tested(QStringLiteral(R"(<test\s+name="family"[^>]*>\s*<string>([^<]+)</string>)"));
    QStringList names;
    for (const QRegularExpressionMatch &match : tested.globalMatch(QString::fromUtf8(file.readAll())))
        names << match.captured(1).trimmed();
    return names;
}

} // namespace

QStringList fontNamesOffered() {
    QStringList names = QFontDatabase::families();
    // The check covers names added in earlier rounds, so a repeated alias is listed once.
    for (const QString &alias : aliasedNames())
        if (!names.contains(alias, Qt::CaseInsensitive)) names << alias;
    return names;
}

} // namespace qm::options::windows
