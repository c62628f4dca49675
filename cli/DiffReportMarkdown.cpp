// The report of a comparison as Markdown for a pull-request comment: the verdict first, then
// a table of the findings, the declarations folded away, the suppressed findings with their
// reasons, stale suppressions and the version policy.

#include "DiffReport.h"

#include <cctype>

namespace qm::cli {

using compare::Change;
using compare::Impact;

namespace {

// A table cell: one line, no column breaks, no markup of the library's texts.
std::string cell(const std::string &text) {
    // Works byte by byte: the bytes of a multi-byte UTF-8 character match no case and pass
    // unchanged. Thus "a|b_c" becomes "a\|b\_c".
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '|': out += "\\|"; break;
        case '\n':
        // A line break would end the table row, so it turns into a space.
        case '\r': out += ' '; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '`':
        case '*':
        case '_':
        case '[':
        case ']':
        case '\\':
            out += '\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

// Bold marks the impacts that need attention; the result is Markdown already and must not go
// through cell(), which would escape the asterisks.
const char *impactCell(Impact impact) {
    switch (impact) {
    case Impact::Breaking: return "**break**";
    case Impact::Unread: return "**not read**";
    case Impact::PolicyError: return "**policy error**";
    case Impact::PolicyNote: return "policy note";
    case Impact::Compatible: break;
    }
    return "compatible";
}

// The flag has to match the rows that follow: true where tableRow gets a reason, false where it
// gets null, or the column counts differ.
void tableHeader(std::ostream &out, bool withReason) {
    out << "| Impact | Rule | Type | Member | Change |" << (withReason ? " Reason |" : "") << "\n";
    out << "|---|---|---|---|---|" << (withReason ? "---|" : "") << "\n";
}

// Texts from the libraries and the reason pass through cell(), while the rule's id and name come
// from the rule table and are written as they are. The detail shares the last cell with the
// change.
void tableRow(std::ostream &out, const Change &change, const std::string *reason) {
    const compare::RuleInfo &rule = compare::ruleInfo(change.rule);
    out << "| " << impactCell(change.impact) << " | `" << rule.id << "` " << rule.name << " | "
        << cell(change.typeKind + " " + change.typeName) << " | " << cell(change.memberName) << " | "
        << cell(change.what + (change.detail.empty() ? "" : " (" + change.detail + ")")) << " |";
    if (reason) out << " " << cell(*reason) << " |";
    out << "\n";
}

} // namespace

void writeDiffMarkdown(const DiffOutcome &outcome, std::ostream &out) {
    const compare::Comparison &comparison = outcome.comparison;
    // Here a is the old library and b the new one.
    const auto &a = outcome.older.library.model(), &b = outcome.newer.library.model();
    out << "### Compatibility of " << cell(b.name) << " " << versionOf(b) << " with " << cell(a.name) << " "
        << versionOf(a) << "\n\n";
    std::string verdict = statusMeaning(outcome.status);
    // The test guards the first character, as statusMeaning gives an empty string for an unknown
    // status. The cast is needed because toupper is undefined for a negative char.
    if (!verdict.empty()) verdict[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(verdict[0])));
    out << "**" << verdict << "** (exit status " << outcome.status << "): " << comparison.count(Impact::Breaking)
        << " breaking, " << comparison.count(Impact::Compatible) << " compatible";
    if (!outcome.suppressed.empty()) out << ", " << outcome.suppressed.size() << " suppressed";
    out << ".\n\n";
    // Not as code: a code span would show the escapes that keep the names plain.
    out << "Old: " << cell(outcome.older.source) << ", new: " << cell(outcome.newer.source) << "\n";
    if (!comparison.complete()) {
        out << "\n> **Incomplete:** a build could not be read whole; what the reader left out is marked \"not "
               "read\", not removed or changed.\n>\n";
        // Each warning becomes a list item inside the quotation; cell() removes its line breaks,
        // so the item stays on its one quoted line.
        for (const compare::ReadWarning &warning : comparison.warnings)
            out << "> - " << (warning.newer ? "new: " : "old: ") << cell(warning.message) << "\n";
    }
    if (!comparison.empty()) {
        // The blank line separates the table from the paragraph above, which would otherwise take
        // in its header row.
        out << "\n";
        tableHeader(out, false);
        for (const Change &change : comparison.changes) tableRow(out, change, nullptr);
        std::string declarations;
        for (const Change &change : comparison.changes) {
            // A change without declarations is in the table already and adds nothing to the folded
            // block.
            if (change.oldLine.empty() && change.newLine.empty()) continue;
            // Not passed through cell(): inside a code fence the escapes would show. The "- " and
            // "+ " prefixes give the lines their colours in a diff block, and the "# " line tells
            // which change they belong to.
            declarations += "# " + change.typeName + (change.memberName.empty() ? "" : "." + change.memberName) + ": " +
                            change.what + "\n";
            if (!change.oldLine.empty()) declarations += "- " + change.oldLine + "\n";
            if (!change.newLine.empty()) declarations += "+ " + change.newLine + "\n";
        }
        if (!declarations.empty()) {
            // A fence longer than any run of backticks a declaration could hold.
            out << "\n<details><summary>Declarations</summary>\n\n````diff\n" << declarations << "````\n\n</details>\n";
        }
    } else {
        out << "\nNo changes.\n";
    }
    if (!outcome.suppressed.empty()) {
        out << "\n#### Suppressed (not counted)\n\n";
        tableHeader(out, true);
        for (const SuppressedChange &s : outcome.suppressed) tableRow(out, s.change, &s.reason);
    }
    if (!outcome.stale.empty()) {
        out << "\n#### Stale suppressions (they match nothing)\n\n";
        for (const Suppression &s : outcome.stale)
            out << "- entry " << s.entry << ": `" << compare::ruleInfo(s.rule).id << "` "
                << cell(s.type + (s.member.empty() ? "" : "." + s.member)) << ": " << cell(s.reason) << "\n";
    }
    if (outcome.policy) {
        out << "\n#### Version policy\n\n";
        // Ends with a space and no line break, so the suggested version continues the same
        // paragraph.
        if (outcome.policy->findings.empty()) out << "The version " << versionOf(b) << " fits the changes. ";
        for (const Change &finding : outcome.policy->findings)
            out << "- " << impactCell(finding.impact) << " `" << compare::ruleInfo(finding.rule).id << "` "
                << cell(finding.what + " (" + finding.detail + ")") << "\n";
        // After a list of findings the extra line break makes a blank line; without it the
        // suggested version would be drawn into the last list item.
        out << (outcome.policy->findings.empty() ? "" : "\n") << "Suggested version: **"
            << outcome.policy->suggested.text() << "**\n";
    }
}

} // namespace qm::cli
