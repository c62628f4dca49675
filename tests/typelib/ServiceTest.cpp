/*
 * Drives the type library service through its public calls and compares the answers with what a
 * Basic programmer should see. The usual path is to open a fixture, turn a class name into a
 * search key with SearchKeyOfType, list the items with MembersOfType, and take an item's id and
 * kinds to MemberById for its type and parameters. Where no fixture has the wanted shape, a test
 * patches a copy in memory and opens it with OpenLibraryImage. Tests that depend on where a file
 * lies, or on a broken file, build it in a TempDir.
 */
#include "qm/typelib/TypeLibService.h"

#include "EnvVar.h"
#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <span>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace qm::typelib {
namespace {

namespace fs = std::filesystem;

std::string fixture(const std::string &name) { return std::string(QM_FIXTURE_DIR) + "/typelib/" + name; }
std::string peFixture(const std::string &name) { return std::string(QM_FIXTURE_DIR) + "/pe/" + name; }
// Holds the stdole2.tlb that the fixtures import; a service that cannot reach it fails when one of
// those types is resolved.
const std::string BundledFolder = std::string(QM_SOURCE_DIR) + "/data/typelib";

bool contains(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// A folder of its own for one test, removed with everything in it afterwards.
class TempDir {
public:
    // mkdtemp replaces the six X characters in the buffer it is given, so the pattern has to be a
    // writable string, and path_ can be set from it only afterwards. The folder is created in the
    // same step, under a name not yet in use.
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "qm-service-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempDir() {
        // This overload reports failure through ec and not by throwing; an exception leaving a
        // destructor would end the test program.
        std::error_code ec;
        fs::remove_all(path_, ec);
    }
    // Two objects with one path would both remove the folder, and the first to go would take the
    // files from under the other.
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    std::string copy(const std::string &from, const std::string &name) const {
        // copy_file throws when the source is missing or the target exists, so a name can be used
        // once per folder.
        fs::copy_file(from, path_ / name);
        return (path_ / name).string();
    }
    std::string write(const std::string &name, const std::string &bytes) const {
        // The stream is a temporary that closes at the end of the statement, so the bytes are
        // written out before the path is returned.
        std::ofstream(path_ / name, std::ios::binary) << bytes;
        return (path_ / name).string();
    }
    const fs::path &path() const { return path_; }

private:
    fs::path path_;
};

// Opens at the end so that tellg gives the size. For a file that cannot be opened tellg gives -1,
// which max turns into 0, so the result is an empty string and not an error.
std::string fileBytes(const std::string &path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string bytes(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}

using qm::tests::EnvVar;

// A service of its own per test, so that search paths, locators and cached imports never leak
// from one test into another. The bundled stdole2.tlb is on its search path.
class Service : public ::testing::Test {
protected:
    Service() { service.setSearchPath({BundledFolder}); }

    TypeLibraryInfo open(const std::string &name) { return service.OpenLibraryFile(fixture(name)); }

    // The first item of a class's search with this name, looked up as the engine does.
    static MemberEntry member(const TypeLibraryInfo &library, const std::string &className, const std::string &name) {
        // The item's kinds go along with its id below, because a member and an event can share an
        // id. Events are listed last, so for a name used by both, the property or method is found.
        const std::int32_t key = library.SearchKeyOfType(className);
        for (const MemberSearchItem &item : library.MembersOfType(key).Items())
            if (item.Name() == name) return library.MemberById(key, item.MemberId(), item.InvokeKinds());
        // Leaving the test body as an exception, this makes gtest fail the test, so callers need
        // no check of their own.
        throw std::runtime_error("no member " + name + " in the search of " + className);
    }

    TypeInfoService service;
};

// ---- The member search -----------------------------------------------------------------------

struct Item {
    std::string name;
    // Bits added up: 1 method, 2 get, 4 put, 8 put by reference, 16 event, 32 constant. Data,
    // which can be read, written and set by reference, has 2 + 4 + 8 = 14.
    std::int32_t kinds;
    friend bool operator==(const Item &, const Item &) = default;
    // gtest uses this to print both lists when they differ.
    friend std::ostream &operator<<(std::ostream &out, const Item &item) {
        return out << item.name << ":" << item.kinds;
    }
};
using Items = std::vector<Item>;

// IWidget's members as a Basic programmer sees them: Internal (hidden), Secret (restricted)
// and the IUnknown/IDispatch methods are not among them; accessors of a name are one item.
const Items WidgetInterface = {
    {"Refresh", 1}, {"Caption", 6},  {"Add", 1},   {"Item", 1},    {"Move", 1},     {"Resize", 1}, {"Greet", 1},
    {"Offset", 1},  {"Show", 1},     {"Tag", 1},   {"Attach", 1},  {"Swap", 1},     {"MoveTo", 1}, {"Format", 1},
    {"Names", 1},   {"Widgets", 1},  {"Clone", 1}, {"SetFont", 1}, {"Localize", 1}, {"Count", 2},  {"Password", 4},
    {"Data", 14},   {"Cell", 6},     {"Clear", 1}, {"Bounds", 1},  {"Outline", 1},  {"Parent", 1}, {"Fill", 1},
    {"Measure", 1}, {"Classify", 1}, {"Link", 1},
};

// Takes items by value, so the shared WidgetInterface is unchanged when a row appends to it.
Items plus(Items items, const Items &more) {
    items.insert(items.end(), more.begin(), more.end());
    return items;
}

struct SearchRow {
    const char *label;
    const char *file;
    const char *type;
    Items items;
};

void PrintTo(const SearchRow &row, std::ostream *out) { *out << row.label; }

// Service is already a testing::Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring a second Test base.
class MemberSearch : public Service, public ::testing::WithParamInterface<SearchRow> {};

TEST_P(MemberSearch, ListsWhatBasicSeesInOrder) {
    const SearchRow &row = GetParam();
    const TypeLibraryInfo library = open(row.file);
    // Filled in the order the search gives and compared as a whole, so a wrong order, a duplicate
    // or a missing item fails the row.
    Items actual;
    for (const MemberSearchItem &item : library.MembersOfType(library.SearchKeyOfType(row.type)).Items())
        actual.push_back({item.Name(), item.InvokeKinds()});
    EXPECT_EQ(actual, row.items);
}

// The labels become part of the test names, which gtest limits to letters, digits and underscores.
// That is why they have no spaces, unlike the texts given to SCOPED_TRACE.
INSTANTIATE_TEST_SUITE_P(
    Classes, MemberSearch,
    ::testing::Values(
        // Events come last, each its own item of kind 16, Captioned beside Caption's id 5.
        SearchRow{"Widget", "prototypes.tlb", "Widget",
                  plus(WidgetInterface, {{"Changed", 16}, {"Closing", 16}, {"Captioned", 16}})},
        // Dispatch properties declared as variables: read-write 2|4, read-only 2.
        SearchRow{"Settings",
                  "prototypes.tlb",
                  "Settings",
                  {{"Save", 1}, {"Lookup", 1}, {"Version", 6}, {"Count", 6}, {"Name", 2}}},
        SearchRow{"VtableOnly", "prototypes.tlb", "RawThing", {{"Length", 1}, {"Fill", 1}, {"Read", 1}, {"Touch", 1}}},
        SearchRow{"EmptyInterface", "prototypes.tlb", "Empty", {}},
        SearchRow{"DispatchListingPlumbing", "dispatch-lists-iunknown.tlb", "Document", {{"Open", 1}, {"Close", 1}}},
        SearchRow{"DerivedInterfaceDirectly", "prototypes.tlb", "IWidget2", plus(WidgetInterface, {{"Blink", 1}})},
        SearchRow{"BaseInAnotherLibrary", "importer.tlb", "BetterWidget", plus(WidgetInterface, {{"Polish", 1}})},
        SearchRow{"ImportedTypesAndEvents",
                  "importer.tlb",
                  "ImporterClass",
                  {{"Use", 1},
                   {"Make", 1},
                   {"Place", 1},
                   {"Size", 1},
                   {"Font", 10},
                   {"Corners", 1},
                   {"Restyle", 1},
                   {"Moved", 16},
                   {"FontChanged", 16}}},
        // Function records stored out of order come back in vtable order.
        SearchRow{"OutOfOrderRecords",
                  "out-of-order.tlb",
                  "Patched",
                  {{"Value", 6}, {"A", 1}, {"B", 1}, {"C", 1}, {"Note", 1}, {"Place", 1}}},
        SearchRow{"UnnamedPutAccessor",
                  "unnamed-accessor.tlb",
                  "Patched",
                  {{"Value", 6}, {"A", 1}, {"B", 1}, {"C", 1}, {"Note", 1}, {"Place", 1}}},
        SearchRow{"Module", "prototypes.tlb", "Limits", {{"WidgetCount", 1}, {"Beep", 1}}},
        SearchRow{"Enumeration",
                  "prototypes.tlb",
                  "SizeEnum",
                  {{"Small", 32}, {"Medium", 32}, {"Large", 32}, {"Negative", 32}}},
        SearchRow{"Record", "prototypes.tlb", "Point", {{"x", 6}, {"y", 6}}}),
    [](const ::testing::TestParamInfo<SearchRow> &row) { return std::string(row.param.label); });

// An event named like a property of the default interface stays an item of its own. No fixture
// has one, so the event Changed is renamed Caption in a copy of prototypes.tlb (same length, and
// the name occurs once in the file).
TEST_F(Service, EventBesideAPropertyOfTheSameName) {
    std::string bytes = fileBytes(fixture("prototypes.tlb"));
    const std::size_t at = bytes.find("Changed");
    ASSERT_NE(at, std::string::npos);
    // With a second hit the replacement could land on a string other than the event's name, so the
    // test stops before patching.
    ASSERT_EQ(bytes.find("Changed", at + 1), std::string::npos);
    // Seven letters for seven, so nothing in the file shifts and the offsets stored in it stay
    // right.
    bytes.replace(at, 7, "Caption");
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    const TypeLibraryInfo library = service.OpenLibraryImage(image, fixture("prototypes.tlb"));
    const std::int32_t key = library.SearchKeyOfType("Widget");

    Items actual;
    for (const MemberSearchItem &item : library.MembersOfType(key).Items())
        actual.push_back({item.Name(), item.InvokeKinds()});
    EXPECT_EQ(actual, plus(WidgetInterface, {{"Caption", 16}, {"Closing", 16}, {"Captioned", 16}}));

    // The shared name must not merge the two: id 1 with the event kind finds the renamed event and
    // its one parameter, and id 5 with get and put finds the property, which has none.
    const MemberEntry event = library.MemberById(key, 1, invoke::Event);
    EXPECT_EQ(event.Name(), "Caption");
    EXPECT_EQ(event.ParameterList().Count(), 1);
    const MemberEntry property = library.MemberById(key, 5, 6);
    EXPECT_EQ(property.ValueType().VarType(), vt::Bstr);
    EXPECT_EQ(property.ParameterList().Count(), 0);
}

// Reads low byte first. The cast to uint8_t comes before the widening because a plain char of 0xFF
// can be negative, and sign extension would then set the upper 24 bits. at() throws when the four
// bytes run past the end.
std::uint32_t get32(const std::string &b, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value |= std::uint32_t{static_cast<std::uint8_t>(b.at(at + i))} << (8 * i);
    return value;
}

// The class's default interface is the one flagged default, not the first listed. In a copy of
// prototypes.tlb, Widget's default flag moves from IWidget to IWidget2: its three records are the
// only ones in the reference table flagged default, none, default source in a row.
TEST_F(Service, ClassSearchFollowsTheDefaultFlagNotTheOrder) {
    std::string bytes = fileBytes(fixture("prototypes.tlb"));
    // The segment directory follows the 0x54-byte header, a 4-byte field present when bit 0x100 is
    // set, and 4 bytes per type. With that bit and ten types it would start at 0x54 + 4 + 40 =
    // 0x80.
    const std::size_t segments = 0x54 + ((get32(bytes, 0x14) & 0x100) ? 4 : 0) + 4 * std::size_t{get32(bytes, 0x20)};
    // Directory entries take 16 bytes. Entry 3 is the reference table, with its file offset first
    // and its length right after.
    const std::size_t refs = get32(bytes, segments + 3 * 16), refsEnd = refs + get32(bytes, segments + 3 * 16 + 4);
    std::size_t widget = 0;
    // Records take 16 bytes with the flags at + 4, so + 20 and + 36 are the flags of the next two.
    // The bound r + 48 keeps all three records inside the table, and the loop ends at the first
    // match.
    for (std::size_t r = refs; r + 48 <= refsEnd && !widget; r += 16)
        if (get32(bytes, r + 4) == 1 && get32(bytes, r + 20) == 0 && get32(bytes, r + 36) == 3) widget = r;
    ASSERT_NE(widget, 0U);
    // The two flag values are 1 and 0, which differ in the lowest byte only, so swapping that byte
    // moves the whole flag.
    std::swap(bytes[widget + 4], bytes[widget + 20]);
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    const TypeLibraryInfo library = service.OpenLibraryImage(image, fixture("prototypes.tlb"));

    Items actual;
    for (const MemberSearchItem &item : library.MembersOfType(library.SearchKeyOfType("Widget")).Items())
        actual.push_back({item.Name(), item.InvokeKinds()});
    // IWidget2 adds Blink to the inherited members. The events are still there because the third
    // record, the default source, was not touched.
    EXPECT_EQ(actual, plus(WidgetInterface, {{"Blink", 1}, {"Changed", 16}, {"Closing", 16}, {"Captioned", 16}}));
}

// The engine's side: picks the plain methods; the rest stays, in order, for the next pass.
class PlainMethods : public CustomFilter {
public:
    void Visit(const MemberSearchItem &item, std::int32_t &action) override {
        // Action 2 puts the item in the list that FilterWith returns. Leaving action alone keeps
        // the item in the search, where Remaining() finds it.
        if (item.InvokeKinds() == invoke::Func) action = 2;
    }
};

TEST_F(Service, FilterSplitsTheSearchAndKeepsTheRestInOrder) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    // Not const, because FilterWith takes the picked items out of this search. Remaining() shows
    // the reduced list only after that call.
    MemberSearchList search = library.MembersOfType(library.SearchKeyOfType("Widget"));
    PlainMethods filter;
    const MemberSearchList methods = search.FilterWith(filter);
    Items remaining;
    for (const MemberSearchItem &item : search.Remaining().Items())
        remaining.push_back({item.Name(), item.InvokeKinds()});
    // WidgetInterface has 31 items, five of them properties, and the class adds three events. So
    // 26 plain methods are picked and eight items remain.
    EXPECT_EQ(methods.Count(), 26);
    EXPECT_EQ(methods.Item(0).Name(), "Refresh");
    EXPECT_EQ(remaining, (Items{{"Caption", 6},
                                {"Count", 2},
                                {"Password", 4},
                                {"Data", 14},
                                {"Cell", 6},
                                {"Changed", 16},
                                {"Closing", 16},
                                {"Captioned", 16}}));
    // Valid indexes run from 0 to 25; the count itself and a negative index must raise.
    EXPECT_THROW(methods.Item(26), Failure);
    EXPECT_THROW(methods.Item(-1), Failure);
}

// ---- Members by id ---------------------------------------------------------------------------

TEST_F(Service, MemberByIdTellsAPropertyFromTheEventSharingItsId) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    const std::int32_t key = library.SearchKeyOfType("Widget");

