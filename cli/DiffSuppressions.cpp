/*
 * Reads the list of accepted findings from a JSON file and sorts reported changes by it.
 * readSuppressions checks every entry strictly through readEntry and textField and gives either
 * the whole list or one error. applySuppressions then splits a list of changes into kept and
 * suppressed ones and collects the entries that matched nothing. It holds no state between calls,
 * so it can be run again on another list, as runDiff does for policy findings.
 */
#include "DiffSuppressions.h"

#include "qm/AsciiCase.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace qm::cli {

namespace {

using compare::Change;

// A suppression's member matches the member as reported, or a property by its name alone.
bool memberMatches(const std::string &wanted, const std::string &member) {
    if (wanted.empty()) return true;
    if (equalsIgnoringAsciiCase(wanted, member)) return true;
    // A reported member may carry a suffix that starts with " (". For "Area (x)" the suffix is
    // found at 4, so "Area" matches it, while a wanted "Area (x)" matches that one form only.
    const auto accessor = member.find(" (");
    return accessor != std::string::npos &&
           equalsIgnoringAsciiCase(wanted, std::string_view(member).substr(0, accessor));
}

// The rule must be the same, while type and member ignore ASCII case. A change without a member
// name is matched only by an entry that leaves "member" out.
bool matches(const Suppression &suppression, const Change &change) {
    return suppression.rule == change.rule && equalsIgnoringAsciiCase(suppression.type, change.typeName) &&
           memberMatches(suppression.member, change.memberName);
}

// An absent or null optional field becomes "", which for "member" means any. Text is trimmed
// first, so a required field of blanks counts as empty. The messages lack a subject because
// readSuppressions puts the file and entry number in front.
Expected<std::string> textField(const QJsonObject &entry, const char *key, bool required) {
    const QJsonValue value = entry.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        if (required) return Error{std::string("has no \"") + key + "\""};
        return std::string();
    }
    if (!value.isString()) return Error{std::string("\"") + key + "\" is not a text"};
    const std::string text = value.toString().trimmed().toStdString();
    if (required && text.empty()) return Error{std::string("\"") + key + "\" is empty"};
    return text;
}

Expected<Suppression> readEntry(const QJsonValue &value, int number) {
    if (!value.isObject()) return Error{"is not an object"};
    const QJsonObject entry = value.toObject();
    // An unknown key is an error because ignoring a misspelt "member" would widen the entry to the
    // whole type.
    for (const QString &key : entry.keys())
        if (key != u"rule" && key != u"type" && key != u"member" && key != u"reason")
            return Error{"has an unknown key \"" + key.toStdString() + "\""};
    const auto rule = textField(entry, "rule", true);
    if (!rule) return rule.error();
    const compare::RuleInfo *info = compare::findRule(*rule);
    if (!info) return Error{"names no rule: \"" + *rule + "\""};
    // A gap in what was read is not a change that can be accepted once and for all.
    if (info->impact == compare::Impact::Unread)
        return Error{std::string(info->id) + " cannot be suppressed; --allow-incomplete accepts an incomplete read"};
    const auto type = textField(entry, "type", true);
    if (!type) return type.error();
    const auto member = textField(entry, "member", false);
    if (!member) return member.error();
    const auto reason = textField(entry, "reason", true);
    if (!reason) return reason.error();
    // Stores the rule found rather than the text given, so an entry written with an identifier and
    // one written with a name compare alike.
    return Suppression{info->rule, *type, *member, *reason, number};
}

} // namespace

Expected<std::vector<Suppression>> readSuppressions(const std::string &path) {
    const auto fail = [&path](const std::string &problem) { return Error{problem}.within("suppressions " + path); };
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) return fail("cannot be read (" + file.errorString().toStdString() + ")");
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (document.isNull())
        return fail("is no JSON: " + parseError.errorString().toStdString() + " at byte " +
                    std::to_string(parseError.offset));
    // For a document that is no object, object() yields an empty one, so the lookup gives an
    // undefined value and the next test reports it.
    const QJsonValue list = document.object().value(QLatin1String("suppressions"));
    if (!document.isObject() || !list.isArray()) return fail("has no \"suppressions\" list");
    std::vector<Suppression> out;
    int number = 0;
    const QJsonArray entries = list.toArray();
    for (const auto &value : entries) {
        ++number;
        auto entry = readEntry(value, number);
        // The first bad entry ends the read; no partial list is returned.
        if (!entry) return fail("entry " + std::to_string(number) + " " + entry.error().message);
        out.push_back(std::move(*entry));
    }
    return out;
}

std::vector<SuppressedChange> applySuppressions(const std::vector<Suppression> &suppressions,
                                                std::vector<Change> &changes, std::vector<Suppression> &stale) {
    std::vector<SuppressedChange> suppressed;
    std::vector<bool> used(suppressions.size(), false);
    std::vector<Change> kept;
    for (Change &change : changes) {
        // The first match in file order takes the change, and one entry may take many changes. An
        // entry fully covered by an earlier one is never reached and ends up stale: "IShape"
        // without a member before the same rule for "IShape" and "Area" leaves the second unused.
        const auto found = std::find_if(suppressions.begin(), suppressions.end(),
                                        [&](const Suppression &s) { return matches(s, change); });
        if (found == suppressions.end()) {
            kept.push_back(std::move(change));
            continue;
        }
        used[static_cast<std::size_t>(found - suppressions.begin())] = true;
        suppressed.push_back({std::move(change), found->reason});
    }
    // The elements of the old list have been moved from, so it is replaced whole; the kept changes
    // stay in their original order.
    changes = std::move(kept);
    // Appends without clearing, so the caller passes an empty vector to get the leftovers of this
    // call alone.
    for (std::size_t i = 0; i < suppressions.size(); ++i)
        if (!used[i]) stale.push_back(suppressions[i]);
    return suppressed;
}

} // namespace qm::cli
