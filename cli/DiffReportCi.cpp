// The reports of a comparison for CI services: SARIF 2.1.0 (every rule with its metadata, every
// finding a result, suppressed ones with their justification) and JUnit XML (one test case per
// type, failed by a break, in error where a side could not be read).

#include "DiffReport.h"

#include "JsonWriter.h"

#include <QDateTime>
#include <QUrl>
#include <QXmlStreamWriter>

#include <map>

namespace qm::cli {

using compare::Change;
using compare::Impact;

namespace {

// Serves both the results and the default level of each rule, so the two use one scale. Breaks and
// policy errors share "error", compatible changes and policy notes share "note"; the impact
// property written beside the level keeps them apart.
const char *sarifLevel(Impact impact) {
    switch (impact) {
    case Impact::Breaking:
    case Impact::PolicyError: return "error";
    case Impact::Unread: return "warning";
    case Impact::Compatible:
    case Impact::PolicyNote: break;
    }
    return "note";
}

// One line in the form "kind type.member: what (detail)", without the member or the detail where
// they are empty. The SARIF messages and the JUnit texts both use it, so a change of form shows in
// both reports.
std::string findingText(const Change &change) {
    std::string text = change.typeKind + " " + change.typeName;
    if (!change.memberName.empty()) text += "." + change.memberName;
    text += ": " + change.what;
    if (!change.detail.empty()) text += " (" + change.detail + ")";
    return text;
}

// Each declaration ends with a line break, and a change without declarations gives an empty
// string, which sarifResult tests before it adds a separator.
std::string declarationsText(const Change &change) {
    std::string text;
    if (!change.oldLine.empty()) text += "- " + change.oldLine + "\n";
    if (!change.newLine.empty()) text += "+ " + change.newLine + "\n";
    return text;
}

// The message object that results and notifications both carry.
void sarifMessage(JsonWriter &json, const std::string &text) {
    json.key("message");
    json.beginObject();
    json.member("text", text);
    json.endObject();
}

// The same one-member object under a key of the caller's choice, for the descriptions of a rule.
void sarifText(JsonWriter &json, JsonWriter::Key key, std::string_view text) {
    json.key(key);
    json.beginObject();
    json.member("text", text);
    json.endObject();
}

// Writes one result. The reason is null for a finding that counts; for a suppressed one it points
// to the text in the outcome and is read only during the call.
void sarifResult(JsonWriter &json, const DiffOutcome &outcome, const Change &change, const std::string *reason) {
    const compare::RuleInfo &rule = compare::ruleInfo(change.rule);
    json.beginObject();
    json.member("ruleId", rule.id);
    // An index into the driver's rules array, which writeDiffSarif fills in the order of
    // comparisonRules(). The enumerators of Rule must therefore start at 0 and follow that same
    // order, or results would point to another rule's description.
    json.member("ruleIndex", static_cast<int>(rule.rule));
    // Taken from the change and not from its rule, whose own level stands in the rules array as
    // the default.
    json.member("level", sarifLevel(change.impact));
    const std::string declarations = declarationsText(change);
    sarifMessage(json, findingText(change) + (declarations.empty() ? "" : "\n" + declarations));
    json.key("locations");
    json.beginArray();
    json.beginObject();
    // Every result points to the newer build, also one about something that was removed. Without a
    // file path the physical location is left out and the logical one below still names the type.
    if (!outcome.newer.file.empty()) {
        json.key("physicalLocation");
        json.beginObject();
        json.key("artifactLocation");
        json.beginObject();
        // A relative or absolute path, as a URI reference: spaces and the like percent-encoded.
        json.member("uri", QUrl::toPercentEncoding(QString::fromStdString(outcome.newer.file), "/").toStdString());
        json.endObject();
        json.endObject();
    }
    json.key("logicalLocations");
    json.beginArray();
    json.beginObject();
    // "Type.Member" for a change of a member, the bare type name otherwise; the kind below follows
    // the same test.
    json.member("fullyQualifiedName", change.typeName + (change.memberName.empty() ? "" : "." + change.memberName));
    json.member("kind", change.memberName.empty() ? "type" : "member");
    json.endObject();
    json.endArray();
    json.endObject();
    json.endArray();
    // Written only with a reason, because an entry under this key is what marks a result as
    // suppressed for a SARIF reader.
    if (reason) {
        json.key("suppressions");
        json.beginArray();
        json.beginObject();
        json.member("kind", "external");
        json.member("justification", *reason);
        json.endObject();
        json.endArray();
    }
    json.key("properties");
    json.beginObject();
    json.member("impact", compare::impactName(change.impact));
    json.member("kind", change.typeKind);
    json.endObject();
    json.endObject();
}

} // namespace

void writeDiffSarif(const DiffOutcome &outcome, std::ostream &out) {
    JsonWriter json(out);
    json.beginObject();
    json.member("$schema", "https://json.schemastore.org/sarif-2.1.0.json");
    json.member("version", "2.1.0");
    json.key("runs");
    json.beginArray();
    json.beginObject();

    json.key("tool");
    json.beginObject();
    json.key("driver");
    json.beginObject();
    json.member("name", "quillmark-doc diff");
    json.key("rules");
    json.beginArray();
    // All rules are listed, whether or not they have findings. Skipping or sorting any here would
    // shift the positions that ruleIndex refers to.
    for (const compare::RuleInfo &rule : compare::comparisonRules()) {
        json.beginObject();
        json.member("id", rule.id);
        json.member("name", rule.name);
        sarifText(json, "shortDescription", rule.what);
        sarifText(json, "fullDescription", rule.why);
        sarifText(json, "help", rule.advice);
        json.key("defaultConfiguration");
        json.beginObject();
        json.member("level", sarifLevel(rule.impact));
        json.endObject();
        json.key("properties");
        json.beginObject();
        json.member("impact", compare::impactName(rule.impact));
        json.endObject();
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.endObject();

    json.key("invocations");
    json.beginArray();
    json.beginObject();
    // Stays true when the exit code reports breaking changes: it says that the comparison ran to
    // its end, and the exit code says what it found.
    json.member("executionSuccessful", true);
    json.member("exitCode", outcome.status);
    json.member("exitCodeDescription", statusMeaning(outcome.status));
    // Warnings of the reader concern the run itself and go here; stale suppressions concern what
    // the user configured and go into the list after it.
    json.key("toolExecutionNotifications");
    json.beginArray();
    for (const compare::ReadWarning &warning : outcome.comparison.warnings) {
        json.beginObject();
        json.member("level", "warning");
        sarifMessage(json, std::string(warning.newer ? "new build: " : "old build: ") + warning.message);
        json.endObject();
    }
    json.endArray();
    json.key("toolConfigurationNotifications");
    json.beginArray();
    for (const Suppression &s : outcome.stale) {
        json.beginObject();
        json.member("level", "note");
        sarifMessage(json, "stale suppression (entry " + std::to_string(s.entry) +
                               "): " + std::string(compare::ruleInfo(s.rule).id) + " " + s.type +
                               (s.member.empty() ? "" : "." + s.member) + " matches nothing");
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.endArray();

    json.key("results");
    json.beginArray();
    // Findings that count come first, then those of the policy, then the suppressed ones; only the
    // last group passes a reason.
    for (const Change &change : outcome.comparison.changes) sarifResult(json, outcome, change, nullptr);
    if (outcome.policy)
        for (const Change &finding : outcome.policy->findings) sarifResult(json, outcome, finding, nullptr);
    // The loop variable is a reference, so the pointer leads to the reason held in the outcome.
    for (const SuppressedChange &s : outcome.suppressed) sarifResult(json, outcome, s.change, &s.reason);
    json.endArray();

    json.key("properties");
    json.beginObject();
    json.member("old", outcome.older.source);
    json.member("new", outcome.newer.source);
    json.member("complete", outcome.comparison.complete());
    // Left out without a policy check, where the plain JSON report writes a null policy.
    if (outcome.policy) json.member("suggestedVersion", outcome.policy->suggested.text());
    json.endObject();

    json.endObject();
    json.endArray();
    json.endObject();
    out << '\n';
}

namespace {

// XML 1.0 cannot carry most control characters, even escaped; a library's texts may hold them.
QString xmlSafe(const std::string &text) {
    // Reads the text as UTF-8; the loop then replaces one UTF-16 unit by another, so the length
    // stays the same. Tab, line feed and carriage return are kept, while a character such as 0x01
    // becomes U+FFFD. Markup characters need no care here, since QXmlStreamWriter escapes them.
    QString safe = QString::fromStdString(text);
    for (QChar &c : safe)
        if (c.unicode() < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') c = QChar(0xFFFD);
    return safe;
}

// The pointers lead into the changes and policy findings of the outcome, which must stay
// unmodified while the cases are in use.
struct TestCase {
    std::string name; // "Interface IShape"
    std::vector<const Change *> breaks, unread, other;
};

} // namespace

void writeDiffJunit(const DiffOutcome &outcome, std::ostream &out) {
    const auto &oldModel = outcome.older.library.model(), &newModel = outcome.newer.library.model();
    // One case per type of either build, in the new build's order, the removed ones after, and
    // one for the library's own facts and the version policy.
    std::vector<TestCase> cases;
    // Holds positions and not pointers, because the vector of cases may move its elements as it
    // grows.
    std::map<std::string, std::size_t> byName;
    // Finds the case of that name or appends it. The emplace stores the current size only for a
    // new name, which is just the position the new case gets; for a known name it yields the
    // stored position. The reference returned holds until the next call that appends, so callers
    // use it at once.
    const auto caseFor = [&](const std::string &name) -> TestCase & {
        const auto [at, added] = byName.emplace(name, cases.size());
        if (added) cases.push_back({name, {}, {}, {}});
        return cases[at->second];
    };
    // Made first, so the library's case leads the list and exists even when nothing was found;
    // policy findings are added to it below.
    caseFor("Library " + newModel.name);
    // Cases stand in the order in which they are first named, so types with findings come before
    // the types that the last loop adds.
    for (const Change &change : outcome.comparison.changes) {
        TestCase &testCase = caseFor(change.typeKind + " " + change.typeName);
        (change.impact == Impact::Breaking ? testCase.breaks
         : change.impact == Impact::Unread ? testCase.unread
                                           : testCase.other)
            .push_back(&change);
    }
    if (outcome.policy)
        for (const Change &finding : outcome.policy->findings)
            (finding.impact == Impact::PolicyError ? caseFor("Library " + newModel.name).breaks
                                                   : caseFor("Library " + newModel.name).other)
                .push_back(&finding);
    // Types without findings pass; they are cases too, so a CI service shows what was checked.
    for (const auto *model : {&newModel, &oldModel})
        for (const typelib::TypeInfo &type : model->types) {
            // Called for its effect alone: a type that already has a case is merely found again.
            // The name must be put together exactly as for the changes above, or a type with
            // findings would get a second, passing case.
            caseFor(compare::typeKindName(type) + " " + type.name);
        }

    // The totals are attributes of the suite and so precede the cases in the document, which is
    // why everything is sorted into cases before writing starts. A case with both breaks and
    // unread findings counts once, as a failure; the choice of element further down uses the same
    // order of tests.
    std::size_t failures = 0, errors = 0;
    for (const TestCase &testCase : cases) {
        if (!testCase.breaks.empty()) ++failures;
        else if (!testCase.unread.empty()) ++errors;
    }

    // QXmlStreamWriter cannot write to a std::ostream, so the document is built in memory and
    // handed over as UTF-8 at the end.
    QString document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeStartElement("testsuites");
    xml.writeStartElement("testsuite");
    xml.writeAttribute("package", "quillmark-doc.diff");
    xml.writeAttribute("id", "0");
    xml.writeAttribute("name", xmlSafe(newModel.name + " " + versionOf(oldModel) + " -> " + versionOf(newModel)));
    // The time is in UTC, written without a zone mark.
    xml.writeAttribute("timestamp", QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")));
    xml.writeAttribute("hostname", "localhost");
    xml.writeAttribute("tests", QString::number(cases.size()));
    xml.writeAttribute("failures", QString::number(failures));
    xml.writeAttribute("errors", QString::number(errors));
    xml.writeAttribute("time", "0");
    xml.writeStartElement("properties");
    const auto property = [&xml](const char *name, const std::string &value) {
        xml.writeStartElement("property");
        xml.writeAttribute("name", name);
        xml.writeAttribute("value", xmlSafe(value));
        xml.writeEndElement();
    };
    property("old", outcome.older.source);
    property("new", outcome.newer.source);
    property("complete", outcome.comparison.complete() ? "true" : "false");
    property("status", std::to_string(outcome.status));
    if (outcome.policy) property("suggestedVersion", outcome.policy->suggested.text());
    xml.writeEndElement();

    // The full text of a list of findings: rule id and finding on one line, then the declarations.
    // An empty list gives an empty string.
    const auto lines = [](const std::vector<const Change *> &changes) {
        std::string text;
        for (const Change *change : changes)
            text += std::string(compare::ruleInfo(change->rule).id) + " " + findingText(*change) + "\n" +
                    declarationsText(*change);
        return text;
    };
    // Gathers what fails no test, compatible changes and policy notes, for the suite's system-out;
    // a passing case has no element to hold them.
    std::string compatible;
    for (const TestCase &testCase : cases) {
        xml.writeStartElement("testcase");
        xml.writeAttribute("name", xmlSafe(testCase.name));
        xml.writeAttribute("classname", xmlSafe(newModel.name));
        xml.writeAttribute("time", "0");
        // Needs at least one change, since the message quotes the first; both calls below test for
        // that. Three changes give the first one's text and " and 2 more", and the body lists all
        // three.
        const auto detail = [&](const char *element, const std::vector<const Change *> &changes, const char *type) {
            xml.writeStartElement(element);
            xml.writeAttribute(
                "message", xmlSafe(findingText(*changes.front()) +
                                   (changes.size() > 1 ? " and " + std::to_string(changes.size() - 1) + " more" : "")));
            xml.writeAttribute("type", type);
            xml.writeCharacters(xmlSafe(lines(changes)));
            xml.writeEndElement();
        };
        if (!testCase.breaks.empty()) detail("failure", testCase.breaks, "breaking change");
        else if (!testCase.unread.empty()) detail("error", testCase.unread, "could not be read");
        xml.writeEndElement();
        // Runs for failed cases too, so their compatible changes are not lost.
        compatible += lines(testCase.other);
    }
    // Suppressed findings and stale entries appear only in this text and touch neither the cases
    // nor the totals.
    std::string suppressed;
    for (const SuppressedChange &s : outcome.suppressed)
        suppressed += "suppressed: " + std::string(compare::ruleInfo(s.change.rule).id) + " " + findingText(s.change) +
                      "; reason: " + s.reason + "\n";
    for (const Suppression &s : outcome.stale)
        suppressed += "stale suppression (entry " + std::to_string(s.entry) +
                      "): " + std::string(compare::ruleInfo(s.rule).id) + " " + s.type +
                      (s.member.empty() ? "" : "." + s.member) + "\n";
    // Both output elements follow the last test case, as the usual JUnit layout has them, and are
    // written even when empty.
    xml.writeTextElement("system-out", xmlSafe(compatible + suppressed));
    std::string warnings;
    for (const compare::ReadWarning &warning : outcome.comparison.warnings)
        warnings += std::string(warning.newer ? "new build: " : "old build: ") + warning.message + "\n";
    xml.writeTextElement("system-err", xmlSafe(warnings));
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    out << document.toStdString();
}

} // namespace qm::cli