    // Kinds 6 asks for the get and put accessors. The call further down uses the same id 5, and
    // only the kinds argument leads it to the event.
    const MemberEntry caption = library.MemberById(key, 5, 6);
    EXPECT_EQ(caption.Name(), "Caption");
    EXPECT_EQ(caption.InvokeKinds(), 6);
    EXPECT_EQ(caption.ValueType().VarType(), vt::Bstr);
    EXPECT_EQ(caption.ParameterList().Count(), 0);

    const MemberEntry captioned = library.MemberById(key, 5, invoke::Event);
    EXPECT_EQ(captioned.Name(), "Captioned");
    EXPECT_EQ(captioned.InvokeKinds(), invoke::Event);
    EXPECT_EQ(captioned.DescriptionText(), "The caption was set");

    // Id 1 is both IWidget.Refresh and the event Changed.
    EXPECT_EQ(library.MemberById(key, 1, invoke::Func).Name(), "Refresh");
    const MemberEntry changed = library.MemberById(key, 1, invoke::Event);
    EXPECT_EQ(changed.Name(), "Changed");
    ASSERT_EQ(changed.ParameterList().Count(), 1);
    EXPECT_EQ(changed.ParameterList().Item(0).Name(), "n");
}

// A property's entry is made of its accessors once and then kept with the library's search: an
// entry asked for again stays whole when every other handle of the library has gone.
TEST_F(Service, APropertyEntryOutlivesItsLibrarysOtherHandles) {
    // Declared outside the block and filled inside it, so the entry is all that is left once the
    // service and the library handle are destroyed.
    std::optional<MemberEntry> kept;
    {
        TypeInfoService own;
        own.setSearchPath({BundledFolder});
        const TypeLibraryInfo library = own.OpenLibraryFile(fixture("prototypes.tlb"));
        const std::int32_t key = library.SearchKeyOfType("Widget");
        EXPECT_EQ(library.MemberById(key, 5, 6).Name(), "Caption");
        // Asked for a second time on purpose: the entry kept here should be the stored one and not
        // the one just built.
        kept = library.MemberById(key, 5, 6);
    }
    EXPECT_EQ(kept->Name(), "Caption");
    EXPECT_EQ(kept->InvokeKinds(), 6);
    EXPECT_EQ(kept->ValueType().VarType(), vt::Bstr);
    EXPECT_EQ(kept->ParameterList().Count(), 0);
}

