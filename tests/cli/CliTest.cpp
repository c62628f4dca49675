// Runs the built quillmark-doc as a user would and checks what it prints and how it exits.

#include "CliSupport.h"
#include "DumpJson.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace qm::cli::testing;
namespace fs = std::filesystem;

// Each test runs the built program through runDoc and judges its exit status and captured streams,
// except the escaping table, which calls escapeLineText directly. Dump output goes through
// parseJson, at picks one value out of it by path, and matches holds that value against a JSON
// fragment, so a table row names only a path and the keys it checks. The dump of the prototypes
// library is made once and shared through prototypesDump; other dumps are made anew for each call.
// The fixture paths must stay in this order, as the later three are built from the first.
const std::string Fixtures = QM_FIXTURE_DIR "/typelib/";
const std::string Prototypes = Fixtures + "prototypes.tlb";
const std::string HelpStrings = Fixtures + "helpstrings.tlb";
const std::string Importer = Fixtures + "importer.tlb";

// ---- JSON helpers ---------------------------------------------------------------------------

QJsonValue parseJson(const std::string &text, QString *error = nullptr) {
    QJsonParseError parse{};
    // The brackets let a fragment be a bare string, number or null as well as an object, since the
    // document itself is always an array then.
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString("[" + text + "]"), &parse);
    if (parse.error != QJsonParseError::NoError) {
        // One is taken off the offset for the bracket added in front, so that the position counts
        // from the start of the caller's text.
        if (error) *error = parse.errorString() + " at " + QString::number(parse.offset - 1);
        return QJsonValue(QJsonValue::Undefined);
    }
    // Empty text becomes "[]", which parses without error and has no element 0, so the result is
    // Undefined while the error stays unset.
    return document.array().at(0);
}

std::string jsonText(const QJsonValue &value) {
    // Inside an array an Undefined value would turn into null, so it is named here to keep a
    // missing key apart from a stored null in failure messages.
    if (value.isUndefined()) return "(missing)";
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts off the brackets of the wrapping array: "[42]" has four characters, and the two from
    // index 1 are "42".
    return text.mid(1, text.size() - 2).toStdString();
}

// Follows a path of object keys, array indexes and "@Name" (the first element whose "name" is
// Name; "@Name#k" the k-th such, from 0). Undefined when any step is missing.
QJsonValue at(QJsonValue value, const std::string &path) {
    // An empty path has no steps, so the value comes back whole; the LibraryHeader row uses this
    // to check the top of the dump.
    std::istringstream steps(path);
    for (std::string step; std::getline(steps, step, '/');) {
        if (step.empty()) continue;
        if (step.front() == '@') {
            // For "@Caption#1" the hash is at 8, so the name is the 7 characters from 1,
            // "Caption", and skip is 1. Without a hash the name runs to the end and skip is 0.
            const auto hash = step.find('#');
            const QString name =
                QString::fromStdString(step.substr(1, hash == std::string::npos ? std::string::npos : hash - 1));
            int skip = hash == std::string::npos ? 0 : std::stoi(step.substr(hash + 1));
            QJsonValue found(QJsonValue::Undefined);
            // The name is compared first, so skip counts down only on elements of that name. With
            // skip at 1 the first Caption lowers it to 0 and the second one is taken. Too few
            // matches leave found Undefined.
            for (const QJsonValue element : value.toArray())
                if (element.toObject().value("name").toString() == name && skip-- == 0) {
                    found = element;
                    break;
                }
            value = found;
        } else if (value.isArray()) {
            // The step must be a number here, as std::stoi throws on anything else. An index past
            // the end gives Undefined.
            value = value.toArray().at(std::stoi(step));
        } else {
            // A step into a string, number or null finds nothing, because toObject gives an empty
            // object for them.
            value = value.toObject().value(QString::fromStdString(step));
        }
        if (value.isUndefined()) break;
    }
    return value;
}

