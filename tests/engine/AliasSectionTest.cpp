// Aliases and unions when every type is documented: a type the compiler left unnamed is titled
// by its alias, the other aliases get a section with what they stand for, a union is written as
// a record is, and each of these names leads to its place.

#include "DocumentFixture.h"

#include "engine/DeclarationLines.h"

#include "qm/surface/Surface.h"

#include <algorithm>
#include <map>
#include <set>

namespace {

using qm::engine::ChapterSection;
using qm::engine::TypeListSection;
using qm::engine::testing::DocumentFixture;
using Lines = std::vector<std::string>;

class AliasSection : public DocumentFixture {
protected:
    void SetUp() override {
        DocumentFixture::SetUp();
        ASSERT_TRUE(openLibrary("complete.tlb"));
        engine.targets().beginComponent(*engine.currentLibrary(), "1.0", true);
        startDocument();
    }
    // Fills the working list as a run does, then writes the section.
    void write(TypeListSection section, void (qm::engine::clsPrint::*output)()) {
        preview.lstTypeInfos.Clear();
        for (const auto &entry : qm::engine::sectionTypeList(engine, section))
            preview.lstTypeInfos.AddItem(entry.Name, entry.SearchKey);
        (engine.*output)();
    }
    void writeTypeSections() {
        write(TypeListSection::Enums, &qm::engine::clsPrint::OutputEnums);
        write(TypeListSection::Records, &qm::engine::clsPrint::OutputRecords);
        write(TypeListSection::Aliases, &qm::engine::clsPrint::OutputAliases);
    }
    // The code lines of the document with leading blanks left out.
    Lines lines() const {
        Lines out = documentLines();
        for (std::string &line : out) line.erase(0, line.find_first_not_of(' '));
        return out;
    }
    std::string linkOf(const std::string &word) const {
        for (const qm::surface::Page &page : surface.pages())
            for (const qm::surface::DrawOp &op : page.ops)
                if (const auto *run = std::get_if<qm::surface::TextRun>(&op);
                    run && !run->link.isEmpty() && run->text.toStdString() == word)
                    return run->link.toStdString();
        return {};
    }
    std::string keyOf(ChapterSection section, const std::string &type) {
        return engine.targets().typeKey(section, type).toStdString();
    }
};

TEST_F(AliasSection, TypesTheCompilerLeftUnnamedAreTitledByTheirAlias) {
    writeTypeSections();
    const Lines out = lines();
    for (const char *line : {"Public Enum OpenMode", "Public Type Extent", "Public Union Value", "End Union",
                             "Public Type Colour = Long", "'A colour as red, green and blue bytes'"})
        EXPECT_NE(std::find(out.begin(), out.end(), line), out.end())
            << line << " in " << ::testing::PrintToString(out);
    // Neither the made-up names nor the aliases that gave their names are written anywhere else.
    for (const std::string &line : out) {
        EXPECT_EQ(line.find("__WIDL_"), std::string::npos) << line;
        EXPECT_NE(line, "Public Type OpenMode = OpenMode");
    }
    std::map<std::string, std::string> kinds;
    for (const auto &row : preview.lvwMembers.rows()) kinds[row.name] = row.kind;
    EXPECT_EQ(kinds["Value"], "Union");
    EXPECT_EQ(kinds["Number"], "Union Member");
    EXPECT_EQ(kinds["Colour"], "Alias");
    EXPECT_EQ(kinds["Extent"], "Type");
    EXPECT_TRUE(reports.empty()) << reports.front().stage;
}

TEST_F(AliasSection, EachNameLeadsToWhereItIsWritten) {
    writeTypeSections();
    preview.lstTypeInfos.Clear();
    preview.lstTypeInfos.AddItem("Node", engine.currentLibrary()->SearchKeyOfType("Node"));
    preview.lstTypeInfos.AddItem("Tree", engine.currentLibrary()->SearchKeyOfType("Tree"));
    engine.OutputClasses();
    engine.OutputInterfaces();
    // "Method Open (ByVal OpenMode As OpenMode, ByVal Tint As Colour)", "Method Measure As Extent",
    // "Method Paint (ByVal Shade As Value)".
    EXPECT_EQ(linkOf("OpenMode"), keyOf(ChapterSection::Enums, "OpenMode"));
    EXPECT_EQ(linkOf("Colour"), keyOf(ChapterSection::Aliases, "Colour"));
    EXPECT_EQ(linkOf("Extent"), keyOf(ChapterSection::Types, "Extent"));
    EXPECT_EQ(linkOf("Value"), keyOf(ChapterSection::Types, "Value"));
    std::set<std::string> targets;
    for (const qm::surface::Page &page : surface.pages())
        for (const qm::surface::NavTarget &target : page.targets) targets.insert(target.key.toStdString());
    for (const auto &[section, name] : {std::pair{ChapterSection::Enums, "OpenMode"},
                                        {ChapterSection::Types, "Extent"},
                                        {ChapterSection::Aliases, "Colour"}})
        EXPECT_TRUE(targets.contains(keyOf(section, name))) << name;
}

TEST_F(AliasSection, WithoutEveryTypeTheMadeUpNamesStandAndNoAliasIsWritten) {
    qm::options::Options().DocumentAllTypes = false;
    EXPECT_TRUE(qm::engine::sectionTypeList(engine, TypeListSection::Aliases).empty());
    Lines records;
    for (const auto &entry : qm::engine::sectionTypeList(engine, TypeListSection::Records))
        records.push_back(entry.Name);
    EXPECT_EQ(records, Lines{"__WIDL_complete_generated_name_0000000F"});
}

} // namespace