TEST_F(Service, MemberByIdRaisesForIdsOutsideTheSearch) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    const std::int32_t key = library.SearchKeyOfType("Widget");
    // Ids that exist in the file but not in the search, the hidden 26 and the restricted 27, have
    // to fail just like the unknown 9999. Id 6 is the method Add, which exists, but not as an
    // event.
    const struct {
        const char *why;
        std::int32_t memid;
        std::int32_t kinds;
    } rows[] = {
        {"unknown", 9999, 0},
        {"hidden Internal", 26, 1},
        {"restricted Secret", 27, 1},
        {"an interface member asked for as an event", 6, invoke::Event},
        {"QueryInterface", 0x60000000, 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.why);
        try {
            library.MemberById(key, row.memid, row.kinds);
            // Records the failure without throwing a Failure, so the loop goes on to the next row.
            ADD_FAILURE() << "no failure";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.number(), failure::ElementNotFound);
            // The id has to appear in decimal: 0x60000000 is looked for as 1610612736.
            EXPECT_TRUE(contains(failure.description(), std::to_string(row.memid))) << failure.description();
        }
    }
    // A search key is the type's index plus one, so 0 stands for no type, and 10000 lies past the
    // last type of this library.
    EXPECT_THROW(library.MembersOfType(0), Failure);
    EXPECT_THROW(library.MemberById(10000, 1), Failure);
}