// Expected objects name only the keys they care about; arrays must match element by element.
bool matches(const QJsonValue &actual, const QJsonValue &expected) {
    // The comparison is one-sided, so the arguments must not be swapped: expected {"vt": 8}
    // matches an actual {"vt": 8, "pointerLevel": 0}, but not the other way round. The same holds
    // for objects nested in arrays, since each level calls matches again in the same order.
    if (expected.isObject()) {
        if (!actual.isObject()) return false;
        const QJsonObject have = actual.toObject(), want = expected.toObject();
        for (auto it = want.begin(); it != want.end(); ++it)
            if (!have.contains(it.key()) || !matches(have.value(it.key()), it.value())) return false;
        return true;
    }
    if (expected.isArray()) {
        const QJsonArray have = actual.toArray(), want = expected.toArray();
        // toArray gives an empty array for a value that is none, so without the isArray test a
        // missing "warnings" would pass for the expected [].
        if (!actual.isArray() || have.size() != want.size()) return false;
        for (qsizetype i = 0; i < want.size(); ++i)
            if (!matches(have.at(i), want.at(i))) return false;
        return true;
    }
    // Type and value must both agree, so 1 does not match "1" or true. Two Undefined values are
    // equal, which is why the caller must rule out an expectation that failed to parse.
    return actual == expected;
}

// The checks are EXPECT and not ASSERT because an ASSERT can only return from a function without a
// result. After a failed run the caller goes on with whatever was parsed, often Undefined, and its
// own checks then fail too.
QJsonValue dumpOf(const std::string &file) {
    const Outcome run = runDoc({"dump", file});
    EXPECT_EQ(run.status, 0) << run.err;
    QString error;
    const QJsonValue json = parseJson(run.out, &error);
    EXPECT_TRUE(json.isObject()) << "dump of " << file << " is no JSON object: " << error.toStdString();
    return json;
}

// The program runs at the first call only and later callers share the same value. A failed dump is
// therefore reported in the test that asked first, while later ones merely see a value that lacks
// what they look for.
const QJsonValue &prototypesDump() {
    static const QJsonValue json = dumpOf(Prototypes);
    return json;
}

// ---- exit statuses --------------------------------------------------------------------------

struct StatusCase {
    // Becomes the last part of the test's name, so it must be unique in the table and made of
    // letters, digits and underscores.
    const char *name;
    std::vector<std::string> args; // "<good>", "<missing>" and "<truncated>" stand for files
    int status;
    // An empty fragment is found in any text, so "" leaves that stream unchecked by the search.
    std::string inStdout, inStderr; // expected fragments, the same stand-ins allowed
};

class ExitStatus : public testing::TestWithParam<StatusCase> {};

TEST_P(ExitStatus, IsTheDocumentedOne) {
    const Scratch scratch;
    // A quote and a space in the names: they reach the program untouched only without a shell.
    const std::string missing = scratch.file("it's missing.tlb");
    const std::string truncated = scratch.file("it's truncated.tlb");
    const std::string whole = readFile(Prototypes);
    // readFile returns an empty string for a missing file, and half of nothing would make the
    // truncated case an empty file. Past this line the cut file holds at least 500 bytes of real
    // data.
    ASSERT_GT(whole.size(), 1000U) << "fixture missing: " << Prototypes;
    writeFile(truncated, whole.substr(0, whole.size() / 2));

    const auto substitute = [&](const std::string &text) {
        if (text == "<good>") return Prototypes;
        if (text == "<missing>") return missing;
        if (text == "<truncated>") return truncated;
        return text;
    };
    std::vector<std::string> args;
    for (const std::string &arg : GetParam().args) args.push_back(substitute(arg));

    const Outcome run = runDoc(args);
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_NE(run.out.find(substitute(GetParam().inStdout)), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(substitute(GetParam().inStderr)), std::string::npos) << run.err;
    if (GetParam().status == 0) {
        // Success has to be silent on the error stream, which the fragment search above cannot
        // show when the fragment is empty.
        EXPECT_EQ(run.err, "");
    }
    // A dump that fails leaves nothing half-written behind.
    if (GetParam().status != 0 && !GetParam().args.empty() && GetParam().args[0] == "dump") {
        // This covers wrong usage of dump as well as unreadable files. The NoArguments row has no
        // args[0], hence the test for empty args before it is read.
        EXPECT_EQ(run.out, "");
    }
}

