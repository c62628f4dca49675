/*
 * Writes a finished DiffOutcome as plain text and as JSON, and holds versionOf and statusMeaning,
 * which the other report writers use too. Nothing is judged here: the status, the policy result
 * and the split into counted and suppressed changes are taken from the outcome as they stand. The
 * text leaves out sections that have no content, while the JSON keeps its top-level keys and puts
 * null or an empty array there. The JSON helpers share one JsonWriter and write in document order,
 * so each begin call needs its end call before the next sibling.
 */
#include "DiffReport.h"

#include "DiffRun.h"
#include "JsonWriter.h"

namespace qm::cli {

using compare::Change;
using compare::Impact;

namespace {

std::string title(const DiffSide &side) {
    const auto &model = side.library.model();
    return model.name + " " + versionOf(model) + " (" + side.source + ")";
}

// Only 1 takes the singular; 0 reads as the plural, as in "0 changes are".
std::string plural(std::size_t n, const char *one, const char *many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// The labels are padded to one width so that the texts after them line up; a new label needs the
// same padding, and the indent of the declaration lines in writeChangeLines follows from it.
const char *label(Impact impact) {
    switch (impact) {
    case Impact::Breaking: return "BREAKS     ";
    case Impact::Unread: return "NOT READ   ";
    case Impact::PolicyError: return "POLICY     ";
    case Impact::PolicyNote: return "note       ";
    case Impact::Compatible: break;
    }
    // Compatible leaves the switch by its break and gets its label here.
    return "compatible ";
}

// Member, detail and declarations are written only where they hold text, so a change with a single
// declaration gets just its "-" or its "+" line. The first line starts with two spaces and no type
// name, which lets the caller put a heading above it or a prefix before it.
void writeChangeLines(const Change &change, std::ostream &out) {
    out << "  " << label(change.impact) << change.what;
    if (!change.memberName.empty()) out << ": " << change.memberName;
    if (!change.detail.empty()) out << " (" << change.detail << ")";
    out << "  [" << compare::ruleInfo(change.rule).id << "]\n";
    if (!change.oldLine.empty()) out << "             - " << change.oldLine << "\n";
    if (!change.newLine.empty()) out << "             + " << change.newLine << "\n";
}

// Called only for a comparison that is not complete(); the warnings keep the order in which the
// comparison holds them.
void writeIncompleteText(const DiffOutcome &outcome, std::ostream &out) {
    const auto &warnings = outcome.comparison.warnings;
    out << "\nINCOMPLETE: a build could not be read whole ("
        << plural(warnings.size(), "warning of the reader", "warnings of the reader")
        << "); what it left out is listed as \"could not be read\", not as removed or changed.\n";
    for (const compare::ReadWarning &warning : warnings)
        out << "  " << (warning.newer ? "new: " : "old: ") << warning.message << "\n";
}

// An entry without a member is shown by its type alone, with no trailing dot.
void writeSuppressionLine(const Suppression &s, std::ostream &out) {
    out << "  " << compare::ruleInfo(s.rule).id << " " << s.type << (s.member.empty() ? "" : "." + s.member)
        << " (entry " << s.entry << "): " << s.reason << "\n";
}

} // namespace

// Gives the same "major.minor" form as LibraryVersion::text(), so versions read alike in the
// titles and in the policy's findings.
std::string versionOf(const typelib::Library &model) {
    return std::to_string(model.majorVersion) + "." + std::to_string(model.minorVersion);
}

// An unknown status gives an empty string, not null, so callers can stream it or build a
// std::string from it without a check.
const char *statusMeaning(int status) {
    switch (status) {
    case NoChanges: return "nothing changed";
    case CompatibleChanges: return "only compatible changes";
    case BreakingChanges: return "at least one change breaks compiled clients";
    case IncompleteComparison: return "compared, but a side could not be read whole";
    case PolicyViolated: return "the new version breaks the version policy";
    default: return "";
    }
}

void writeDiffText(const DiffOutcome &outcome, std::ostream &out) {
    const compare::Comparison &comparison = outcome.comparison;
    out << "Comparing " << title(outcome.older) << "\n     with " << title(outcome.newer) << "\n";
    if (!comparison.complete()) writeIncompleteText(outcome, out);
    // Suppressed changes are still changes: with some of them and none that count, this line is
    // left out and the suppressed section below speaks instead.
    if (comparison.empty() && outcome.suppressed.empty()) out << "\nNo changes.\n";
    // The last heading written. A change is compared only with the one before it, so a type gets a
    // single heading only while its changes stand next to each other in the list.
    std::string heading;
    for (const Change &change : comparison.changes) {
        const std::string typeHeading = change.typeKind + " " + change.typeName;
        if (typeHeading != heading) {
            out << "\n" << typeHeading << "\n";
            heading = typeHeading;
        }
        writeChangeLines(change, out);
    }
    if (!outcome.suppressed.empty()) {
        out << "\nSuppressed (not counted):\n";
        for (const SuppressedChange &s : outcome.suppressed) {
            // No grouping here: the type goes before each change on the same line, and
            // writeChangeLines continues that line.
            out << "  " << s.change.typeKind << " " << s.change.typeName << ":";
            writeChangeLines(s.change, out);
            out << "             reason: " << s.reason << "\n";
        }
    }
    if (!outcome.stale.empty()) {
        out << "\nStale suppressions (they match nothing):\n";
        for (const Suppression &s : outcome.stale) writeSuppressionLine(s, out);
    }
    if (!comparison.empty()) {
        // Only these two impacts enter the closing sentence; unread findings are not part of
        // either number. With 1 and 2 it reads "1 change breaks binary compatibility; 2 changes
        // are compatible."
        const std::size_t breaking = comparison.count(Impact::Breaking);
        const std::size_t compatible = comparison.count(Impact::Compatible);
        out << "\n"
            << (breaking == 0 ? std::string("No change breaks") : plural(breaking, "change breaks", "changes break"))
            << " binary compatibility; " << plural(compatible, "change is", "changes are") << " compatible.\n";
    }
    // Empty unless the policy was asked for. Findings start on a line of their own below the
    // heading, while the suggested version is printed with or without findings.
    if (outcome.policy) {
        out << "\nVersion policy: ";
        if (outcome.policy->findings.empty())
            out << "the version " << versionOf(outcome.newer.library.model()) << " fits the changes.\n";
        else out << "\n";
        for (const Change &finding : outcome.policy->findings) writeChangeLines(finding, out);
        out << "Suggested version: " << outcome.policy->suggested.text() << "\n";
    }
    // The remark in brackets needs both an incomplete read and the permission for it; the
    // permission alone leaves no trace in a complete comparison.
    out << "Exit status " << outcome.status << ": " << statusMeaning(outcome.status)
        << (!comparison.complete() && outcome.allowIncomplete ? " (an incomplete read allowed)" : "") << ".\n";
}

namespace {

// Writes members only and leaves the braces to the caller, so that a suppressed change can add its
// reason to the same object.
void writeChangeJson(JsonWriter &json, const Change &change) {
    // An empty text becomes null, so the key is present in every change.
    const auto optionalText = [&json](JsonWriter::Key name, const std::string &text) {
        json.key(name);
        if (text.empty()) json.null();
        else json.value(text);
    };
    const compare::RuleInfo &rule = compare::ruleInfo(change.rule);
    json.member("rule", rule.id);
    json.member("ruleName", rule.name);
    json.member("impact", compare::impactName(change.impact));
    json.member("what", change.what);
    json.member("kind", change.typeKind);
    json.member("type", change.typeName);
    optionalText("member", change.memberName);
    optionalText("detail", change.detail);
    optionalText("oldDeclaration", change.oldLine);
    optionalText("newDeclaration", change.newLine);
}

// Writes a whole object, braces included, unlike writeChangeJson.
void writeSuppressionJson(JsonWriter &json, const Suppression &s) {
    json.beginObject();
    json.member("entry", s.entry);
    json.member("rule", compare::ruleInfo(s.rule).id);
    json.member("type", s.type);
    json.key("member");
    if (s.member.empty()) json.null();
    else json.value(s.member);
    json.member("reason", s.reason);
    json.endObject();
}

} // namespace

void writeDiffJson(const DiffOutcome &outcome, std::ostream &out) {
    const compare::Comparison &comparison = outcome.comparison;
    JsonWriter json(out);
    // Writes only the value; the caller must have written the key "old" or "new" just before.
    const auto side = [&json](const DiffSide &s) {
        const auto &model = s.library.model();
        json.beginObject();
        json.member("source", s.source);
        json.member("name", model.name);
        json.member("guid", model.guid.toString());
        json.member("version", versionOf(model));
        json.member("lcid", model.lcid);
        json.endObject();
    };
    json.beginObject();
    json.key("old");
    side(outcome.older);
    json.key("new");
    side(outcome.newer);
    json.member("complete", comparison.complete());
    json.key("warnings");
    json.beginArray();
    for (const compare::ReadWarning &warning : comparison.warnings) {
        json.beginObject();
        json.member("build", warning.newer ? "new" : "old");
        json.member("message", warning.message);
        json.endObject();
    }
    json.endArray();
    json.member("status", outcome.status);
    json.member("breaking", comparison.count(Impact::Breaking));
    json.member("compatible", comparison.count(Impact::Compatible));
    json.member("unread", comparison.count(Impact::Unread));
    json.key("changes");
    json.beginArray();
    for (const Change &change : comparison.changes) {
        json.beginObject();
        writeChangeJson(json, change);
        json.endObject();
    }
    json.endArray();
    json.key("suppressed");
    json.beginArray();
    for (const SuppressedChange &s : outcome.suppressed) {
        json.beginObject();
        writeChangeJson(json, s.change);
        json.member("reason", s.reason);
        json.endObject();
    }
    json.endArray();
    json.key("staleSuppressions");
    json.beginArray();
    for (const Suppression &s : outcome.stale) writeSuppressionJson(json, s);
    json.endArray();
    json.key("policy");
    // Null says that the policy was not checked; an object with empty findings says that it was
    // checked and the version fits.
    if (!outcome.policy) {
        json.null();
    } else {
        json.beginObject();
        json.member("suggestedVersion", outcome.policy->suggested.text());
        json.key("findings");
        json.beginArray();
        for (const Change &finding : outcome.policy->findings) {
            json.beginObject();
            writeChangeJson(json, finding);
            json.endObject();
        }
        json.endArray();
        json.endObject();
    }
    json.endObject();
    out << '\n';
}

} // namespace qm::cli
