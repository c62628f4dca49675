// What documenting every type adds to a chapter, on a library made for it: a section for each
// interface no class shows as its default (its bases, flags and own members), the interfaces and
// events a class lists, and declarations whose type names lead to those sections.

#include "DocumentFixture.h"

#include "engine/DeclarationLines.h"
#include "engine/InterfaceTypes.h"

#include "qm/surface/Surface.h"

#include <algorithm>
#include <map>

namespace {

using qm::engine::testing::DocumentFixture;
using Lines = std::vector<std::string>;

class InterfaceSection : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        ASSERT_TRUE(openLibrary("complete.tlb"));
        qm::engine::DocumentTargets &targets = engine.targets();
        targets.beginComponent(*engine.currentLibrary(), "1.0", true);
        startDocument();
    }

    // Each output line as a person reads it; where the TAB of a fact line ("GUID: \t{...}")
    // takes the text is the surface's business, so a label is followed by its value directly.
    Lines lines() const {
        Lines out = documentLines();
        for (std::string &line : out) {
            std::erase(line, '\t');
            for (const char *label :
                 {"GUID: ", "Inherits: ", "Attributes: ", "Implements: ", "Events: ", "Creatable: ", "DLL: "})
                if (line.starts_with(label)) line.erase(std::string_view(label).size() - 1, 1);
        }
        return out;
    }
    // The link key of each linked word of the document, by the word.
    std::multimap<std::string, std::string> links() const {
        std::multimap<std::string, std::string> found;
        for (const qm::surface::Page &page : surface.pages())
            for (const qm::surface::DrawOp &op : page.ops)
                if (const auto *run = std::get_if<qm::surface::TextRun>(&op); run && !run->link.isEmpty())
                    found.emplace(run->text.toStdString(), run->link.toStdString());
        return found;
    }
    bool linked(const std::string &word, const std::string &key) const {
        const auto all = links();
        const auto [from, to] = all.equal_range(word);
        return std::any_of(from, to, [&](const auto &entry) { return entry.second == key; });
    }
    static bool contains(const Lines &lines, const std::string &line) {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

TEST_F(InterfaceSection, ListsTheInterfacesNoClassShowsAsItsDefault) {
    Lines names;
    for (const auto &entry : qm::engine::sectionInterfaces(*engine.currentLibrary())) names.push_back(entry.Name);
    // ITree and INode are the default interfaces of Tree and Node; the event interface is not.
    EXPECT_EQ(names, (Lines{"DTreeEvents", "IFolder", "INamed"}));
}

TEST_F(InterfaceSection, WritesBasesFlagsDescriptionAndOwnMembers) {
    engine.OutputInterfaces();
    const Lines out = lines();
    const auto from = std::find(out.begin(), out.end(), "Interface Name: IFolder");
    ASSERT_NE(from, out.end()) << ::testing::PrintToString(out);
    const Lines folder(from, std::find(from, out.end(), "Interface Name: INamed"));
    EXPECT_EQ(folder, (Lines{"Interface Name: IFolder", "GUID:{7E570304-0000-4000-8000-000000000000}",
                             "Inherits:INode \u2192 INamed \u2192 IDispatch \u2192 IUnknown",
                             "Attributes:dual, hidden, non-extensible, oleautomation", "'A node that holds others'",
                             "Properties", "Count", "Property Get Count As Long", "Methods", "Item",
                             "Method Item (ByVal Index As Long) As INode", "Rebuild (hidden)", "Method Rebuild",
                             "Measure", "Method Measure As Extent"}));
    // A pure dispinterface has only the bases of every dispinterface.
    EXPECT_TRUE(contains(out, "Inherits:IDispatch \u2192 IUnknown"));
    EXPECT_TRUE(contains(out, "Method Changed (ByVal Node As INode)"));
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
}

// Hidden members are written, marked; restricted ones only when asked for, marked too.
TEST_F(InterfaceSection, RestrictedMembersAreWrittenOnlyWhenAskedFor) {
    qm::options::Options().ShowRestrictedMembers = true;
    engine.OutputInterfaces();
    const Lines out = lines();
    EXPECT_TRUE(contains(out, "Compact (restricted)")) << ::testing::PrintToString(out);
    EXPECT_TRUE(contains(out, "Method Compact"));
    EXPECT_TRUE(contains(out, "Rebuild (hidden)"));
}

TEST_F(InterfaceSection, EntersEachInterfaceInTheContentsAndTheIndex) {
    engine.OutputInterfaces();
    ASSERT_EQ(engine.contentsEntries().size(), 3u);
    EXPECT_EQ(engine.contentsTargets().front(),
              engine.targets().typeKey(qm::engine::ChapterSection::Interfaces, "DTreeEvents"));
    std::map<std::string, std::string> kinds;
    for (const auto &row : preview.lvwMembers.rows()) kinds[row.name] = row.kind;
    EXPECT_EQ(kinds["IFolder"], "Interface");
    EXPECT_EQ(kinds["Count"], "Property");
    EXPECT_EQ(kinds["Measure"], "Method");
}

TEST_F(InterfaceSection, AClassListsItsInterfacesAndEventsAndWhetherItCanBeCreated) {
    for (const char *name : {"Node", "Tree"})
        preview.lstTypeInfos.AddItem(name, engine.currentLibrary()->SearchKeyOfType(name));
    engine.OutputClasses();
    const Lines out = lines();
    for (const char *line :
         {"Implements:ITree, INamed", "Events:DTreeEvents", "Creatable:yes", "Implements:INode", "Creatable:no"})
        EXPECT_TRUE(contains(out, line)) << line << " in " << ::testing::PrintToString(out);
}

// Every type name leads to its section: an interface of its own to it, a class's default
// interface to the class; a parameter that bears a type's name leads nowhere.
TEST_F(InterfaceSection, TypeNamesLeadToTheirSectionsAndParameterNamesNowhere) {
    for (const char *name : {"Node", "Tree"})
        preview.lstTypeInfos.AddItem(name, engine.currentLibrary()->SearchKeyOfType(name));
    engine.OutputClasses();
    engine.OutputInterfaces();
    const qm::engine::DocumentTargets &targets = engine.targets();
    using qm::engine::ChapterSection;
    EXPECT_TRUE(linked("INode", targets.typeKey(ChapterSection::Classes, "Node").toStdString()));
    EXPECT_TRUE(linked("INamed", targets.typeKey(ChapterSection::Interfaces, "INamed").toStdString()));
    EXPECT_TRUE(linked("DTreeEvents", targets.typeKey(ChapterSection::Interfaces, "DTreeEvents").toStdString()));
    // "Method Open (ByVal OpenMode As OpenMode, ...)": the alias OpenMode is no section (yet a
    // parameter name), and the parameter Node of Changed is no link to the class Node.
    const auto all = links();
    const auto [from, to] = all.equal_range("Node");
    EXPECT_EQ(std::count_if(from, to, [](const auto &) { return true; }), 0);
}

TEST_F(InterfaceSection, DeclarationLinesFollowTheSections) {
    std::map<std::string, Lines> byType;
    for (const auto &line : qm::engine::libraryDeclarations(engine)) byType[line.typeName].push_back(line.text);
    EXPECT_EQ(byType["IFolder"], (Lines{"Property Get Count As Long", "Method Item (ByVal Index As Long) As INode",
                                        "Method Rebuild", "Method Measure As Extent"}));
    EXPECT_EQ(byType["INamed"], (Lines{"Property Get/Let Name As String"}));
    qm::options::Options().DocumentAllTypes = false;
    byType.clear();
    for (const auto &line : qm::engine::libraryDeclarations(engine)) byType[line.typeName].push_back(line.text);
    EXPECT_FALSE(byType.contains("IFolder"));
}

// A module: its DLL, and each function declared as Basic declares a DLL's function, with the
// entry point its ordinal gives.
class ModuleSection : public InterfaceSection {};

TEST_F(ModuleSection, DeclaresEachFunctionWithItsLibraryAndEntryPoint) {
    engine.OutputModules();
    const Lines out = lines();
    const auto from = std::find(out.begin(), out.end(), "Module Name: Helpers");
    ASSERT_NE(from, out.end()) << ::testing::PrintToString(out);
    EXPECT_EQ(Lines(from, out.end()),
              (Lines{"Module Name: Helpers", "GUID:{7E570309-0000-4000-8000-000000000000}", "DLL:complete.dll",
                     "'Functions of the library'", "Functions", "Version", "The version of the library",
                     "Declare Function Version Lib \"complete.dll\" Alias \"#3\" () As Long", "Reset",
                     "Declare Sub Reset Lib \"complete.dll\" Alias \"#7\" (ByVal Flags As Long)"}));
    std::map<std::string, std::string> kinds;
    for (const auto &row : preview.lvwMembers.rows()) kinds[row.name] = row.kind;
    EXPECT_EQ(kinds["Helpers"], "Module");
    EXPECT_EQ(kinds["Reset"], "Function");
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
}

} // namespace