// Status 1 goes with calls that are wrong in themselves and 2 with a file that is missing or cut
// short. The document rows all expect failure, so their relative output names are never meant to
// be written.
INSTANTIATE_TEST_SUITE_P(
    Table, ExitStatus,
    testing::Values(
        StatusCase{"NoArguments", {}, 1, "", "Usage"}, StatusCase{"UnknownCall", {"frobnicate"}, 1, "", "'frobnicate'"},
        StatusCase{"DumpWithoutFile", {"dump"}, 1, "", "Usage"},
        StatusCase{"DumpWithTwoFiles", {"dump", "<good>", "<good>"}, 1, "", "Usage"},
        StatusCase{"HelpGoesToStandardOutput", {"--help"}, 0, "declarations FILE", ""},
        StatusCase{"DocumentWithoutFormat", {"document", "<good>", "-o", "out.pdf"}, 1, "", "--format"},
        StatusCase{
            "DocumentUnknownFormat", {"document", "<good>", "--format", "doc", "-o", "out.doc"}, 1, "", "--format"},
        StatusCase{"DocumentWithoutOutput", {"document", "<good>", "--format", "pdf"}, 1, "", "-o OUT"},
        StatusCase{
            "DocumentMissingFile", {"document", "<missing>", "--format", "txt", "-o", "out.txt"}, 2, "", "<missing>"},
        StatusCase{"DocumentTruncatedFile",
                   {"document", "<truncated>", "--format", "txt", "-o", "out.txt"},
                   2,
                   "",
                   "<truncated>"},
        StatusCase{"DumpMissingFile", {"dump", "<missing>"}, 2, "", "<missing>"},
        StatusCase{"DumpTruncatedFile", {"dump", "<truncated>"}, 2, "", "<truncated>"},
        StatusCase{"DeclarationsMissingFile", {"declarations", "<missing>"}, 2, "", "<missing>"},
        StatusCase{"DeclarationsTruncatedFile", {"declarations", "<truncated>"}, 2, "", "<truncated>"},
        StatusCase{"DumpGoodFile", {"dump", "<good>"}, 0, "\"Prototypes\"", ""},
        StatusCase{"DeclarationsGoodFile", {"declarations", "<good>"}, 0, "SizeEnum\t", ""}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- dump -----------------------------------------------------------------------------------

struct DumpCase {
    const char *name;
    const char *path;     // see at()
    const char *expected; // JSON; objects list only the keys checked
};

class DumpOfPrototypes : public testing::TestWithParam<DumpCase> {};

TEST_P(DumpOfPrototypes, HoldsTheStoredValue) {
    QString error;
    const QJsonValue expected = parseJson(GetParam().expected, &error);
    // A typing error in the table is reported as such here. It must stop the test, since an
    // Undefined expectation would equal an Undefined actual value and a wrong path could then
    // pass.
    ASSERT_FALSE(expected.isUndefined()) << "bad expectation: " << error.toStdString();
    const QJsonValue actual = at(prototypesDump(), GetParam().path);
    EXPECT_TRUE(matches(actual, expected))
        << GetParam().path << "\n  is:       " << jsonText(actual) << "\n  expected: " << GetParam().expected;
}

// Rows that expect an object check a few keys, while rows that expect an array also fix its length
// and order. VariablesAfterFunctions relies on that: six entries, each known by its name, with
// Version twice because its get and its put are stored separately. Caption#0 and Caption#1 tell
// such a pair apart, with the same memid and a different invkind.
INSTANTIATE_TEST_SUITE_P(
    Table, DumpOfPrototypes,
    testing::Values(
        DumpCase{"LibraryHeader", "",
                 R"({"name": "Prototypes", "guid": "{7E570100-0000-4000-8000-000000000000}", "major": 1, "minor": 2,
                     "lcid": 1033, "syskind": 1, "helpfile": "", "warnings": [],
                     "description": "Quillmark prototypes: every declaration form in one library"})"},
        DumpCase{
            "ImportedLibrary", "imports",
            R"([{"guid": "{00020430-0000-0000-C000-000000000046}", "major": 2, "minor": 0, "file": "stdole2.tlb"}])"},
        DumpCase{
            "EnumHeader", "types/@SizeEnum",
            R"({"kind": 0, "guid": "{7E570101-0000-4000-8000-000000000000}", "description": "Sizes a widget can take"})"},
        DumpCase{"EnumConstant", "types/@NegativeEnum/members/@MinLong",
                 R"({"invkind": 32, "value": {"vt": 3, "value": -2147483648}, "params": []})"},
        DumpCase{"CArrayBounds", "types/@Shape/members/@Grid/type",
                 R"({"vt": 3, "pointerLevel": 0, "array": true,
                     "bounds": [{"elements": 2, "lowerBound": 0}, {"elements": 3, "lowerBound": 0}]})"},
        DumpCase{"SafeArray", "types/@Shape/members/@Labels/type", R"({"vt": 8, "pointerLevel": 0, "array": true})"},
        DumpCase{"LocalTypeThroughPointer", "types/@Shape/members/@Next/type",
                 R"({"vt": 29, "pointerLevel": 1, "array": false, "name": "Point"})"},
        DumpCase{"ImportedTypeNamesItsLibrary", "types/@Shape/members/@Color/type",
                 R"({"vt": 29, "name": "OLE_COLOR", "library": "stdole"})"},
        DumpCase{"AliasOfAlias", "types/@PointAlias2", R"({"kind": 6, "aliasOf": {"vt": 29, "name": "PointAlias"}})"},
        DumpCase{"PropertyGetIsOneEntry", "types/@IWidget/members/@Caption#0", R"({"memid": 5, "invkind": 2})"},
        DumpCase{"PropertyPutIsAnother", "types/@IWidget/members/@Caption#1", R"({"memid": 5, "invkind": 4})"},
        DumpCase{"OptionalWithDefault", "types/@IWidget/members/@Add/params/1",
                 R"({"name": "Index", "optional": true, "hasDefault": true, "default": {"vt": 3, "value": 0}})"},
        DumpCase{"OptionalWithoutDefault", "types/@IWidget/members/@Move/params/1",
                 R"({"name": "Top", "optional": true, "hasDefault": false, "default": null,
                     "type": {"vt": 12, "pointerLevel": 1}})"},
        DumpCase{"StringDefault", "types/@IWidget/members/@Greet/params/0/default", R"({"vt": 8, "value": "hello"})"},
        DumpCase{"RetvalParameterAsStored", "types/@IWidget/members/@Add/params/2",
                 R"({"name": "Result", "flags": 10, "type": {"vt": 3, "pointerLevel": 1}})"},
        DumpCase{"ReadOnlyVariable", "types/@DSettings/members/@Name", R"({"invkind": 2, "type": {"vt": 8}})"},
        DumpCase{"VariablesAfterFunctions", "types/@DSettings/members",
                 R"([{"name": "Save"}, {"name": "Lookup"}, {"name": "Version", "invkind": 2},
                     {"name": "Version", "invkind": 4}, {"name": "Count", "invkind": 6}, {"name": "Name"}])"},
        DumpCase{"ClassInterfaces", "types/@Widget/implements",
                 R"([{"type": {"name": "IWidget"}, "flags": 1}, {"type": {"name": "IWidget2"}, "flags": 0},
                     {"type": {"name": "DWidgetEvents"}, "flags": 3}])"},
        DumpCase{"ImportedBaseInterface", "types/@IRaw/implements",
                 R"([{"type": {"vt": 29, "name": "IUnknown", "library": "stdole"}}])"}),
    [](const auto &row) { return std::string(row.param.name); });