// A property stands for all its accessors: its type comes from the get accessor, else from the
// value the put accessor takes; its description is the get accessor's, else the first given.
TEST_F(Service, PropertiesTakeTypeAndDescriptionFromTheRightAccessor) {
    const TypeLibraryInfo prototypes = open("prototypes.tlb");
    const TypeLibraryInfo importer = open("importer.tlb");
    const struct {
        const char *name;
        const TypeLibraryInfo &library;
        const char *className;
        std::int32_t kinds;
        // 0 goes with a type that is known by reference and not as an intrinsic. Font has 0 and
        // one pointer level, and the check after the loop names its target, IFontDisp.
        std::int32_t varType;
        std::int32_t pointers;
        std::vector<std::string> params;
        const char *description;
    } rows[] = {
        {"Caption", prototypes, "Widget", 6, vt::Bstr, 0, {}, "The text shown on the widget"},
        {"Count", prototypes, "Widget", 2, vt::I4, 0, {}, "Read-only property"},
        {"Password", prototypes, "Widget", 4, vt::Bstr, 0, {}, "Write-only property"},
        {"Data", prototypes, "Widget", 14, vt::Variant, 0, {}, "Read, write and set by reference"},
        {"Cell", prototypes, "Widget", 6, vt::Bstr, 0, {"Row", "Col"}, "Indexed property"},
        {"Version", prototypes, "Settings", 6, vt::I4, 0, {}, "Version, as a property written with methods"},
        {"Count", prototypes, "Settings", 6, vt::I4, 0, {}, ""},
        {"Name", prototypes, "Settings", 2, vt::Bstr, 0, {}, ""},
        {"Font", importer, "ImporterClass", 10, 0, 1, {}, "A font, as stdole's dispatch interface"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.className) + "." + row.name);
        const MemberEntry entry = member(row.library, row.className, row.name);
        EXPECT_EQ(entry.InvokeKinds(), row.kinds);
        EXPECT_EQ(entry.ValueType().VarType(), row.varType);
        EXPECT_EQ(entry.ValueType().PointerLevel(), row.pointers);
        std::vector<std::string> params;
        for (const ParameterEntry &p : entry.ParameterList().Items()) params.push_back(p.Name());
        EXPECT_EQ(params, row.params);
        EXPECT_EQ(entry.DescriptionText(), row.description);
    }
    EXPECT_EQ(member(importer, "ImporterClass", "Font").ValueType().TypeInfo()->Name(), "IFontDisp");
}

// ---- Signatures as Basic sees them -----------------------------------------------------------

TEST_F(Service, SignaturesShowTheRetvalAsResultAndDropLcid) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    const struct {
        const char *className;
        const char *name;
        std::int32_t resultType;
        std::vector<std::string> params;
        // How many parameters a caller may leave out: 1 for Add, whose Index has a default. Format
        // has -1; its last parameter, Args, is a Variant() array.
        std::int32_t optionalCount;
    } rows[] = {
        {"Widget", "Add", vt::I4, {"Key", "Index"}, 1},
        {"Widget", "Localize", vt::Bstr, {"Text"}, 0},
        {"Widget", "Format", vt::Bstr, {"Pattern", "Flags", "Args"}, -1},
        {"Widget", "Names", vt::Bstr | vt::Array, {}, 0},
        {"Widget", "Clear", vt::Void, {"Flags"}, 0}, // an HRESULT without retval is no result
        {"Widget", "Refresh", vt::Void, {}, 0},
        {"Widget", "Measure", vt::Void, {"Width", "Height"}, 0}, // [out] without retval stays
        {"Widget", "Outline", vt::Array, {}, 0},
        {"RawThing", "Length", vt::I4, {}, 0}, // a plain result, no HRESULT
        {"RawThing", "Fill", vt::Void, {"Value"}, 0},
        {"RawThing", "Read", vt::I4, {}, 0},
        {"RawThing", "Touch", vt::Void, {}, 0},
        {"Limits", "WidgetCount", vt::I4, {}, 0},
        {"Limits", "Beep", vt::Void, {"Tone", "Duration"}, 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.className) + "." + row.name);
        const MemberEntry entry = member(library, row.className, row.name);
        EXPECT_EQ(entry.ValueType().VarType(), row.resultType);
        const ParameterList list = entry.ParameterList();
        std::vector<std::string> params;
        for (const ParameterEntry &p : list.Items()) params.push_back(p.Name());
        EXPECT_EQ(params, row.params);
        EXPECT_EQ(list.OptionalCount(), row.optionalCount);
        // One past the last index must raise; for an empty list that is already Item(0).
        EXPECT_THROW(list.Item(list.Count()), Failure);
    }
}

// An [lcid] parameter ahead of one that Basic lists: the listed ones then do not lead the
// function's own, and the member keeps a copy of them that must live as long as its parameters.
// No fixture has one, so in a copy of prototypes.tlb Localize's Text becomes the [lcid] parameter
// and Locale a plain one.
TEST_F(Service, AnLcidParameterAheadOfAListedOneIsLeftOut) {
    test::Bytes bytes = test::fixtureBytes("typelib/prototypes.tlb");
    // The map reads through a reference to bytes and so sees the patches made below. They change
    // parameter flags, which the map does not use, so its offsets hold for the whole loop.
    const test::MsftMap map(bytes);
    // The unpatched file is opened to find the function by name; its position in funcs then serves
    // as the member number in the map.
    const TypeLibraryInfo original = open("prototypes.tlb");
    constexpr std::size_t ParamInfoSize = 12, FlagsAt = 8;
    int patched = 0;
    for (std::size_t t = 0; t < original.model().types.size(); ++t) {
        const std::vector<Func> &funcs = original.model().types[t].funcs;
        for (std::size_t f = 0; f < funcs.size(); ++f) {
            if (funcs[f].name != "Localize") continue;
            const int type = static_cast<int>(t);
            // The parameter infos close the record. Localize has three, Text, Locale and the
            // result, so the first begins 3 * 12 = 36 bytes before the record's end and the second
            // 12 bytes later.
            const std::size_t params = map.record(type, f) + map.recordSize(type, f) - 3 * ParamInfoSize;
            test::put32(bytes, params + FlagsAt, paramflag::In | paramflag::Lcid);
            test::put32(bytes, params + ParamInfoSize + FlagsAt, paramflag::In);
            ++patched;
        }
    }
    // Without a match nothing would be patched, and the checks below would run on the plain
    // fixture.
    ASSERT_GT(patched, 0);
    const TypeLibraryInfo library = service.OpenLibraryImage(bytes, fixture("prototypes.tlb"));

    // Outlives the entry and its parameter list, which end with the inner block; the name and type
    // are read only after that.
    std::optional<ParameterEntry> locale;
    {
        const MemberEntry entry = member(library, "Widget", "Localize");
        EXPECT_EQ(entry.ValueType().VarType(), vt::Bstr);
        ASSERT_EQ(entry.ParameterList().Count(), 1);
        locale = entry.ParameterList().Item(0);
    }
    EXPECT_EQ(locale->Name(), "Locale");
    EXPECT_EQ(locale->ValueType().VarType(), vt::I4);
}

