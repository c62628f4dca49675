/*
 * Compares the declaration lines the engine composes for type library members with their exact
 * expected text. A test opens a library through EngineFixture, asks for a member of a class by
 * name and checks the string that comes back, along with the reports gathered on the way. The
 * table of rows covers the forms a declaration can take; the single tests after it cover help
 * text, libraries that cannot be found, an unknown member id, aliases that lead back to themselves
 * and the words for the invoke kinds. Fixtures are built inside the test bodies, so reports do not
 * carry over from one test to another.
 */
#include "EngineFixture.h"

#include <filesystem>

namespace {

using qm::engine::testing::EngineFixture;

// One row of the table: which library to open, which member to ask for and the line expected. The
// name becomes part of the test's name, so it must be unique and hold only letters, digits and
// underscores. The declaration is compared as a whole, blanks and capitals included.
struct DeclarationCase {
    const char *name;
    const char *fixture;
    const char *className;
    const char *member;
    const char *declaration;
};

class Declarations : public ::testing::TestWithParam<DeclarationCase> {};

TEST_P(Declarations, ComposeTheWholeLine) {
    EngineFixture fixture(GetParam().fixture);
    // Without an open library the comparison below would fail too, but with a misleading
    // difference in text, so the test ends here.
    ASSERT_TRUE(fixture.opened);
    EXPECT_EQ(fixture.declaration(GetParam().className, GetParam().member), GetParam().declaration);
    // The message is evaluated only when the check fails, that is when there is at least one
    // report, so front() has an element to return.
    EXPECT_TRUE(fixture.reports.empty()) << fixture.reports.front().stage << ": "
                                         << fixture.reports.front().description;
}

// A parameter by value is marked "ByVal" and one by reference has no mark. Square brackets mark an
// optional parameter, with its default after "=" unless that is an empty string. A Variant
// parameter shows no type, yet a Variant result is written "AS Variant", with that capital S.
// Array results differ by element: an intrinsic type puts the parentheses after the member,
// "Names() As String", any other after the type, "Widgets As IWidget()". A type from another
// library carries that library's name, as in "Prototypes.IWidget".
INSTANTIATE_TEST_SUITE_P(
    Prototypes, Declarations,
    ::testing::Values(
        DeclarationCase{"method_without_parameters", "prototypes.tlb", "Widget", "Refresh", "Method Refresh"},
        DeclarationCase{"read_write_property", "prototypes.tlb", "Widget", "Caption",
                        "Property Get/Let Caption As String"},
        DeclarationCase{"optional_parameter_with_default", "prototypes.tlb", "Widget", "Add",
                        "Method Add (ByVal Key As String, [ByVal Index As Long = 0]) As Long"},
        DeclarationCase{"variant_by_value_has_no_type", "prototypes.tlb", "Widget", "Item",
                        "Method Item (ByVal Index) AS Variant"},
        DeclarationCase{"variant_by_reference_and_optional_without_default", "prototypes.tlb", "Widget", "Move",
                        "Method Move (Left, [Top])"},
        DeclarationCase{"enum_default_named_by_its_member", "prototypes.tlb", "Widget", "Resize",
                        "Method Resize ([ByVal Size As SizeEnum = Medium])"},
        DeclarationCase{"string_default_quoted_and_empty_string_omitted", "prototypes.tlb", "Widget", "Greet",
                        "Method Greet ([ByVal Greeting As String = \"hello\"], [ByVal Suffix As String])"},
        DeclarationCase{"negative_inline_and_stored_defaults", "prototypes.tlb", "Widget", "Offset",
                        "Method Offset ([ByVal Delta As Long = -1], [ByVal Limit As Long = 100000], "
                        "[ByVal Ceiling As Long = 100000000])"},
        DeclarationCase{"boolean_defaults", "prototypes.tlb", "Widget", "Show",
                        "Method Show ([ByVal Visible As Boolean = True], [ByVal Animate As Boolean = False])"},
        DeclarationCase{"optional_variant_by_value", "prototypes.tlb", "Widget", "Tag", "Method Tag ([ByVal Extra])"},
        DeclarationCase{"interface_pointer_is_byval", "prototypes.tlb", "Widget", "Attach",
                        "Method Attach (ByVal Other As IWidget)"},
        DeclarationCase{"pointer_to_interface_pointer_is_byref", "prototypes.tlb", "Widget", "Swap",
                        "Method Swap (Other As IWidget)"},
        DeclarationCase{"record_never_byval", "prototypes.tlb", "Widget", "MoveTo", "Method MoveTo (Where As Point)"},
        DeclarationCase{
            "only_the_vararg_parameter_is_a_paramarray", "prototypes.tlb", "Widget", "Format",
            "Method Format (ByVal Pattern As String, ByVal Flags As Long, [ParamArray Args() As Variant]) As String"},
        DeclarationCase{"array_result_of_intrinsic_type", "prototypes.tlb", "Widget", "Names",
                        "Method Names() As String"},
        DeclarationCase{"array_result_of_user_defined_type", "prototypes.tlb", "Widget", "Widgets",
                        "Method Widgets As IWidget()"},
        DeclarationCase{"types_of_another_library_are_qualified", "prototypes.tlb", "Widget", "SetFont",
                        "Method SetFont (ByVal Font As stdole.IFontDisp, ByVal Color As stdole.OLE_COLOR)"},
        DeclarationCase{"locale_parameter_not_listed", "prototypes.tlb", "Widget", "Localize",
                        "Method Localize (ByVal Text As String) As String"},
        DeclarationCase{"read_only_property", "prototypes.tlb", "Widget", "Count", "Property Get Count As Long"},
        DeclarationCase{"write_only_property_typed_by_its_value", "prototypes.tlb", "Widget", "Password",
                        "Property Let Password As String"},
        DeclarationCase{"get_let_set_property", "prototypes.tlb", "Widget", "Data",
                        "Property Get/Let/Set Data AS Variant"},
        // What an accessor takes beyond the value is the property's index: a caller must pass it.
        DeclarationCase{"indexed_property_lists_its_index_parameters", "prototypes.tlb", "Widget", "Cell",
                        "Property Get/Let Cell (ByVal Row As Long, ByVal Col As Long) As String"},
        DeclarationCase{"hresult_without_retval_is_no_result", "prototypes.tlb", "Widget", "Clear",
                        "Method Clear (ByVal Flags As Long)"},
        DeclarationCase{"record_result", "prototypes.tlb", "Widget", "Bounds", "Method Bounds As Point"},
        DeclarationCase{"record_array_result", "prototypes.tlb", "Widget", "Outline", "Method Outline As Point()"},
        DeclarationCase{"arrays_by_value_and_by_reference", "prototypes.tlb", "Widget", "Fill",
                        "Method Fill (ByVal Values() As Long, Rest() As Variant)"},
        DeclarationCase{"enum_by_value_alias_of_intrinsic_and_alias_of_record", "prototypes.tlb", "Widget", "Classify",
                        "Method Classify (ByVal Size As SizeEnum, ByVal Handle As Handle32, Where As PointAlias)"},
        DeclarationCase{"event_sharing_an_id_with_a_property", "prototypes.tlb", "Widget", "Captioned",
                        "Event Captioned"},
        DeclarationCase{"event_lists_its_parameters", "prototypes.tlb", "Widget", "Changed",
                        "Event Changed (ByVal n As Long)"},
        DeclarationCase{"event_parameter_by_reference", "prototypes.tlb", "Widget", "Closing",
                        "Event Closing (Cancel As Boolean)"},
        DeclarationCase{"direct_result_of_a_vtable_interface", "prototypes.tlb", "RawThing", "Length",
                        "Method Length As Long"},
        DeclarationCase{"dispatch_property_variable", "prototypes.tlb", "Settings", "Count",
                        "Property Get/Let Count As Long"},
        DeclarationCase{"read_only_dispatch_property_variable", "prototypes.tlb", "Settings", "Name",
                        "Property Get Name As String"},
        DeclarationCase{"imported_interface", "importer.tlb", "ImporterClass", "Use",
                        "Method Use (ByVal Widget As Prototypes.IWidget)"},
        DeclarationCase{"imported_enum_default", "importer.tlb", "ImporterClass", "Size",
                        "Method Size ([ByVal Size As Prototypes.SizeEnum = Large])"},
        DeclarationCase{"imported_class_result", "importer.tlb", "ImporterClass", "Restyle",
                        "Method Restyle (ByVal Font As stdole.StdFont) As stdole.StdFont"},
        DeclarationCase{"unnamed_put_accessor_still_one_property", "unnamed-accessor.tlb", "Patched", "Value",
                        "Property Get/Let Value As Long"}),
    [](const auto &row) { return std::string(row.param.name); });

// The rows above are registered as "Prototypes/Declarations", so these plain tests can share the
// suite name without a clash.
TEST(Declarations, HelpTextIsTheMembersDescription) {
    EngineFixture fixture("prototypes.tlb");
    std::string help;
    // The help text comes back through the optional third argument; the declaration itself is
    // already covered by the row for "Add".
    fixture.declaration("Widget", "Add", &help);
    EXPECT_EQ(help, "Adds an entry and returns its position");
}

// The importer still opens and its members are still listed; only the types it borrows are lost,
// each written as "?". With its libraries at hand the same "Use" reads "ByVal Widget As
// Prototypes.IWidget", as the table shows. Here it loses the "ByVal" as well, because nothing
// tells that the pointer leads to an interface.
TEST(Declarations, ImportedTypesDegradeWhenTheirLibraryIsMissing) {
    // A copy of the importer alone: neither prototypes.tlb nor stdole2.tlb can be found.
    const auto folder = std::filesystem::temp_directory_path() / "quillmark-lonely-importer";
    // An existing folder is no error here, and the copy below overwrites, so a folder left by an
    // earlier run does no harm.
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(QM_FIXTURE_DIR "/typelib/importer.tlb", folder / "importer.tlb",
                               std::filesystem::copy_options::overwrite_existing);
    EngineFixture fixture((folder / "importer.tlb").string(), {});
    ASSERT_TRUE(fixture.opened);
    // A type that cannot be learned is ByVal only when passed without a pointer.
    EXPECT_EQ(fixture.declaration("ImporterClass", "Use"), "Method Use (Widget As ?)");
    EXPECT_EQ(fixture.declaration("ImporterClass", "Make"), "Method Make As ?");
    EXPECT_EQ(fixture.declaration("ImporterClass", "Place"), "Method Place (Where As ?)");
    // Reached only if the library opened: a failed ASSERT above returns first and leaves the
    // folder for the next run to reuse.
    std::filesystem::remove_all(folder);
}

// Calls the engine directly with an id the type does not have. The answer is an empty string and
// one warning, not an exception, and the caller's help text stays as it was.
TEST(Declarations, UnknownMemberIsReportedWithItsStage) {
    EngineFixture fixture("prototypes.tlb");
    // A recognisable starting text: an empty one could not show whether the call had cleared it.
    std::string help = "unchanged";
    const std::int32_t key = fixture.library().SearchKeyOfType("Widget");
    // The second argument is the invoke kind, 1 for a method; 999 is the member id that must come
    // back in the report's stage.
    EXPECT_EQ(fixture.engine().PrototypeMember(key, 1, 999, "Nothing", true, help), "");
    // Stops the test if the count is wrong, since the lines below read reports[0].
    ASSERT_EQ(fixture.reports.size(), 1U);
    EXPECT_EQ(fixture.reports[0].module, "clsPrint");
    EXPECT_EQ(fixture.reports[0].procedure, "PrototypeMember");
    EXPECT_EQ(fixture.reports[0].stage, "Get member info for member id '999'");
    EXPECT_EQ(fixture.reports[0].severity, qm::ES_WARNING);
    EXPECT_EQ(help, "unchanged");
}

// Following an alias to its target would never end in these two libraries. Coming back at all is
// half of what is tested; the other half is the empty result, which callers must be ready for.
TEST(Declarations, SelfReferringAliasEndsWithoutHanging) {
    EngineFixture fixture("self-alias.tlb");
    ASSERT_TRUE(fixture.opened);
    const auto alias = fixture.library().TypeByName("PointAlias");
    EXPECT_FALSE(qm::engine::resolveAliases(alias).has_value());
    EngineFixture cycle("alias-cycle.tlb");
    EXPECT_FALSE(qm::engine::resolveAliases(cycle.library().TypeByName("PointAlias")).has_value());
}

// The kinds are bits: 1 method, 2 get, 4 let, 8 set, 16 event, 32 constant. The property bits add
// up, so 6 is 2 + 4, "Get/Let", and 14 is 2 + 4 + 8, "Get/Let/Set". A constant keeps its name with
// the method bit added, as 33 shows. Mixtures without a meaning give an empty string: 3 is method
// with get, 18 is event with get.
TEST(InvokeInfo, NamesEveryKindCombination) {
    EngineFixture fixture("prototypes.tlb");
    const std::pair<std::int32_t, const char *> rows[] = {{1, "Method"},
                                                          {2, "Property Get"},
                                                          {4, "Property Let"},
                                                          {6, "Property Get/Let"},
                                                          {8, "Property Set"},
                                                          {10, "Property Get/Set"},
                                                          {12, "Property Let/Set"},
                                                          {14, "Property Get/Let/Set"},
                                                          {16, "Event"},
                                                          {32, "Constant"},
                                                          {33, "Constant"},
                                                          {3, ""},
                                                          {0, ""},
                                                          {18, ""}};
    for (const auto &[kinds, text] : rows) EXPECT_EQ(fixture.engine().InvokeInfo(kinds), text) << kinds;
}

} // namespace