// Every type description in a member, parameter, alias or implemented interface is complete.
void expectTypeDesc(const QJsonValue &desc, const std::string &where) {
    // A description that is missing or no object becomes an empty object here, so it fails the key
    // checks instead of being passed over.
    const QJsonObject object = desc.toObject();
    EXPECT_TRUE(object.value("vt").isDouble() && object.value("pointerLevel").isDouble() &&
                object.value("array").isBool())
        << where << ": " << jsonText(desc);
    // This holds only where references resolve. An unresolved import has a null name, as the
    // DumpImports test shows, so such a dump must not be put through this check.
    if (object.value("vt").toInt() == 29) {
        EXPECT_TRUE(object.value("name").isString()) << where << ": " << jsonText(desc);
    }
}

TEST(DumpKeys, EveryTypeAndMemberHasTheDocumentedKeys) {
    const QJsonArray types = prototypesDump().toObject().value("types").toArray();
    // The loops below check nothing when the list is empty, so a dump without types has to fail
    // first.
    ASSERT_GT(types.size(), 10);
    for (const QJsonValue typeValue : types) {
        const QJsonObject type = typeValue.toObject();
        const std::string name = type.value("name").toString().toStdString();
        // The default of -1 keeps a missing kind apart from 0, which is a real kind: SizeEnum has
        // it.
        const int kind = type.value("kind").toInt(-1);
        for (const char *key : {"name", "kind", "guid", "description", "flags", "members"})
            EXPECT_TRUE(type.contains(key)) << name << " lacks " << key;
        // The check runs both ways: these three kinds must have the key even if its list is empty,
        // and other kinds must not have it.
        EXPECT_EQ(type.contains("implements"), kind == 3 || kind == 4 || kind == 5) << name;
        EXPECT_EQ(type.contains("aliasOf"), kind == 6) << name;
        if (kind == 6) expectTypeDesc(type.value("aliasOf"), name);
        // For a type without the key, toArray gives an empty array and the loop does nothing.
        for (const QJsonValue impl : type.value("implements").toArray())
            expectTypeDesc(impl.toObject().value("type"), name);

        for (const QJsonValue memberValue : type.value("members").toArray()) {
            const QJsonObject member = memberValue.toObject();
            const std::string where = name + "." + member.value("name").toString().toStdString();
            for (const char *key : {"name", "memid", "invkind", "description", "type", "params"})
                EXPECT_TRUE(member.contains(key)) << where << " lacks " << key;
            // Only entries with invkind 32, such as the constant MinLong, carry a value; on others
            // the key must be absent and not just null.
            EXPECT_EQ(member.contains("value"), member.value("invkind").toInt() == 32) << where;
            expectTypeDesc(member.value("type"), where);
            for (const QJsonValue paramValue : member.value("params").toArray()) {
                const QJsonObject param = paramValue.toObject();
                for (const char *key : {"name", "optional", "hasDefault", "default", "type", "flags"})
                    EXPECT_TRUE(param.contains(key)) << where << " parameter lacks " << key;
                // The key exists in either case, as checked above. With hasDefault true it holds
                // an object of vt and value, as for Index of Add; otherwise it is no object, as
                // the null for Top of Move.
                EXPECT_EQ(param.value("default").isObject(), param.value("hasDefault").toBool()) << where;
                expectTypeDesc(param.value("type"), where);
            }
        }
    }
}

