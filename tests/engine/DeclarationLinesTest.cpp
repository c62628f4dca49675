/*
 * Compares the declaration lines built from the prototypes library with the exact text expected,
 * including indents and the description written as a comment above a type. Each test that reads
 * the library opens it through an EngineFixture of its own, so none depends on another.
 * Enumerations, records and module constants are turned into text one type or member at a time,
 * while libraryDeclarations walks the whole library and tags each line with its type's name. The
 * tests of order use that tag to follow or pick out types, and the sorting test needs no library
 * at all.
 */
#include "EngineFixture.h"
#include "engine/DeclarationLines.h"
#include "engine/ModuleDeclarations.h"

#include <algorithm>

namespace {

using qm::engine::testing::EngineFixture;
using Lines = std::vector<std::string>;

// Members keep the order of the library and are not sorted by value: Negative = -2 stands after
// Large = 5. The second enumeration goes down to -2147483648, the smallest 32-bit value, which
// must keep its sign and digits.
TEST(EnumDeclaration, WritesDescriptionMembersInOrderAndNegativeValues) {
    EngineFixture fixture("prototypes.tlb");
    EXPECT_EQ(qm::engine::enumDeclaration(fixture.library().TypeByName("SizeEnum")),
              (Lines{"'Sizes a widget can take'", "Public Enum SizeEnum", "     Small = 1", "     Medium = 3",
                     "     Large = 5", "     Negative = -2", "End Enum"}));
    EXPECT_EQ(qm::engine::enumDeclaration(fixture.library().TypeByName("NegativeEnum")),
              (Lines{"'Negative values'", "Public Enum NegativeEnum", "     MinusOne = -1",
                     "     MinusHundredMillion = -100000000", "     MinLong = -2147483648", "End Enum"}));
}

// The whole list is compared, so a field that is dropped, moved or spelled differently fails.
// Arrays name their element type without bounds, which is why v and Grid read alike, and types
// such as USHORT or the signed 64-bit int are written under those words.
TEST(RecordDeclaration, NamesEveryFieldType) {
    EngineFixture fixture("prototypes.tlb");
    EXPECT_EQ(qm::engine::recordDeclaration(fixture.engine(), fixture.library().TypeByName("Shape")),
              (Lines{"'A record with a field of every kind'",
                     "Public Type Shape",
                     "     Name As String",
                     "     Weight As Double",
                     "     Ratio As Single",
                     "     Small As Integer",
                     "     Port As USHORT",
                     "     Whole As signed machine int",
                     "     Tag As Variant",
                     "     Owner As Object",
                     "     Site As DataObject",
                     "     Widget As IWidget",
                     "     Size As SizeEnum",
                     "     Origin As Point",
                     "     v As Array(Long)",
                     "     Grid As Array(Long)",
                     "     Labels As Array(String)",
                     "     Flags As Byte",
                     "     Big As signed 64-bit int",
                     "     Count As ULONG",
                     "     Letter As signed char",
                     "     Price As Currency",
                     "     Created As Date",
                     "     Visible As Boolean",
                     "     Status As Error",
                     "     AnsiText As LPSTR",
                     "     WideText As LPWSTR",
                     "     Color As OLE_COLOR",
                     "     Next As Point",
                     "End Type"}));
}

TEST(LibraryDeclarations, FollowDocumentOrder) {
    EngineFixture fixture("prototypes.tlb");
    Lines order;
    // Lines that follow each other with the same type name count once. A type whose lines were
    // split by another type would therefore appear twice in the order and fail the comparison.
    for (const auto &line : qm::engine::libraryDeclarations(fixture.engine()))
        if (order.empty() || order.back() != line.typeName) order.push_back(line.typeName);
    // Enumerations, records, aliases, classes, the interfaces no class shows as its default, then
    // the module, each alphabetically; the class Empty has no member to declare, IWidget2
    // declares one of its own.
    EXPECT_EQ(order, (Lines{"BigEnum", "NegativeEnum", "SizeEnum", "Point", "Shape", "Handle32", "PointAlias",
                            "PointAlias2", "RawThing", "Settings", "Widget", "DWidgetEvents", "IWidget2", "Limits"}));
}

TEST(LibraryDeclarations, ClassListsPropertiesBeforeMethods) {
    EngineFixture fixture("prototypes.tlb");
    Lines widget;
    for (const auto &line : qm::engine::libraryDeclarations(fixture.engine()))
        if (line.typeName == "Widget") widget.push_back(line.text);
    // A search with rfind from position 0 is a test of the prefix. From the first line found this
    // way to the end every line must be a method, so properties and events all come earlier.
    const auto firstMethod =
        std::find_if(widget.begin(), widget.end(), [](const std::string &l) { return l.rfind("Method ", 0) == 0; });
    ASSERT_NE(firstMethod, widget.end());
    EXPECT_TRUE(
        std::none_of(firstMethod, widget.end(), [](const std::string &l) { return l.rfind("Method ", 0) != 0; }));
    EXPECT_EQ(std::count(widget.begin(), widget.end(), "Event Captioned"), 1);
}

// By character codes "Beta0" would come before "alpha2"; ignoring case puts both alphas first.
// "Alpha" precedes "alpha2" because it is the shorter of two names that otherwise agree.
TEST(SortedTypeList, IgnoresCase) {
    const auto sorted = qm::engine::sortedTypeList({{"beta", 1}, {"Alpha", 2}, {"alpha2", 3}, {"Beta0", 4}});
    Lines names;
    for (const auto &entry : sorted) names.push_back(entry.Name);
    EXPECT_EQ(names, (Lines{"Alpha", "alpha2", "beta", "Beta0"}));
}

// A module's constant is written with its value, as an enumeration member's is (widl keeps no
// constants in a module, so an enumeration's members stand in for them here).
TEST(ModuleDeclarations, AConstantIsWrittenWithItsValue) {
    // The lines are built member by member in the order of MemberList, and the expected text has
    // no indent, unlike an enumeration's members.
    EngineFixture fixture("prototypes.tlb");
    Lines lines;
    for (const auto &member : fixture.library().TypeByName("NegativeEnum").MemberList())
        lines.push_back(qm::engine::constantLine(fixture.engine(), member));
    EXPECT_EQ(lines, (Lines{"Public Const MinusOne = -1", "Public Const MinusHundredMillion = -100000000",
                            "Public Const MinLong = -2147483648"}));
}

} // namespace
