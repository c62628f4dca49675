// quillmark-doc diff over builds of one library that each make one change: every kind of change
// is found and named for what it breaks or does not, nothing else is reported, and the exit
// status tells a build script whether a release breaks compiled clients.

#include "CliSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

namespace {

using namespace qm::cli::testing;

// Gives the path without checking that the file exists; the test of a missing build relies on
// that.
std::string build(const std::string &name) { return QM_FIXTURE_DIR "/diff/" + name + ".tlb"; }

// "impact|rule|what|type|member" of every change the JSON report lists.
std::multiset<std::string> changesOf(const std::string &json, const char *list = "changes") {
    // A multiset leaves the order of the report out of the comparison but still counts repeats, so
    // a change reported twice does not match a row that lists it once.
    std::multiset<std::string> out;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    // Output that is not JSON, or has no such list, gives an empty array and so an empty set. For
    // a row that expects no changes, the checks of the exit status and the error stream are what
    // tell such output from a real empty report.
    for (const auto &entry : report[list].toArray()) {
        const QJsonObject change = entry.toObject();
        // A field that is absent reads as an empty string. A change to the library or to a whole
        // type therefore ends in a bar, as in "compatible|QM-C002|version changed|Versions|".
        out.insert((change["impact"].toString() + "|" + change["rule"].toString() + "|" + change["what"].toString() +
                    "|" + change["type"].toString() + "|" + change["member"].toString())
                       .toStdString());
    }
    return out;
}

// One comparison and the full set of changes it must give. The direction matters: base to
// parameter-added reports a parameter added, the reverse a parameter removed, each under its own
// rule.
struct ChangeCase {
    // Names as build() takes them, without folder or extension.
    const char *older;
    const char *newer;
    // 0 when nothing changed, 3 when every change is compatible, 4 as soon as one breaks. Going
    // from event-interface-removed back to base gives one break and one compatible change, and so
    // 4.
    int status;
    // One edit may give several entries. In vtable-inserted, Rotate takes a slot ahead of Move and
    // the two Caption accessors and pushes each of them on: one entry for the insertion and three
    // for the moved slots, four in all.
    std::multiset<std::string> changes;
};

// Holds no state, as these runs compare two files given by path and need no registry or scratch
// folder.
class OneChangeBuilds : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(OneChangeBuilds, AreFoundAndNamedByTheirRule) {
    const Outcome run = runDoc({"diff", build(GetParam().older), build(GetParam().newer), "--json"});
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    // Statuses 3 and 4 are results, not failures, so nothing may be written to the error stream
    // for them either.
    EXPECT_EQ(run.err, "");
    // The whole set is compared, so an extra change fails the row just as a missing one does.
    EXPECT_EQ(changesOf(run.out), GetParam().changes) << run.out;
}

// Each build makes one change to the base; a row from a build back to the base shows the
// opposite change. Together they show every rule of the table but "declaration changed", which
// no IDL change alone gives.
INSTANTIATE_TEST_SUITE_P(
    Changes, OneChangeBuilds,
    ::testing::Values(
        ChangeCase{"base", "base", 0, {}},
        // Vtable slots and record offsets are compared per target system, not as raw offsets.
        ChangeCase{"base", "base-win64", 3, {"compatible|QM-C004|target system changed|Versions|"}},
        ChangeCase{"base", "library-version", 3, {"compatible|QM-C002|version changed|Versions|"}},
        ChangeCase{"base", "library-id-changed", 4, {"break|QM-B001|library identifier changed|Versions|"}},
        ChangeCase{"base", "library-renamed", 3, {"compatible|QM-C001|library renamed|Editions|"}},
        ChangeCase{"base", "locale-changed", 3, {"compatible|QM-C003|locale changed|Versions|"}},
        ChangeCase{"base", "help-file-changed", 3, {"compatible|QM-C005|help file changed|Versions|"}},
        ChangeCase{"base", "description-changed", 3, {"compatible|QM-C006|description changed|Versions|"}},
        ChangeCase{"base", "enum-value-changed", 4, {"break|QM-B015|value changed|Colour|Green"}},
        ChangeCase{"base", "enum-member-added", 3, {"compatible|QM-C008|member added|Colour|Yellow"}},
        // An enumeration is not looked up by identifier; a record in a variant is.
        ChangeCase{"base", "enum-id-changed", 3, {"compatible|QM-C011|type identifier changed|Colour|"}},
        ChangeCase{"base", "record-id-changed", 4, {"break|QM-B006|type identifier changed|Extent|"}},
        ChangeCase{"base", "type-removed", 4, {"break|QM-B003|type removed|LineStyle|"}},
        ChangeCase{"base", "type-added", 3, {"compatible|QM-C007|type added|FillStyle|"}},
        ChangeCase{"base", "kind-changed", 4, {"break|QM-B002|kind changed|Extent|"}},
        ChangeCase{"base", "record-layout-changed", 4, {"break|QM-B016|record layout changed|Extent|Width"}},
        ChangeCase{"base", "field-renamed", 3, {"compatible|QM-C015|field renamed|Extent|Depth"}},
        ChangeCase{"base", "aliased-type-changed", 4, {"break|QM-B023|aliased type changed|ShapeId|"}},
        ChangeCase{"base", "module-file-changed", 4, {"break|QM-B022|module file changed|VersionsApi|"}},
        ChangeCase{"base", "interface-id-changed", 4, {"break|QM-B004|interface identifier changed|IShape|"}},
        ChangeCase{"base", "class-id-changed", 4, {"break|QM-B005|class identifier changed|Shape|"}},
        ChangeCase{"base", "member-id-changed", 4, {"break|QM-B010|member id changed|IShape|Area"}},
        // A vtable-only interface is called by slot: its member ids do not matter.
        ChangeCase{"base", "sink-member-id-changed", 3, {"compatible|QM-C012|member id changed|IShapeSink|Done"}},
        ChangeCase{"base",
                   "vtable-inserted",
                   4,
                   {"break|QM-B009|member inserted before others|IShape|Rotate",
                    "break|QM-B008|vtable slot changed|IShape|Move",
                    "break|QM-B008|vtable slot changed|IShape|Caption (Get)",
                    "break|QM-B008|vtable slot changed|IShape|Caption (Let)"}},
        ChangeCase{"base", "vtable-appended", 3, {"compatible|QM-C008|member added|IShape|Scale"}},
        ChangeCase{"base", "enumerator-id-changed", 4, {"break|QM-B010|member id changed|DCanvas|_NewEnum (Get)"}},
        ChangeCase{"base",
                   "member-removed",
                   4,
                   {"break|QM-B007|member removed|IShape|Move", "break|QM-B008|vtable slot changed|IShape|Caption (Get)",
                    "break|QM-B008|vtable slot changed|IShape|Caption (Let)"}},
        ChangeCase{"base",
                   "base-interface-changed",
                   4,
                   {"break|QM-B021|base interface changed|IBorderedShape|",
                    "break|QM-B008|vtable slot changed|IBorderedShape|Thickness"}},
        ChangeCase{"base", "result-type-changed", 4, {"break|QM-B011|result type changed|DShapeEvents|Changed"}},
        ChangeCase{"base", "parameter-added", 4, {"break|QM-B013|parameter added|IShape|Move"}},
        ChangeCase{"parameter-added", "base", 4, {"break|QM-B014|parameter removed|IShape|Move"}},
        ChangeCase{"base", "parameter-retyped", 4, {"break|QM-B012|parameter retyped|IShape|Move"}},
        ChangeCase{"base", "parameter-renamed", 3, {"compatible|QM-C014|parameter renamed|IShape|Move"}},
        ChangeCase{
            "base", "default-value-changed", 3, {"compatible|QM-C016|optional or default value changed|DCanvas|Fill"}},
        // Late-bound callers that pass fewer arguments still work.
        ChangeCase{
            "base", "optional-parameter-appended", 3, {"compatible|QM-C013|optional parameter appended|DCanvas|Draw"}},
        ChangeCase{"base", "default-interface-replaced", 4, {"break|QM-B017|default interface replaced|Shape|"}},
        ChangeCase{"base",
                   "interface-no-longer-implemented",
                   4,
                   {"break|QM-B019|interface no longer implemented|Shape|IBorderedShape"}},
        ChangeCase{
            "interface-no-longer-implemented", "base", 3, {"compatible|QM-C009|interface added|Shape|IBorderedShape"}},
        ChangeCase{"base",
                   "event-interface-removed",
                   4,
                   {"break|QM-B018|default event interface replaced|Shape|",
                    "break|QM-B020|event interface removed|Shape|DShapeEvents"}},
        ChangeCase{"event-interface-removed",
                   "base",
                   4,
                   {"break|QM-B018|default event interface replaced|Shape|",
                    "compatible|QM-C010|event interface added|Shape|DShapeEvents"}},
        // Type flags: what a client can still do with the class or interface, both ways.
        ChangeCase{"base", "class-made-noncreatable", 4, {"break|QM-B024|made non-creatable|Shape|"}},
        ChangeCase{"class-made-noncreatable", "base", 3, {"compatible|QM-C018|made creatable|Shape|"}},
        ChangeCase{"base", "class-made-licensed", 4, {"break|QM-B030|made licensed|Shape|"}},
        ChangeCase{"class-made-licensed", "base", 3, {"compatible|QM-C026|no longer licensed|Shape|"}},
        ChangeCase{"base", "class-no-longer-aggregatable", 4, {"break|QM-B029|no longer aggregatable|Canvas|"}},
        ChangeCase{"class-no-longer-aggregatable", "base", 3, {"compatible|QM-C025|made aggregatable|Canvas|"}},
        ChangeCase{"base", "interface-made-restricted", 4, {"break|QM-B025|made restricted|IBorderedShape|"}},
        ChangeCase{"interface-made-restricted", "base", 3, {"compatible|QM-C019|no longer restricted|IBorderedShape|"}},
        ChangeCase{"base", "interface-made-hidden", 3, {"compatible|QM-C022|made hidden|IBorderedShape|"}},
        ChangeCase{"interface-made-hidden", "base", 3, {"compatible|QM-C023|no longer hidden|IBorderedShape|"}},
        ChangeCase{"base", "interface-made-nonextensible", 4, {"break|QM-B028|made non-extensible|IBorderedShape|"}},
        ChangeCase{
            "interface-made-nonextensible", "base", 3, {"compatible|QM-C024|no longer non-extensible|IBorderedShape|"}},
        // widl marks a dual interface oleautomation too: both go, and both come back.
        ChangeCase{
            "base",
            "dual-dropped",
            4,
            {"break|QM-B026|no longer dual|IBorderedShape|", "break|QM-B027|no longer oleautomation|IBorderedShape|"}},
        ChangeCase{
            "dual-dropped",
            "base",
            3,
            {"compatible|QM-C020|made dual|IBorderedShape|", "compatible|QM-C021|made oleautomation|IBorderedShape|"}}),
    [](const auto &row) {
        // Test names may hold letters, digits and underscores, so the hyphens in the build names
        // are replaced: base and base-win64 give "base_to_base_win64". Names must also be unique
        // within the suite, so no two rows may compare the same two builds in the same direction.
        std::string name = std::string(row.param.older) + "_to_" + row.param.newer;
        for (char &c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(DiffReport, QuotesTheOldAndNewDeclarationOfAChangedMember) {
    // Without --json the report is plain text meant for reading.
    const Outcome run = runDoc({"diff", build("base"), build("parameter-retyped")});
    EXPECT_EQ(run.status, 4);
    // Each line is looked for on its own, so their order is not checked. The line marked - is the
    // declaration in the older build and the one marked + that in the newer; here X goes from Long
    // to Double. The spaces and line ends are part of what is expected.
    for (const char *line : {"Interface IShape\n", "  BREAKS     parameter retyped: Move (X)  [QM-B012]\n",
                             "             - Method Move (ByVal X As Long, ByVal Y As Long)\n",
                             "             + Method Move (ByVal X As Double, ByVal Y As Long)\n",
                             "1 change breaks binary compatibility; 0 changes are compatible.\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
}

TEST(DiffReport, JsonNamesBothBuildsAndCountsTheChanges) {
    const Outcome run = runDoc({"diff", build("base"), build("vtable-appended"), "--json"});
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(report["old"].toObject()["guid"].toString(), "{7E570900-0000-4000-8000-000000000000}");
    // The source is the path as it was given on the command line.
    EXPECT_EQ(report["new"].toObject()["source"].toString().toStdString(), build("vtable-appended"));
    // The two counts split the changes by impact, and the one added member counts as compatible.
    EXPECT_EQ(report["breaking"].toInt(), 0);
    EXPECT_EQ(report["compatible"].toInt(), 1);
    const QJsonObject change = report["changes"].toArray().first().toObject();
    // Scale exists in the newer build alone, so there is no old declaration. isNull is true for a
    // JSON null but not for a key that is absent, so the key has to be written even when it has
    // nothing to say.
    EXPECT_TRUE(change["oldDeclaration"].isNull());
    EXPECT_EQ(change["newDeclaration"].toString(), "Method Scale (ByVal Factor As Double)");
}

// Status 1 means the command line was wrong, 2 that it was understood but a build could not be
// had.
TEST(DiffArguments, WrongUsageAndUnreadableBuildsHaveTheirStatus) {
    EXPECT_EQ(runDoc({"diff", build("base")}).status, 1);
    // Comparing base with itself would give 0, so the 1 can come from the unknown option alone.
    EXPECT_EQ(runDoc({"diff", build("base"), build("base"), "--colour"}).status, 1);
    // The text after --registered is not a GUID, which counts as wrong usage and not as a library
    // that was not found.
    EXPECT_EQ(runDoc({"diff", "--registered", "not-a-guid", build("base")}).status, 1);
    const Outcome missing = runDoc({"diff", build("base"), build("no-such-build")});
    EXPECT_EQ(missing.status, 2);
    // The message has to name the build that failed, since two were given.
    EXPECT_NE(missing.err.find("no-such-build"), std::string::npos) << missing.err;
}

// A registered build is found through its registration, by GUID and version.
class RegisteredDiff : public ::testing::Test {
protected:
    // runDoc hands this process's environment to the program it starts, so setting the variable
    // here is enough to point each run at a registry inside the scratch folder.
    void SetUp() override { setenv("QUILLMARK_REGISTRY_DIR", scratch.file("registry").c_str(), 1); }
    // The variable belongs to the whole test process; left set, it would send the runs of later
    // tests to a folder that is removed with this fixture.
    void TearDown() override { unsetenv("QUILLMARK_REGISTRY_DIR"); }
    // A new fixture is made for every test, so nothing registered in one can be found by the next.
    Scratch scratch;
};

TEST_F(RegisteredDiff, ComparesTheRegisteredBuildWithAFile) {
    // Registering and comparing are two separate runs of the program, and the registry folder is
    // what carries the build from one to the other. Without it the comparison has nothing to find,
    // hence ASSERT.
    ASSERT_EQ(runDoc({"register", build("base")}).status, 0);
    // The version follows the GUID after a colon. The GUID is given without braces here and with
    // them below; both forms are accepted.
    const Outcome run = runDoc(
        {"diff", "--registered", "7E570900-0000-4000-8000-000000000000:1.0", build("library-version"), "--json"});
    EXPECT_EQ(run.status, 3) << run.err;
    // The same change as when the two builds are compared as files: where the older build comes
    // from makes no difference to the result.
    EXPECT_EQ(changesOf(run.out), std::multiset<std::string>{"compatible|QM-C002|version changed|Versions|"});

    // The library is registered, but as 1.0. Another version must not stand in for it, and the
    // message says which version was asked for.
    const Outcome otherVersion =
        runDoc({"diff", "--registered", "{7E570900-0000-4000-8000-000000000000}:2.0", build("base")});
    EXPECT_EQ(otherVersion.status, 2);
    EXPECT_NE(otherVersion.err.find("version 2.0"), std::string::npos) << otherVersion.err;
}

} // namespace

namespace {

// Takes over the scratch folder for the documents it writes and, with it, a registry of its own
// for the runs.
class ChangesChapter : public RegisteredDiff {};

TEST_F(ChangesChapter, FollowsTheClassesOfTheLibraryItIsAnEarlierBuildOf) {
    const std::string out = scratch.file("changes.txt");
    const Outcome run =
        runDoc({"document", build("vtable-inserted"), "--since", build("base"), "--format", "txt", "-o", out});
    // Unlike diff, document returns 0 even though the changes it lists break compatibility. The
    // file is read next, so the test stops here if the run failed.
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(out);
    // The count of 4 is that of the base to vtable-inserted row above. The two Move lines, before
    // and after, are the same because its slot moved and its declaration did not. Rotate belongs
    // to IShape, but the index lists it under Shape, the class that has IShape as its default
    // interface.
    for (const char *expected :
         {"Changes since Versions 1.0 (base.tlb)\n4 changes break binary compatibility", "Interface IShape\n",
          "Breaks compatibility: member inserted before others (slot 8) [QM-B009]\n",
          "'Before: Method Move (ByVal X As Long, ByVal Y As Long)\n"
          "Method Move (ByVal X As Long, ByVal Y As Long)\n",
          // The index names the class whose default interface changed, as the class section does.
          "\tRotate\tMethod\tShape\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
    // After the classes, before the index; and in the contents.
    EXPECT_LT(text.find("Class Name: Shape"), text.find("Changes since"));
    // The line breaks on both sides make this match a line that holds the word alone, not the word
    // within other text.
    EXPECT_LT(text.find("Changes since"), text.find("\nIndex\n"));
    // The dots tell the contents line from the chapter's heading, which ends right after the
    // bracket.
    EXPECT_NE(text.rfind("Changes since Versions 1.0 (base.tlb)..."), std::string::npos);
}

// The chapter can be navigated to like every other: a heading with an id in the web reference,
// the contents line and each index row a link to it in the printed pages, and the index names the
// class a member is looked up under, a hidden accessor (which has no declaration line) as a
// property.
TEST_F(ChangesChapter, IsAChapterOfTheExportWithItsIdAndLinks) {
    // One file for each format, so that all three can be read after the loop.
    const std::string reference = scratch.file("changes.html"), pages = scratch.file("changes-pages.html"),
                      text = scratch.file("changes.txt");
    // Just the first entry names std::pair: the list takes its element type from it, and the
    // others are converted to that type.
    for (const auto &[format, out] : {std::pair{"html", reference}, {"html-pages", pages}, {"txt", text}})
        ASSERT_EQ(runDoc({"document", build("enumerator-id-changed"), "--since", build("base"), "--format", format,
                          "-o", out})
                      .status,
                  0);
    // The id is a path of library and version, chapter, type and member, in which blanks and
    // brackets become underscores. "_NewEnum (Get)" keeps its own leading underscore and turns the
    // blank and both brackets into one each, giving "_NewEnum__Get_".
    const std::string member = "Versions-1.0/changes/Dispinterface_DCanvas/_NewEnum__Get_";
    const std::string web = readFile(reference);
    // The chapter, the type and the member each need an id of their own, and the last string is a
    // link that leads to the chapter. Wrapping the literals in std::string gives the list a single
    // element type.
    for (const std::string &expected : {std::string("<h2 id=\"Versions-1.0/changes\""),
                                        std::string("<h3 id=\"Versions-1.0/changes/Dispinterface_DCanvas\""),
                                        "id=\"" + member + "\"", std::string("<a href=\"#Versions-1.0/changes\"")})
        EXPECT_NE(web.find(expected), std::string::npos) << expected;
    const std::string printed = readFile(pages);
    // In the printed pages the links are what is checked: one to the member, as an index row has
    // it, and one to the chapter, as the contents have it.
    for (const std::string &expected :
         {"<a href=\"#" + member + "\">", std::string("<a href=\"#Versions-1.0/changes\">")})
        EXPECT_NE(printed.find(expected), std::string::npos) << expected;
    // The index drops the "(Get)" and names the class Canvas, not the interface DCanvas on which
    // the change was found.
    EXPECT_NE(readFile(text).find("\t_NewEnum\tProperty\tCanvas\n"), std::string::npos) << readFile(text);
}

TEST_F(ChangesChapter, AnEarlierBuildOfAnotherLibraryIsRefusedBeforeAnythingIsWritten) {
    // Two targets, as a refusal must neither overwrite a document that is there nor leave a new
    // file behind.
    const std::string kept = scratch.file("kept.txt"), fresh = scratch.file("fresh.txt");
    writeFile(kept, "the earlier document");
    for (const std::string &out : {kept, fresh}) {
        // The library documented here is a different one from the base build, so there is nothing
        // to which a chapter of changes could belong.
        const Outcome run = runDoc({"document", QM_SOURCE_DIR "/examples/gallery/gallery.tlb", "--since", build("base"),
                                    "--format", "txt", "-o", out});
        EXPECT_EQ(run.status, 2);
        EXPECT_NE(run.err.find("no documented library is a build of that library"), std::string::npos) << run.err;
    }
    // Opening the output file before the check would already have emptied it, so the old text
    // shows that the refusal came first.
    EXPECT_EQ(readFile(kept), "the earlier document");
    EXPECT_FALSE(fs::exists(fresh));
}

} // namespace
