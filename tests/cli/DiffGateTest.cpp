// quillmark-doc diff as a release gate: a build read in part is a result of its own, accepted
// breaks are suppressed with their reasons, the version policy judges the new version, and the
// CI reports are valid against the public schemas of their formats and say what the text says.

#include "CliSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

using namespace qm::cli::testing;

std::string build(const std::string &name) { return QM_FIXTURE_DIR "/diff/" + name + ".tlb"; }
const std::string Prototypes = QM_FIXTURE_DIR "/typelib/prototypes.tlb";
const std::string MembersCut = QM_FIXTURE_DIR "/typelib/members-cut.tlb";

// Output that is no JSON object yields an empty object, and missing keys then read as false, 0 or
// "". A check for 0 therefore proves little alone; the tests pair it with the exit status or with
// a non-empty expected text.
QJsonObject jsonOf(const Outcome &run) { return QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object(); }

// Joins one string field of each change, in report order, with a semicolon after every entry. An
// entry without the key still leaves its semicolon, so the result shows count and position too:
// three changes of which the first lacks the key give ";a;b;", and an empty array gives "".
std::string texts(const QJsonArray &changes, const char *key) {
    std::string out;
    for (const auto &change : changes) out += change.toObject()[key].toString().toStdString() + ";";
    return out;
}

TEST(IncompleteRead, IsAResultOfItsOwnAndNothingLeftOutIsReportedRemoved) {
    const Outcome run = runDoc({"diff", Prototypes, MembersCut, "--json"});
    // Status 5 stands for a comparison that is incomplete; it is neither the 4 of a break nor the
    // 2 of a file that is refused.
    EXPECT_EQ(run.status, 5) << run.err;
    const QJsonObject report = jsonOf(run);
    EXPECT_FALSE(report["complete"].toBool());
    const QJsonArray warnings = report["warnings"].toArray();
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings[0].toObject()["build"].toString(), "new");
    EXPECT_NE(warnings[0].toObject()["message"].toString().indexOf("DWidgetEvents"), -1);
    EXPECT_EQ(report["breaking"].toInt(), 0);
    // The type once, then each member the old build has and the cut one lacks.
    EXPECT_EQ(texts(report["changes"].toArray(), "rule"), "QM-I001;QM-I001;QM-I001;QM-I001;");
    // The leading semicolon is the entry for the type itself, which names no member.
    EXPECT_EQ(texts(report["changes"].toArray(), "member"), ";Changed;Closing;Captioned;");
    // Entry 1 is the first member, Changed. Its detail keeps what the difference would have been
    // called had the read been whole.
    EXPECT_EQ(report["changes"].toArray()[1].toObject()["detail"].toString(), "seen as member removed");

    const Outcome text = runDoc({"diff", Prototypes, MembersCut});
    // "seen as " is 8 characters long, so the first "member removed" must be the one inside that
    // phrase: a plain removal printed earlier would move the left side forward. If both texts were
    // missing, npos and npos + 8 would differ and the check would still fail.
    EXPECT_EQ(text.out.find("member removed"), text.out.find("seen as member removed") + 8) << text.out;
    EXPECT_LT(text.out.find("INCOMPLETE"), text.out.find("Dispinterface DWidgetEvents")) << text.out;
}

// A type whose name could not be read has a stand-in name: it is neither removed nor added, and
// what other types say of it (a class's event interface) is not read either.
TEST(IncompleteRead, ATypeWithoutItsNameIsNotReportedRemoved) {
    const Outcome run = runDoc({"diff", Prototypes, QM_FIXTURE_DIR "/typelib/name-cut.tlb", "--json"});
    EXPECT_EQ(run.status, 5) << run.err;
    const QJsonObject report = jsonOf(run);
    EXPECT_EQ(report["breaking"].toInt(), 0) << run.out;
    EXPECT_EQ(report["compatible"].toInt(), 0) << run.out;
    EXPECT_EQ(texts(report["changes"].toArray(), "type"), "DWidgetEvents;Widget;Widget;Widget;Type12;");
    EXPECT_EQ(runDoc({"diff", Prototypes, QM_FIXTURE_DIR "/typelib/name-cut.tlb", "--allow-incomplete"}).status, 0);
}

