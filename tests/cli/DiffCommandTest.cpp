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

std::string build(const std::string &name) { return QM_FIXTURE_DIR "/diff/" + name + ".tlb"; }

// "impact|what|type|member" of every change the JSON report lists.
std::multiset<std::string> changesOf(const std::string &json) {
    std::multiset<std::string> out;
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
    for (const auto &entry : report["changes"].toArray()) {
        const QJsonObject change = entry.toObject();
        out.insert((change["impact"].toString() + "|" + change["what"].toString() + "|" + change["type"].toString() +
                    "|" + change["member"].toString())
                       .toStdString());
    }
    return out;
}

struct ChangeCase {
    const char *newer;
    int status;
    std::multiset<std::string> changes;
};

class OneChangeBuilds : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(OneChangeBuilds, AreFoundAndNamed) {
    const Outcome run = runDoc({"diff", build("base"), build(GetParam().newer), "--json"});
    EXPECT_EQ(run.status, GetParam().status) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(changesOf(run.out), GetParam().changes) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Changes, OneChangeBuilds,
    ::testing::Values(
        ChangeCase{"base", 0, {}},
        // Vtable slots and record offsets are compared per target system, not as raw offsets.
        ChangeCase{"base-win64", 3, {"compatible|target system changed|Versions|"}},
        ChangeCase{"library-version", 3, {"compatible|version changed|Versions|"}},
        ChangeCase{"enum-value-changed", 4, {"break|value changed|Colour|Green"}},
        ChangeCase{"enum-member-added", 3, {"compatible|member added|Colour|Yellow"}},
        ChangeCase{"type-removed", 4, {"break|type removed|LineStyle|"}},
        ChangeCase{"type-added", 3, {"compatible|type added|FillStyle|"}},
        ChangeCase{"record-layout-changed", 4, {"break|record layout changed|Extent|Width"}},
        ChangeCase{"interface-id-changed", 4, {"break|interface identifier changed|IShape|"}},
        ChangeCase{"class-id-changed", 4, {"break|class identifier changed|Shape|"}},
        ChangeCase{"member-id-changed", 4, {"break|member id changed|IShape|Area"}},
        ChangeCase{"vtable-inserted",
                   4,
                   {"break|member inserted before others|IShape|Rotate", "break|vtable slot changed|IShape|Move",
                    "break|vtable slot changed|IShape|Caption (Get)", "break|vtable slot changed|IShape|Caption (Let)"}},
        ChangeCase{"vtable-appended", 3, {"compatible|member added|IShape|Scale"}},
        ChangeCase{"member-removed",
                   4,
                   {"break|member removed|IShape|Move", "break|vtable slot changed|IShape|Caption (Get)",
                    "break|vtable slot changed|IShape|Caption (Let)"}},
        ChangeCase{"parameter-added", 4, {"break|parameter added|IShape|Move"}},
        ChangeCase{"parameter-retyped", 4, {"break|parameter retyped|IShape|Move"}},
        ChangeCase{"parameter-renamed", 3, {"compatible|parameter renamed|IShape|Move"}},
        // Late-bound callers that pass fewer arguments still work.
        ChangeCase{"optional-parameter-appended", 3, {"compatible|optional parameter appended|DCanvas|Draw"}},
        ChangeCase{"default-interface-replaced", 4, {"break|default interface replaced|Shape|"}},
        // Type flags: what a client can still do with the class or interface.
        ChangeCase{"class-made-noncreatable", 4, {"break|made non-creatable|Shape|"}},
        ChangeCase{"interface-made-restricted", 4, {"break|made restricted|IBorderedShape|"}},
        ChangeCase{"interface-made-hidden", 3, {"compatible|made hidden|IBorderedShape|"}},
        // widl marks a dual interface oleautomation too: both go.
        ChangeCase{"dual-dropped",
                   4,
                   {"break|no longer dual|IBorderedShape|", "break|no longer oleautomation|IBorderedShape|"}}),
    [](const auto &row) {
        std::string name = row.param.newer;
        for (char &c : name)
            if (c == '-') c = '_';
        return name;
    });

TEST(DiffReport, QuotesTheOldAndNewDeclarationOfAChangedMember) {
    const Outcome run = runDoc({"diff", build("base"), build("parameter-retyped")});
    EXPECT_EQ(run.status, 4);
    for (const char *line : {"Interface IShape\n", "  BREAKS     parameter retyped: Move (X)\n",
                             "             - Method Move (ByVal X As Long, ByVal Y As Long)\n",
                             "             + Method Move (ByVal X As Double, ByVal Y As Long)\n",
                             "1 change breaks binary compatibility; 0 changes are compatible.\n"})
        EXPECT_NE(run.out.find(line), std::string::npos) << line << "\nin\n" << run.out;
}