TEST_F(Service, ParametersKeepOptionalDefaultsArraysAndPointers) {
    const TypeLibraryInfo library = open("prototypes.tlb");

    const ParameterList add = member(library, "Widget", "Add").ParameterList();
    EXPECT_FALSE(add.Item(0).IsOptional());
    EXPECT_FALSE(add.Item(0).HasDefault());
    // Without a default the value is an empty variant and the call does not raise, so HasDefault()
    // is what tells the two cases apart.
    EXPECT_EQ(add.Item(0).DefaultValue().vt, vt::Empty);
    EXPECT_TRUE(add.Item(1).IsOptional());
    ASSERT_TRUE(add.Item(1).HasDefault());
    EXPECT_EQ(add.Item(1).DefaultValue().asInt64(), 0);
    EXPECT_EQ(add.Item(1).ValueType().BasicTypeName(), "Long");

    // An array shows in VarType as an added bit and does not count as a pointer level.
    const TypeReference args = member(library, "Widget", "Format").ParameterList().Item(2).ValueType();
    EXPECT_EQ(args.VarType(), vt::Variant | vt::Array);
    EXPECT_EQ(args.BasicTypeName(), "Variant()");
    EXPECT_EQ(args.PointerLevel(), 0);
    EXPECT_FALSE(args.TypeInfo());

    // Swap takes a pointer to a pointer to IWidget. PointerDesc() removes one level per call, 2,
    // 1, 0, and raises when none is left.
    const TypeReference swap = member(library, "Widget", "Swap").ParameterList().Item(0).ValueType();
    EXPECT_EQ(swap.VarType(), 0);
    EXPECT_EQ(swap.PointerLevel(), 2);
    EXPECT_EQ(swap.TypeInfo()->Name(), "IWidget");
    EXPECT_EQ(swap.PointerDesc().PointerLevel(), 1);
    EXPECT_EQ(swap.PointerDesc().PointerDesc().PointerLevel(), 0);
    EXPECT_THROW(swap.PointerDesc().PointerDesc().PointerDesc(), Failure);
    EXPECT_EQ(swap.UserDefinedDesc().Name(), "IWidget");
    // Empty because the type is not an intrinsic one such as Long or String(); its name comes from
    // TypeInfo().
    EXPECT_EQ(swap.BasicTypeName(), "");

    const TypeReference attach = member(library, "Widget", "Attach").ParameterList().Item(0).ValueType();
    EXPECT_EQ(attach.PointerLevel(), 1);
    EXPECT_EQ(attach.TypeInfo()->Name(), "IWidget");
    EXPECT_FALSE(attach.IsExternal());
    EXPECT_THROW(attach.ExternalLibrary(), Failure);

    const TypeReference clone = member(library, "Widget", "Clone").ValueType();
    EXPECT_EQ(clone.PointerLevel(), 1);
    EXPECT_EQ(clone.TypeInfo()->Name(), "IWidget");

    // An array of records names the record; an array of intrinsics has none.
    EXPECT_EQ(member(library, "Widget", "Outline").ValueType().TypeInfo()->Name(), "Point");
    EXPECT_THROW(member(library, "Widget", "Names").ValueType().UserDefinedDesc(), Failure);
    EXPECT_EQ(member(library, "Widget", "Names").ValueType().BasicTypeName(), "String()");

    const ParameterEntry beepDuration = member(library, "Limits", "Beep").ParameterList().Item(1);
    EXPECT_TRUE(beepDuration.HasDefault());
    EXPECT_EQ(beepDuration.DefaultValue().asInt64(), 100);
}

// ---- Types from other libraries --------------------------------------------------------------

TEST_F(Service, ExternalTypesResolveThroughTheBundledStdole) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    const ParameterList setFont = member(library, "Widget", "SetFont").ParameterList();

    const TypeReference font = setFont.Item(0).ValueType();
    EXPECT_TRUE(font.IsExternal());
    EXPECT_EQ(font.PointerLevel(), 1);
    EXPECT_EQ(font.ExternalLibrary().Name(), "stdole");
    EXPECT_EQ(font.TypeInfo()->Name(), "IFontDisp");
    EXPECT_EQ(font.TypeInfo()->Library().Name(), "stdole");

    const TypeReference color = setFont.Item(1).ValueType();
    EXPECT_TRUE(color.IsExternal());
    EXPECT_EQ(color.TypeInfo()->Name(), "OLE_COLOR");
    // OLE_COLOR comes back as the alias it is; TypeInfo() does not go on to what the alias stands
    // for.
    EXPECT_EQ(color.TypeInfo()->KindOfType(), static_cast<std::int32_t>(TypeKind::Alias));
}