TEST(IncompleteRead, TheSameCutBuildTwiceIsNoCleanComparison) {
    // The two inputs are the same file, so no difference can cause the 5: it comes from the state
    // of the read alone.
    EXPECT_EQ(runDoc({"diff", MembersCut, MembersCut}).status, 5);
    // Accepted, what was read whole decides: nothing changed there.
    EXPECT_EQ(runDoc({"diff", MembersCut, MembersCut, "--allow-incomplete"}).status, 0);
    EXPECT_EQ(runDoc({"diff", Prototypes, MembersCut, "--allow-incomplete"}).status, 0);
    // The counterpart with whole files: the same report has to say complete and carry no warnings.
    const QJsonObject complete = jsonOf(runDoc({"diff", build("base"), build("base"), "--json"}));
    EXPECT_TRUE(complete["complete"].toBool());
    EXPECT_TRUE(complete["warnings"].toArray().isEmpty());
}

// Suppression files: each row writes one and names what the comparison then reports.
struct SuppressionCase {
    // Becomes the last part of the test's name, so it must be unique among the rows and hold only
    // letters, digits and underscores.
    const char *name;
    // The content to write, not a path.
    const char *file;
    // 0 when every break is suppressed, 4 when one remains, 2 when the file is refused.
    int status;
    const char *suppressedRules; // rules of the suppressed changes, in order
    // How many entries of the file matched no change.
    int stale;
    // Must be "" for an accepted file, never null: the test reads its first character to choose
    // which checks apply.
    const char *error; // part of the message on standard error, when the file is refused
};

class Suppressions : public ::testing::TestWithParam<SuppressionCase> {
protected:
    // GoogleTest builds a new fixture for each row, so each row writes its suppressions.json
    // through a Scratch of its own.
    Scratch scratch;
};