// Dumps the same bytes from two places, so that the only difference is whether prototypes.tlb lies
// in the same folder. The first dump proves that the reference can be resolved, which gives the
// failure in the second its meaning.
TEST(DumpImports, ReferencesIntoAnUnavailableLibraryNameTheirFailure) {
    const Scratch scratch;
    const std::string alone = scratch.file("importer.tlb"); // without prototypes.tlb beside it
    const std::string bytes = readFile(Importer);
    ASSERT_FALSE(bytes.empty()) << "fixture missing: " << Importer;
    writeFile(alone, bytes);

    const std::string field = "types/@Placement/members/@Where/type";
    EXPECT_TRUE(
        matches(at(dumpOf(Importer), field), parseJson(R"({"vt": 29, "name": "Point", "library": "Prototypes"})")));
    // dumpOf expects status 0 here too: a reference that cannot be followed is noted in its place
    // and does not fail the dump.
    const QJsonValue unresolved = at(dumpOf(alone), field);
    // isNull is false for Undefined, so the name key must be present and hold null.
    EXPECT_TRUE(unresolved.toObject().value("name").isNull()) << jsonText(unresolved);
    EXPECT_TRUE(unresolved.toObject().value("unresolved").toString().contains("prototypes.tlb"))
        << jsonText(unresolved);
}