TEST(DiffReport, JsonNamesBothBuildsAndCountsTheChanges) {
    const Outcome run = runDoc({"diff", build("base"), build("vtable-appended"), "--json"});
    const QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    EXPECT_EQ(report["old"].toObject()["guid"].toString(), "{7E570900-0000-4000-8000-000000000000}");
    EXPECT_EQ(report["new"].toObject()["source"].toString().toStdString(), build("vtable-appended"));
    EXPECT_EQ(report["breaking"].toInt(), 0);
    EXPECT_EQ(report["compatible"].toInt(), 1);
    const QJsonObject change = report["changes"].toArray().first().toObject();
    EXPECT_TRUE(change["oldDeclaration"].isNull());
    EXPECT_EQ(change["newDeclaration"].toString(), "Method Scale (ByVal Factor As Double)");
}

TEST(DiffArguments, WrongUsageAndUnreadableBuildsHaveTheirStatus) {
    EXPECT_EQ(runDoc({"diff", build("base")}).status, 1);
    EXPECT_EQ(runDoc({"diff", build("base"), build("base"), "--colour"}).status, 1);
    EXPECT_EQ(runDoc({"diff", "--registered", "not-a-guid", build("base")}).status, 1);
    const Outcome missing = runDoc({"diff", build("base"), build("no-such-build")});
    EXPECT_EQ(missing.status, 2);
    EXPECT_NE(missing.err.find("no-such-build"), std::string::npos) << missing.err;
}

// A registered build is found through its registration, by GUID and version.
class RegisteredDiff : public ::testing::Test {
protected:
    void SetUp() override { setenv("QUILLMARK_REGISTRY_DIR", scratch.file("registry").c_str(), 1); }
    void TearDown() override { unsetenv("QUILLMARK_REGISTRY_DIR"); }
    Scratch scratch;
};

TEST_F(RegisteredDiff, ComparesTheRegisteredBuildWithAFile) {
    ASSERT_EQ(runDoc({"register", build("base")}).status, 0);
    const Outcome run = runDoc(
        {"diff", "--registered", "7E570900-0000-4000-8000-000000000000:1.0", build("library-version"), "--json"});
    EXPECT_EQ(run.status, 3) << run.err;
    EXPECT_EQ(changesOf(run.out), std::multiset<std::string>{"compatible|version changed|Versions|"});

    const Outcome otherVersion =
        runDoc({"diff", "--registered", "{7E570900-0000-4000-8000-000000000000}:2.0", build("base")});
    EXPECT_EQ(otherVersion.status, 2);
    EXPECT_NE(otherVersion.err.find("version 2.0"), std::string::npos) << otherVersion.err;
}

} // namespace

namespace {

class ChangesChapter : public RegisteredDiff {};

TEST_F(ChangesChapter, FollowsTheClassesOfTheLibraryItIsAnEarlierBuildOf) {
    const std::string out = scratch.file("changes.txt");
    const Outcome run =
        runDoc({"document", build("vtable-inserted"), "--since", build("base"), "--format", "txt", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string text = readFile(out);
    for (const char *expected : {"Changes since Versions 1.0 (base.tlb)\n4 changes break binary compatibility",
                                 "Interface IShape\n", "Breaks compatibility: member inserted before others (slot 8)\n",
                                 "'Before: Method Move (ByVal X As Long, ByVal Y As Long)\n"
                                 "Method Move (ByVal X As Long, ByVal Y As Long)\n",
                                 "\tRotate\tMethod\tIShape\n"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\nin\n" << text;
    // After the classes, before the index; and in the contents.
    EXPECT_LT(text.find("Class Name: Shape"), text.find("Changes since"));
    EXPECT_LT(text.find("Changes since"), text.find("\nIndex\n"));
    EXPECT_NE(text.rfind("Changes since Versions 1.0 (base.tlb)..."), std::string::npos);
}

TEST_F(ChangesChapter, AnEarlierBuildOfAnotherLibraryIsRefused) {
    const Outcome run = runDoc({"document", QM_SOURCE_DIR "/examples/gallery/gallery.tlb", "--since", build("base"),
                                "--format", "txt", "-o", scratch.file("other.txt")});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("no documented library is a build of that library"), std::string::npos) << run.err;
}

} // namespace