TEST_F(Service, AMissingImportFailsOnlyWhereItIsUsed) {
    // Takes the bundled folder away before the library is opened, so that no place the service
    // looks in has stdole2.tlb.
    service.setSearchPath({});
    const TypeLibraryInfo library = open("prototypes.tlb");
    const TypeReference font = member(library, "Widget", "SetFont").ParameterList().Item(0).ValueType();
    // The reference says by itself that its type is external; the import is needed only when the
    // type or its library is asked for.
    EXPECT_TRUE(font.IsExternal());
    try {
        font.TypeInfo();
        ADD_FAILURE() << "no failure";
    } catch (const Failure &failure) {
        EXPECT_TRUE(contains(failure.description(), "stdole2.tlb")) << failure.description();
    }
    EXPECT_THROW(font.ExternalLibrary(), Failure);
    // Asking again does not find it either, and does not break what the library holds itself.
    EXPECT_THROW(font.TypeInfo(), Failure);
    EXPECT_EQ(member(library, "Widget", "Attach").ParameterList().Item(0).ValueType().TypeInfo()->Name(), "IWidget");
    // All 34 items, 31 of the interface and three events: SetFont is still listed although the
    // type of its parameter cannot be resolved.
    EXPECT_EQ(library.MembersOfType(library.SearchKeyOfType("Widget")).Count(), 34);
    EXPECT_EQ(library.TypeByName("PointAlias2").AliasedType().AliasedType().Name(), "Point");
}

TEST_F(Service, DefaultSearchPathFollowsTheEnvironment) {
    {
        const EnvVar extra("QUILLMARK_TYPELIB_PATH", "/first::/second");
        const EnvVar data("QUILLMARK_DATA_DIR", "/data-dir");
        // The empty part between the two colons is dropped, and the data folder comes last with
        // /typelib added.
        EXPECT_EQ(defaultTypeLibSearchPath(), (std::vector<std::string>{"/first", "/second", "/data-dir/typelib"}));
    }
    const EnvVar extra("QUILLMARK_TYPELIB_PATH", nullptr);
    const EnvVar data("QUILLMARK_DATA_DIR", QM_SOURCE_DIR "/data");
    // No call to setSearchPath here: this service has to reach stdole2.tlb by the default path,
    // which leads to the bundled folder through the variable set above.
    TypeInfoService byDefault;
    const TypeLibraryInfo library = byDefault.OpenLibraryFile(fixture("prototypes.tlb"));
    EXPECT_EQ(member(library, "Widget", "SetFont").ParameterList().Item(0).ValueType().TypeInfo()->Name(), "IFontDisp");
}

TEST_F(Service, ImportedLibraryIsFoundBesideTheImporter) {
    const TypeLibraryInfo library = open("importer.tlb");
    const TypeEntry widget = *member(library, "ImporterClass", "Use").ParameterList().Item(0).ValueType().TypeInfo();
    EXPECT_EQ(widget.Name(), "IWidget");
    EXPECT_EQ(widget.Library().Name(), "Prototypes");
    // Compares the files and not the spelling of their paths, since the service may put the path
    // together differently.
    EXPECT_TRUE(fs::equivalent(widget.Library().LibraryFile(), fixture("prototypes.tlb")));

    // A record field, an alias target and an array element of imported types.
    const TypeEntry placement = library.TypeByName("Placement");
    const std::vector<MemberEntry> fields = placement.MemberList();
    ASSERT_EQ(fields.size(), 5U);
    EXPECT_EQ(fields[0].ValueType().TypeInfo()->Name(), "Point");
    EXPECT_EQ(fields[1].ValueType().TypeInfo()->Name(), "SizeEnum");
    EXPECT_EQ(fields[3].ValueType().ExternalLibrary().Name(), "stdole");
    EXPECT_EQ(fields[4].ValueType().VarType(), vt::Array);
    EXPECT_EQ(fields[4].ValueType().TypeInfo()->Name(), "Point");
    const TypeEntry point = library.TypeByName("ImportedPoint").AliasedType();
    EXPECT_EQ(point.Name(), "Point");
    EXPECT_EQ(point.Library().Name(), "Prototypes");
    // Both references reach one opened copy of prototypes.tlb.
    EXPECT_EQ(point.library(), widget.library());
}

TEST_F(Service, LocatorsAreConsultedBeforeTheImportersFolder) {
    const TempDir elsewhere;
    const std::string copy = elsewhere.copy(fixture("prototypes.tlb"), "renamed.tlb");
    std::vector<std::string> asked;
    // The service belongs to the fixture and keeps this lambda longer than the locals it refers
    // to, so imports may be looked up only while this test body runs.
    service.addLocator([&](const ImportedLibrary &wanted) -> std::optional<std::string> {
        asked.push_back(wanted.fileName);
        // Matched by GUID, so the file found may have another name: the importer asks for
        // prototypes.tlb and gets renamed.tlb.
        if (wanted.guid.toString() == "{7E570100-0000-4000-8000-000000000000}") return copy;
        return std::nullopt;
    });
    // prototypes.tlb lies beside importer.tlb, yet the locator's copy is taken.
    const TypeLibraryInfo library = open("importer.tlb");
    const TypeEntry widget = *member(library, "ImporterClass", "Use").ParameterList().Item(0).ValueType().TypeInfo();
    EXPECT_EQ(widget.Library().LibraryFile(), copy);
    // Each imported library is looked for once, however many references lead into it.
    EXPECT_EQ(member(library, "ImporterClass", "Place").ParameterList().Item(0).ValueType().TypeInfo()->Name(),
              "Point");
    // Use and Place both lead into prototypes.tlb, yet the locator is asked about it once.
    // Counting by name leaves out the requests for other imports.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "prototypes.tlb"), 1);
    // A locator that knows nothing leaves the search to the next places.
    EXPECT_EQ(member(library, "ImporterClass", "Font").ValueType().ExternalLibrary().Name(), "stdole");
}

TEST_F(Service, ALocatorIsTheOnlyWayToAnImporterCopiedAlone) {
    const TempDir alone;
    // The new folder holds the importer and nothing else, so looking beside it no longer finds
    // prototypes.tlb.
    const std::string importer = alone.copy(fixture("importer.tlb"), "importer.tlb");
    {
        const TypeLibraryInfo library = service.OpenLibraryFile(importer);
        const TypeReference widget = member(library, "ImporterClass", "Use").ParameterList().Item(0).ValueType();
        try {
            widget.TypeInfo();
            ADD_FAILURE() << "no failure";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.number(), failure::LibraryNotRegistered);
            EXPECT_TRUE(contains(failure.description(), "prototypes.tlb")) << failure.description();
        }
        // The stdole types still come from the search path.
        EXPECT_EQ(member(library, "ImporterClass", "Font").ValueType().TypeInfo()->Name(), "IFontDisp");
    }

    const TempDir store;
    const std::string copy = store.copy(fixture("prototypes.tlb"), "prototypes.tlb");
    // A second service, so the lookup that failed above cannot affect the result and the locators
    // are in place before the library is opened.
    TypeInfoService located;
    located.setSearchPath({BundledFolder});
    // A library with another GUID is passed over; the next locator's answer is used.
    located.addLocator([](const ImportedLibrary &) -> std::optional<std::string> { return fixture("patch-base.tlb"); });
    located.addLocator([&](const ImportedLibrary &wanted) -> std::optional<std::string> {
        if (wanted.fileName == "prototypes.tlb") return copy;
        return std::nullopt;
    });
    const TypeLibraryInfo library = located.OpenLibraryFile(importer);
    const TypeEntry widget = *member(library, "ImporterClass", "Use").ParameterList().Item(0).ValueType().TypeInfo();
    EXPECT_EQ(widget.Name(), "IWidget");
    EXPECT_EQ(widget.Library().LibraryFile(), copy);
}