TEST_P(Suppressions, AreAppliedOrRefusedWithTheirReason) {
    const std::string file = scratch.file("suppressions.json");
    writeFile(file, GetParam().file);
    // The builds are the same for each row, so only the file decides the outcome. They give one
    // QM-B007 and two QM-B008, as the first row shows by suppressing all three and reaching status
    // 0.
    const Outcome run = runDoc({"diff", build("base"), build("member-removed"), "--suppressions", file, "--json"});
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    // A refusal must name both the problem and the file, and print no report at all; there is then
    // nothing to parse, hence the early return.
    if (*GetParam().error) {
        EXPECT_NE(run.err.find(GetParam().error), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(file), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
        return;
    }
    const QJsonObject report = jsonOf(run);
    EXPECT_EQ(texts(report["suppressed"].toArray(), "rule"), GetParam().suppressedRules);
    EXPECT_EQ(report["staleSuppressions"].toArray().size(), GetParam().stale);
}

// The first row gives one rule by identifier and one by name, and writes the type in lower case,
// so both spellings and the case-blind match are covered. In the second, "Caption" takes the two
// slot changes but leaves the removal of Move, so the status stays 4. The third suppresses
// nothing: status 4 again, with one stale entry.
INSTANTIATE_TEST_SUITE_P(
    Files, Suppressions,
    ::testing::Values(
        SuppressionCase{"the_removal_and_its_slot_shifts",
                        R"({"suppressions": [
                            {"rule": "QM-B007", "type": "IShape", "member": "Move", "reason": "never shipped"},
                            {"rule": "vtable-slot-changed", "type": "ishape", "reason": "never shipped"}]})",
                        0, "QM-B007;QM-B008;QM-B008;", 0, ""},
        // A property's accessors are matched by the property's name.
        SuppressionCase{"one_accessor_pair_by_its_name",
                        R"({"suppressions": [{"rule": "QM-B008", "type": "IShape", "member": "Caption",
                            "reason": "r"}]})",
                        4, "QM-B008;QM-B008;", 0, ""},
        SuppressionCase{"one_that_matches_nothing_is_stale",
                        R"({"suppressions": [{"rule": "QM-B015", "type": "Colour", "reason": "r"}]})", 4, "", 1, ""},
        SuppressionCase{"no_reason", R"({"suppressions": [{"rule": "QM-B007", "type": "IShape"}]})", 2, "", 0,
                        "entry 1 has no \"reason\""},
        SuppressionCase{"an_empty_reason",
                        R"({"suppressions": [{"rule": "QM-B007", "type": "IShape", "reason": " "}]})", 2, "", 0,
                        "\"reason\" is empty"},
        SuppressionCase{"an_unknown_rule",
                        R"({"suppressions": [{"rule": "QM-B999", "type": "IShape", "reason": "r"}]})", 2, "", 0,
                        "names no rule: \"QM-B999\""},
        SuppressionCase{"a_gap_in_the_read", R"({"suppressions": [{"rule": "QM-I001", "type": "X", "reason": "r"}]})",
                        2, "", 0, "QM-I001 cannot be suppressed"},
        SuppressionCase{"a_misspelt_key", R"({"suppressions": [{"rule": "QM-B007", "typ": "IShape", "reason": "r"}]})",
                        2, "", 0, "unknown key \"typ\""},
        SuppressionCase{"no_json", "rule QM-B007", 2, "", 0, "is no JSON"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Suppressions, AMissingFileIsNamed) {
    // Comparing base with itself would give 0, so the 2 can only come from the missing file.
    const Outcome run = runDoc({"diff", build("base"), build("base"), "--suppressions", "/nonexistent/s.json"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("/nonexistent/s.json"), std::string::npos) << run.err;
}

struct PolicyCase {
    // Name of the new build as build() takes it; it also serves as the test's name.
    const char *newer;
    int status;
    // Expected policy rules in the form texts() returns, "" for none.
    const char *findings;
    const char *suggested;
};

class VersionPolicy : public ::testing::TestWithParam<PolicyCase> {};

TEST_P(VersionPolicy, JudgesTheNewVersionAndSuggestsOne) {
    const Outcome run = runDoc({"diff", build("base"), build(GetParam().newer), "--policy", "--json"});
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    const QJsonObject policy = jsonOf(run)["policy"].toObject();
    EXPECT_EQ(texts(policy["findings"].toArray(), "rule"), GetParam().findings);
    EXPECT_EQ(policy["suggestedVersion"].toString().toStdString(), GetParam().suggested);
}

// Base compared with itself suggests 1.0. From there a break raises the major number to 2.0, and
// an addition the minor one to 1.1. Only the break turns the status into 6; the note QM-P002
// leaves it at 3.
INSTANTIATE_TEST_SUITE_P(Versions, VersionPolicy,
                         ::testing::Values(
                             // A break under the same major version reaches every client.
                             PolicyCase{"vtable-inserted", 6, "QM-P001;", "2.0"},
                             // An addition without a minor step is only a note.
                             PolicyCase{"type-added", 3, "QM-P002;", "1.1"},
                             PolicyCase{"library-version", 3, "", "1.1"}, PolicyCase{"base", 0, "", "1.0"}),
                         [](const auto &row) {
                             std::string name = row.param.newer;
                             // GoogleTest does not accept hyphens in test names: "type-added"
                             // becomes "type_added".
                             for (char &c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST(VersionPolicy, AnAcceptedPolicyFindingIsSuppressedLikeAnyOther) {
    // A plain TEST does not derive from the parameterised fixture, so it needs its own scratch
    // folder.
    Scratch scratch;
    const std::string file = scratch.file("s.json");
    writeFile(file, R"({"suppressions": [{"rule": "QM-P001", "type": "Versions", "reason": "a preview build"}]})");
    const Outcome run =
        runDoc({"diff", build("base"), build("vtable-inserted"), "--policy", "--suppressions", file, "--json"});
    // Without the entry this comparison ends with 6. Suppressing the policy finding uncovers the 4
    // of the inserted slot itself, which the entry does not cover.
    EXPECT_EQ(run.status, 4) << run.err;
    EXPECT_EQ(texts(jsonOf(run)["suppressed"].toArray(), "reason"), "a preview build;");
}

// The CI reports, checked by the validators of their formats against copies of the public schemas.
class CiReports : public ::testing::Test {
protected:
    // Saves the report to a file because the validators take a path, and returns that path. The
    // status depends on the builds, so only 1, the status for wrong arguments, is ruled out here.
    // A second call with the same name replaces the earlier report.
    std::string report(const std::string &older, const std::string &newer, const char *format, const char *name) {
        const Outcome run = runDoc({"diff", older, newer, "--format", format, "--policy"});
        EXPECT_NE(run.status, 1) << run.err;
        const std::string path = scratch.file(name);
        writeFile(path, run.out);
        return path;
    }
    Scratch scratch;
};

// Ends in a slash, as the schema file names are appended directly.
const std::string Schemas = QM_FIXTURE_DIR "/diff/schemas/";

TEST_F(CiReports, SarifIsValidAgainstItsSchema) {
    // Covers a break and an incomplete read. The explicit std::pair on the first element fixes the
    // list's type, which lets the second be plain braces.
    for (const auto &[older, newer] : {std::pair{build("base"), build("vtable-inserted")}, {Prototypes, MembersCut}}) {
        const std::string sarif = report(older, newer, "sarif", "report.sarif");
        // The script gets the schema as argument 1 and the report as argument 2, while validate()
        // wants the report first. An invalid report raises an exception, so python3 exits with a
        // non-zero status. The script stands in single quotes for the shell and must contain none
        // itself.
        const std::string check = "python3 -c 'import json, sys, jsonschema; "
                                  "jsonschema.validate(json.load(open(sys.argv[2])), json.load(open(sys.argv[1])))' '" +
                                  Schemas + "sarif-2.1.0-rtm.5.json' '" + sarif + "'";
        EXPECT_EQ(std::system(check.c_str()), 0) << readFile(sarif);
        const QJsonObject run =
            QJsonDocument::fromJson(QByteArray::fromStdString(readFile(sarif))).object()["runs"].toArray()[0].toObject();
        // More than 50 rules for so few findings: the driver lists the rule table, not just the
        // rules that were broken.
        EXPECT_GT(run["tool"].toObject()["driver"].toObject()["rules"].toArray().size(), 50);
    }
}

TEST_F(CiReports, JunitIsValidAgainstItsSchema) {
    for (const auto &[older, newer] : {std::pair{build("base"), build("vtable-inserted")}, {Prototypes, MembersCut}}) {
        const std::string junit = report(older, newer, "junit", "report.xml");
        // xmllint reports on standard error even when the file validates, so that stream is
        // dropped; a failure prints the report itself instead.
        const std::string check = "xmllint --noout --schema '" + Schemas + "JUnit.xsd' '" + junit + "' 2>/dev/null";
        EXPECT_EQ(std::system(check.c_str()), 0) << readFile(junit);
    }
}

// Every format names the same findings by the same rules, and the same status.
TEST_F(CiReports, EveryFormatSaysTheSame) {
    const std::string sarif = readFile(report(build("base"), build("member-removed"), "sarif", "a.sarif"));
    const std::string junit = readFile(report(build("base"), build("member-removed"), "junit", "a.xml"));
    const std::string markdown = readFile(report(build("base"), build("member-removed"), "markdown", "a.md"));
    const std::string text = readFile(report(build("base"), build("member-removed"), "text", "a.txt"));
    const std::string json = readFile(report(build("base"), build("member-removed"), "json", "a.json"));
    for (const std::string *out : {&sarif, &junit, &markdown, &text, &json}) {
        // Two rules of the comparison, one of the version policy, and the version it suggests.
        for (const char *expected : {"QM-B007", "QM-B008", "QM-P001", "2.0"})
            EXPECT_NE(out->find(expected), std::string::npos) << expected << " in\n" << *out;
    }
    // Each format words the status in its own way. The searches in SARIF and JSON include the
    // space after the colon, so they depend on the indented layout as well.
    EXPECT_NE(sarif.find("\"exitCode\": 6"), std::string::npos) << sarif;
    EXPECT_NE(junit.find("<property name=\"status\" value=\"6\"/>"), std::string::npos) << junit;
    EXPECT_NE(markdown.find("(exit status 6)"), std::string::npos) << markdown;
    EXPECT_NE(text.find("Exit status 6"), std::string::npos) << text;
    EXPECT_NE(json.find("\"status\": 6"), std::string::npos) << json;
    // Failures are counted by type, not by finding: the removal and the slot changes of IShape
    // make one.
    EXPECT_NE(junit.find("failures=\"2\""), std::string::npos) << junit; // IShape and the library's policy
}

TEST(DiffArguments, FormatsAndOptionsAreChecked) {
    // Both builds are readable and equal, so the 1 comes from the arguments alone: an unknown
    // format, then two options that lack their value. A suppression file that is named but missing
    // gives 2 instead.
    EXPECT_EQ(runDoc({"diff", build("base"), build("base"), "--format", "yaml"}).status, 1);
    EXPECT_EQ(runDoc({"diff", build("base"), build("base"), "--format"}).status, 1);
    EXPECT_EQ(runDoc({"diff", build("base"), build("base"), "--suppressions"}).status, 1);
}

} // namespace