TEST(DumpStrings, LineBreaksInHelpStringsSurviveTheRoundTrip) {
    const QJsonValue json = dumpOf(HelpStrings);
    // The parser has already decoded the JSON escapes, so real line breaks are compared. The
    // second string shows that a carriage return before the line feed is kept and not folded into
    // one character.
    EXPECT_EQ(at(json, "types/@Mode/description").toString().toStdString(),
              "An enum with a two-line help string\nSecond line");
    EXPECT_EQ(at(json, "types/@IHelpful/members/@CarriageReturn/description").toString().toStdString(),
              "Windows line break\r\nafter it");
}

// ---- declarations ---------------------------------------------------------------------------

struct LineCase {
    const char *name;
    // A std::string and not a char pointer, because the OtherControls row ends in a zero byte and
    // has to give its length of 4 explicitly.
    std::string text;
    std::string expected;
};

class DeclarationLineText : public testing::TestWithParam<LineCase> {};

TEST_P(DeclarationLineText, StaysOnOneLine) {
    EXPECT_EQ(qm::cli::escapeLineText(GetParam().text), GetParam().expected);
}

// Backslashes are doubled so that the result stays unambiguous: a tab becomes \t, while a
// backslash and a t already in the text become \\t. Controls without a short form get \x and two
// upper-case hex digits, 0x7F among them, and the bytes of UTF-8 letters stay as they are.
INSTANTIATE_TEST_SUITE_P(
    Table, DeclarationLineText,
    testing::Values(LineCase{"Plain", "Public Enum Mode", "Public Enum Mode"},
                    LineCase{"Backslash", R"('C:\Temp\')", R"('C:\\Temp\\')"},
                    LineCase{"WindowsLineBreak", "'one\r\ntwo'", R"('one\r\ntwo')"}, LineCase{"Tab", "a\tb", R"(a\tb)"},
                    LineCase{"OtherControls", std::string("\x01\x1f\x7f\0", 4), R"(\x01\x1F\x7F\x00)"},
                    LineCase{"Utf8PassesThrough", "caf\xC3\xA9", "caf\xC3\xA9"}),
    [](const auto &row) { return std::string(row.param.name); });

// Each output line is a type of the library, one tab, and text without raw control characters.
void expectWellFormedLines(const std::string &file) {
    // The type names come from a dump of the same file, so the two commands are checked against
    // each other.
    std::set<std::string> typeNames;
    for (const QJsonValue type : dumpOf(file).toObject().value("types").toArray())
        typeNames.insert(type.toObject().value("name").toString().toStdString());

    const Outcome run = runDoc({"declarations", file});
    ASSERT_EQ(run.status, 0) << run.err;
    // Must come before back(), which is undefined on an empty string, and keeps the loop below
    // from passing without a line.
    ASSERT_FALSE(run.out.empty());
    EXPECT_EQ(run.out.back(), '\n');
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);) {
        // The first tab is the separator. A second raw tab would land in the text part and fail
        // there as a control character.
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos) << line;
        EXPECT_TRUE(typeNames.count(line.substr(0, tab))) << line;
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would count as below
        // 0x20 without the cast.
        for (const char c : line.substr(tab + 1))
            EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20) << "raw control character in: " << line;
    }
}

TEST(Declarations, EveryLineIsATypeATabAndOneLineOfText) {
    // An ASSERT that fails in the helper returns from the helper alone, so the second library is
    // still checked.
    expectWellFormedLines(Prototypes);
    expectWellFormedLines(HelpStrings);
}

TEST(Declarations, LineBreaksInHelpAreWrittenAsEscapes) {
    const Outcome run = runDoc({"declarations", HelpStrings});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("two-line help string\\nSecond line"), std::string::npos) << run.out;
}

} // namespace