// ---- Types of a library ----------------------------------------------------------------------

TEST_F(Service, ListTypesFiltersByKindWithUsableSearchKeys) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    using Names = std::vector<std::string>;
    // The filters combine as bits. A module such as Limits is listed with the enumerations, while
    // interfaces and aliases, for example IWidget and PointAlias, come under none of the three.
    const struct {
        const char *what;
        std::int32_t filter;
        Names names;
    } rows[] = {
        {"classes", listfilter::Classes, {"Widget", "Settings", "Empty", "RawThing"}},
        {"enumerations and modules", listfilter::Enumerations, {"SizeEnum", "BigEnum", "NegativeEnum", "Limits"}},
        {"records", listfilter::Records, {"Point", "Shape"}},
        {"all three, in file order",
         listfilter::Classes | listfilter::Enumerations | listfilter::Records,
         {"SizeEnum", "BigEnum", "NegativeEnum", "Point", "Shape", "Widget", "Settings", "Empty", "RawThing",
          "Limits"}},
        {"nothing", 0, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        Names names;
        for (const TypeListEntry &entry : library.ListTypes(row.filter)) {
            names.push_back(entry.Name);
            // The key in the list must equal the one found by name, so that either can be passed
            // to MembersOfType. It is the type's index plus one, hence the - 1 below.
            EXPECT_EQ(entry.SearchKey, library.SearchKeyOfType(entry.Name));
            EXPECT_EQ(library.typeAt(entry.SearchKey - 1).Name(), entry.Name);
        }
        EXPECT_EQ(names, row.names);
    }
    // Gives -1 for a name that is not listed, which is no valid key because keys start at 1.
    const auto keyOf = [&](const std::string &name) {
        for (const TypeListEntry &entry :
             library.ListTypes(listfilter::Classes | listfilter::Enumerations | listfilter::Records))
            if (entry.Name == name) return entry.SearchKey;
        return -1;
    };
    EXPECT_EQ(library.MembersOfType(keyOf("Limits")).Item(1).Name(), "Beep");
    EXPECT_EQ(library.MembersOfType(keyOf("Shape")).Count(), 27);
    // Item 3 is the constant Negative. The kinds argument is left at its default, and the value
    // must keep its sign.
    EXPECT_EQ(library.MemberById(keyOf("SizeEnum"), library.MembersOfType(keyOf("SizeEnum")).Item(3).MemberId())
                  .Value()
                  .asInt64(),
              -2);
}

TEST_F(Service, TypeByNameIgnoresCaseAndRaisesForUnknownNames) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    for (const char *spelling : {"IWidget", "iwidget", "IWIDGET", "iWiDgEt"})
        EXPECT_EQ(library.TypeByName(spelling).Name(), "IWidget");
    EXPECT_EQ(library.TypeByName("pointalias2").Name(), "PointAlias2");
    EXPECT_EQ(library.SearchKeyOfType("widget"), library.SearchKeyOfType("Widget"));
    // Case is ignored but spaces are not: the trailing one makes the last name unknown. The quotes
    // expected around the name make an empty or padded one visible in the message.
    for (const char *unknown : {"NoSuchType", "", "IWidget "}) {
        SCOPED_TRACE(unknown);
        try {
            library.TypeByName(unknown);
            ADD_FAILURE() << "no failure";
        } catch (const Failure &failure) {
            EXPECT_EQ(failure.number(), failure::ElementNotFound);
            EXPECT_TRUE(contains(failure.description(), "'" + std::string(unknown) + "'")) << failure.description();
        }
    }
    EXPECT_THROW(library.SearchKeyOfType("NoSuchType"), Failure);
}

TEST_F(Service, AliasedTypeFollowsOneStepAndRaisesForIntrinsics) {
    const TypeLibraryInfo library = open("prototypes.tlb");
    const TypeEntry step = library.TypeByName("PointAlias2").AliasedType();
    EXPECT_EQ(step.Name(), "PointAlias");
    EXPECT_EQ(step.AliasedType().Name(), "Point");

    const TypeEntry handle = library.TypeByName("Handle32");
    // Handle32 stands for a 32-bit integer, which has no type entry. The reference can describe
    // that, but AliasedType() has no entry to return and raises.
    EXPECT_EQ(handle.AliasedReference().VarType(), vt::I4);
    try {
        handle.AliasedType();
        ADD_FAILURE() << "no failure";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.number(), failure::WrongTypeKind);
        EXPECT_TRUE(contains(failure.description(), "Handle32")) << failure.description();
    }
    // Point is a record and not an alias, so both calls must raise.
    EXPECT_THROW(library.TypeByName("Point").AliasedType(), Failure);
    EXPECT_THROW(library.TypeByName("Point").AliasedReference(), Failure);
}

// Forged alias chains: every step returns, either a failure or another alias of the chain, and
// the rest of the library still reads.
TEST_F(Service, AliasLoopsNeverHang) {
    // Ends the walk when a chain never raises; 16 steps go round a loop of two aliases several
    // times.
    constexpr int Bound = 16;
    for (const char *file : {"self-alias.tlb", "alias-cycle.tlb"}) {
        SCOPED_TRACE(file);
        const TypeLibraryInfo library = open(file);
        TypeEntry current = library.TypeByName("PointAlias");
        bool raised = false;
        for (int step = 0; step < Bound && !raised; ++step) {
            try {
                current = current.AliasedType();
                EXPECT_TRUE(current.Name() == "PointAlias" || current.Name() == "PointAlias2") << current.Name();
            } catch (const Failure &) {
                raised = true;
            }
        }
        // An alias of itself must raise. For the cycle of two, raising and going round are both
        // accepted, so only the names and the bound matter there.
        if (std::string(file) == "self-alias.tlb") {
            EXPECT_TRUE(raised);
        }
        // The parameter's type is itself one of the forged aliases; naming it must work without a
        // step along the chain.
        const TypeReference where = member(library, "Patched", "Place").ParameterList().Item(0).ValueType();
        EXPECT_EQ(where.TypeInfo()->Name(), "PointAlias2");
        EXPECT_EQ(library.MembersOfType(library.SearchKeyOfType("Patched")).Count(), 6);
    }
}

// ---- Opening files ---------------------------------------------------------------------------

TEST_F(Service, OpenFailuresNameTheFileAndTheProblem) {
    const TempDir dir;
    const std::string whole = fileBytes(fixture("prototypes.tlb"));
    // Building the rows writes the broken files, so dir has to exist before them and last until
    // the loop is done.
    const struct {
        const char *what;
        std::string path;
        // Files of 0 and 20 bytes are too short for the header and report truncation. The 20000
        // zero bytes are long enough to get as far as the signature check.
        std::string problem;
    } rows[] = {
        {"missing file", (dir.path() / "missing.tlb").string(), "does not exist"},
        {"directory", dir.path().string(), "not a regular file"},
        {"truncated copy", dir.write("truncated.tlb", whole.substr(0, 1000)), "past the end"},
        {"header only in part", dir.write("short.tlb", whole.substr(0, 20)), "truncated"},
        {"empty file", dir.write("empty.tlb", ""), "truncated"},
        {"zero-filled file past the signature probe", dir.write("zeros.tlb", std::string(20000, '\0')),
         "not an MSFT type library (signature 0x0)"},
        {"third of two resources", peFixture("two-typelibs-pe32.dll") + "\\3", "(the file has: 1, 2)"},
        {"second of a plain library file", fixture("prototypes.tlb") + "\\2", "not a resource number 2"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.what);
        try {
            service.OpenLibraryFile(row.path);
            ADD_FAILURE() << "no failure";
        } catch (const Failure &failure) {
            // The number is the same for all these causes, so the text has to tell them apart.
            EXPECT_EQ(failure.number(), failure::CantLoadLibrary);
            // With position 0 rfind can match only at the start, so this is a prefix check. The
            // path in the message keeps a resource suffix such as \3 as it was passed in.
            EXPECT_EQ(failure.description().rfind(row.path + ": ", 0), 0U) << failure.description();
            EXPECT_TRUE(contains(failure.description(), row.problem)) << failure.description();
        }
    }
}

TEST_F(Service, ResourceSuffixPicksTheLibraryOfAPeFile) {
    const struct {
        // A backslash and a resource number after the file name. Without it the first resource is
        // taken, as with \1.
        const char *suffix;
        const char *file;
        const char *library;
    } rows[] = {
        {"", "two-typelibs-pe32.dll", "First"},     {"\\1", "two-typelibs-pe32.dll", "First"},
        {"\\2", "two-typelibs-pe32.dll", "Second"}, {"\\2", "two-typelibs-pe32plus.dll", "Second"},
        {"", "lowercase-type-pe32.dll", "First"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.file) + row.suffix);
        const TypeLibraryInfo library = service.OpenLibraryFile(peFixture(row.file) + row.suffix);
        EXPECT_EQ(library.Name(), row.library);
        // The library reports the plain path of the file, without the suffix.
        EXPECT_EQ(library.LibraryFile(), peFixture(row.file));
        EXPECT_EQ(library.ListTypes(listfilter::Enumerations).size(), 1U);
    }
}

TEST_F(Service, ImageInMemoryReadsLikeItsFile) {
    const std::string bytes = fileBytes(peFixture("two-typelibs-pe32.dll"));
    const std::vector<std::uint8_t> image(bytes.begin(), bytes.end());
    // The third argument is the resource number, the counterpart of a \2 suffix on a path.
    EXPECT_EQ(service.OpenLibraryImage(image, "image.dll", 2).Name(), "Second");
    try {
        // 100 bytes hold the 0x40-byte DOS header but end before the PE header at 0x80, so the
        // read must fail. The name passed here has to open the message.
        service.OpenLibraryImage(std::span(image).first(100), "image.dll");
        ADD_FAILURE() << "no failure";
    } catch (const Failure &failure) {
        EXPECT_EQ(failure.description().rfind("image.dll: ", 0), 0U) << failure.description();
    }
}

// ---- Lifetime --------------------------------------------------------------------------------

TEST(ServiceLifetime, ViewsOutliveTheLibraryObjectAndTheService) {
    std::optional<TypeEntry> widget;
    std::optional<MemberEntry> add;
    std::optional<TypeReference> font;
    std::optional<MemberEntry> event;
    {
        // A local service and not the one of the Service fixture, which would live until after the
        // checks below.
        TypeInfoService service;
        service.setSearchPath({BundledFolder});
        const TypeLibraryInfo library = service.OpenLibraryFile(fixture("prototypes.tlb"));
        const std::int32_t key = library.SearchKeyOfType("Widget");
        widget = library.TypeByName("IWidget");
        add = library.MemberById(key, 6, invoke::Func);
        event = library.MemberById(key, 5, invoke::Event);
        // Not resolved yet: the import is looked for only when asked, after the service is gone.
        font = library.MemberById(key, 20, invoke::Func).ParameterList().Item(0).ValueType();
    }
    EXPECT_EQ(widget->Name(), "IWidget");
    EXPECT_EQ(widget->Library().Name(), "Prototypes");
    // The interface's own list is not merged: 26 methods, nine accessors of the five properties,
    // the hidden Internal and the restricted Secret make 37.
    EXPECT_EQ(widget->MemberList().size(), 37U);
    EXPECT_EQ(add->Name(), "Add");
    EXPECT_EQ(add->ParameterList().Item(1).DefaultValue().asInt64(), 0);
    EXPECT_EQ(event->Name(), "Captioned");
    EXPECT_EQ(font->TypeInfo()->Name(), "IFontDisp");
    // A library handle made from a surviving view must be as usable as the first one, with the
    // same 34 items in the class search.
    const TypeLibraryInfo again = widget->Library();
    EXPECT_EQ(again.MembersOfType(again.SearchKeyOfType("Widget")).Count(), 34);
}

} // namespace
} // namespace qm::typelib
