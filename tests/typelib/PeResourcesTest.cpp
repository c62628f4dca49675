/*
 * Runs the PE resource reader over fixture images held in memory and checks what it lists, what it
 * selects and how it words its errors. Two intact images, one PE32 and one PE32+, must give the
 * same two type libraries as the separate .tlb fixtures, byte for byte. For damaged input, Layout
 * walks the intact image to find offsets, a row's mutation then corrupts that same buffer, and
 * typeLibResources must give the row's error or an empty list. The offsets have to be taken before
 * the damage, since the walk itself relies on the headers and tree links that the rows break.
 */
#include "qm/typelib/PeResources.h"

#include "ReaderFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace qm::typelib::pe {
namespace {

using test::Bytes;
using test::get16;
using test::get32;
using test::mentions;
using test::put16;
using test::put32;
using test::RowName;

Bytes fixture(const std::string &name) { return test::fixtureBytes("pe/" + name); }

// The expected errors below that carry a file prefix begin with this name, so changing it breaks
// those strings.
ByteReader view(const Bytes &bytes) { return ByteReader(bytes, "test.dll"); }

// Copies the reader's span into a vector, so that EXPECT_EQ can compare it with a fixture's bytes.
Bytes contents(const ByteReader &reader) { return Bytes(reader.span().begin(), reader.span().end()); }


// In a resource directory entry this bit marks the first field as the offset of a name string and
// the second as the offset of a subdirectory. Without it they are a number and the offset of a
// data entry. These offsets count from the start of the tree, so Layout masks the bit off before
// adding tree.
constexpr std::uint32_t HighBit = 0x80000000u;

// Turns a directory entry that points at a subdirectory into one that points at data, or back.
void toggleSubdirectory(Bytes &b, std::size_t entryData) { put32(b, entryData, get32(b, entryData) ^ HighBit); }

// File offsets of what the malformed rows corrupt, found by following a good fixture from
// tools/make-pe-fixture.py: one named type, numbered names 1 and 2, one language each.
struct Layout {
    std::size_t peHeader = 0, optionalHeader = 0, directoryCount = 0, resourceDirectory = 0;
    std::size_t sectionTable = 0, tree = 0, treeEnd = 0;
    std::size_t typeEntry = 0, typeName = 0, names = 0, languages = 0, secondLanguages = 0;
    std::size_t dataEntry = 0;

    // Follows the good image from header to header. The reads go through get16 and get32, which
    // use at(), so an image too short for the walk throws std::out_of_range. The members are plain
    // numbers and stay usable after the buffer is patched or shortened.
    explicit Layout(const Bytes &b) {
        peHeader = get32(b, 0x3C);
        // Skips the 4-byte signature and the 20-byte file header: with the PE header at 0x80, the
        // optional header is at 0x98.
        optionalHeader = peHeader + 24;
        const bool plus = get16(b, optionalHeader) == 0x20B;
        // The number of data directories sits 16 bytes later in PE32+ than in PE32.
        directoryCount = optionalHeader + (plus ? 108 : 92);
        // Steps over the 4-byte count and two 8-byte directories to index 2, the resource
        // directory. For a PE32+ header at 0x98 that is 0x98 + 108 + 4 + 16 = 0x118, the offset
        // that an expected error below gives.
        resourceDirectory = directoryCount + 4 + 2 * 8;
        // The optional header's size is read from the file header: 0x98 plus a size of 0xF0 puts
        // the section table at 0x188.
        sectionTable = optionalHeader + get16(b, peHeader + 20);
        const std::size_t rsrcHeader = sectionTable + 40; // the second section
        // Offset 20 of a section header is the section's place in the file and offset 16 its size
        // there, so tree and treeEnd are file offsets and not RVAs.
        tree = get32(b, rsrcHeader + 20);
        treeEnd = tree + get32(b, rsrcHeader + 16);
        // A directory is a 16-byte header followed by 8-byte entries. Hence 16 here, and 16 and 24
        // below for the first and second entry; adding 4 reaches an entry's second field.
        typeEntry = tree + 16;
        typeName = tree + (get32(b, typeEntry) & ~HighBit);
        names = tree + (get32(b, typeEntry + 4) & ~HighBit);
        languages = tree + (get32(b, names + 16 + 4) & ~HighBit);
        secondLanguages = tree + (get32(b, names + 24 + 4) & ~HighBit);
        // Nothing to mask off here: a language entry points at data, so its high bit is clear.
        dataEntry = tree + get32(b, languages + 16 + 4);
    }
};


// ---- Good files ----

struct GoodFile {
    const char *name;
    const char *file;
};

// gtest picks this overload to print a row. Without it gtest dumps the struct's bytes, here two
// pointers whose values can change from run to run.
void PrintTo(const GoodFile &row, std::ostream *out) { *out << row.name; }

class TwoLibraries : public testing::TestWithParam<GoodFile> {};

TEST_P(TwoLibraries, ListsBothWithTheirBytesAndSelectsByNumber) {
    const Bytes image = fixture(GetParam().file);
    ASSERT_TRUE(looksLikePe(view(image)));
    const auto resources = typeLibResources(view(image));
    // ASSERT, because the result is dereferenced below. The text after << is evaluated only when
    // the check fails, so error() is read only when there is an error.
    ASSERT_TRUE(resources) << resources.error().message;
    ASSERT_EQ(resources->size(), 2u);
    EXPECT_EQ((*resources)[0].id, 1u);
    EXPECT_EQ((*resources)[1].id, 2u);
    EXPECT_TRUE((*resources)[0].name.empty());
    EXPECT_EQ(contents((*resources)[0].data), fixture("first.tlb"));
    EXPECT_EQ(contents((*resources)[1].data), fixture("second.tlb"));

    const auto second = selectTypeLib(*resources, 2);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(contents(*second), fixture("second.tlb"));
    // A missing 3 must fail and list what exists. The selection rows further down show a fallback
    // for number 1 alone.
    const auto missing = selectTypeLib(*resources, 3);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "no type library resource number 3 (the file has: 1, 2)");
}

INSTANTIATE_TEST_SUITE_P(PeResources, TwoLibraries,
                         testing::Values(GoodFile{"pe32", "two-typelibs-pe32.dll"},
                                         GoodFile{"pe32plus", "two-typelibs-pe32plus.dll"}),
                         RowName{});

TEST(PeResources, FindsALowerCaseTypeName) {
    const Bytes image = fixture("lowercase-type-pe32.dll");
    const auto resources = typeLibResources(view(image));
    ASSERT_TRUE(resources) << resources.error().message;
    ASSERT_EQ(resources->size(), 1u);
    EXPECT_EQ(contents((*resources)[0].data), fixture("first.tlb"));
}

TEST(PeResources, SortsNumberedByNumberThenNamed) {
    Bytes image = fixture("two-typelibs-pe32plus.dll");
    const Layout at(image);
    // Turns number 1 into a named entry by pointing it at the type's own string, so no text has to
    // be added to the section. A string 0x88 bytes into the tree would give 0x80000088.
    put32(image, at.names + 16, HighBit | static_cast<std::uint32_t>(at.typeName - at.tree));
    // The header's counts still describe two numbered entries, so the reader must go by the high
    // bit to see the name. The file order is now TYPELIB, 7, and the expected list is 7, TYPELIB.
    put32(image, at.names + 24, 7);
    const auto resources = typeLibResources(view(image));
    ASSERT_TRUE(resources) << resources.error().message;
    ASSERT_EQ(resources->size(), 2u);
    EXPECT_EQ((*resources)[0].id, 7u);
    EXPECT_EQ(contents((*resources)[0].data), fixture("second.tlb"));
    EXPECT_EQ((*resources)[1].name, "TYPELIB");
    EXPECT_EQ(contents((*resources)[1].data), fixture("first.tlb"));
}

TEST(PeResources, RejectsFilesThatAreNotPe) {
    // The two-byte case has the right signature but is too short for the 0x40-byte DOS header, so
    // its error differs from that of the empty file, which fails at the signature.
    const std::pair<Bytes, std::string> cases[] = {
        {fixture("first.tlb"), "test.dll: not a PE file: no \"MZ\" signature"},
        {Bytes{}, "test.dll: not a PE file: no \"MZ\" signature"},
        {Bytes{'M', 'Z'}, "test.dll: DOS header at 0x0: 0x40 bytes past the end of the file"},
    };
    for (const auto &[bytes, expected] : cases) {
        SCOPED_TRACE(expected);
        // A bare MZ must be refused here too: a matching signature is not enough for looksLikePe.
        EXPECT_FALSE(looksLikePe(view(bytes)));
        const auto resources = typeLibResources(view(bytes));
        ASSERT_FALSE(resources);
        EXPECT_TRUE(mentions(resources.error().message, expected));
    }
}

// ---- Selection among resources ----

struct Selection {
    const char *name;
    std::vector<std::pair<std::uint32_t, std::string>> resources; // (id, name) in list order
    // Rows that ask for 1 accept the first resource when no 1 exists; rows that ask for a missing
    // 2 or 3 expect an error.
    std::uint32_t number;
    std::string expected; // the chosen resource's label, or the error
};

void PrintTo(const Selection &row, std::ostream *out) { *out << row.name; }

class SelectTypeLib : public testing::TestWithParam<Selection> {};

TEST_P(SelectTypeLib, ChoosesOrExplains) {
    // The rows differ in ids, names and order but not in bytes, so all readers can share one empty
    // buffer. Being static, it outlives them.
    static const Bytes nothing;
    std::vector<TypeLibResource> resources;
    for (const auto &[id, name] : GetParam().resources)
        resources.push_back({id, name, ByteReader(nothing, name.empty() ? std::to_string(id) : name)});
    const auto chosen = selectTypeLib(resources, GetParam().number);
    // The label given to the reader comes back from what() and tells which resource was chosen: id
    // 2 without a name gives 2, id 0 named MAIN gives MAIN.
    EXPECT_EQ(chosen ? chosen->what() : chosen.error().message, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(PeResources, SelectTypeLib,
                         testing::Values(Selection{"number present", {{1, ""}, {2, ""}}, 2, "2"},
                                         Selection{"default number present", {{1, ""}, {2, ""}}, 1, "1"},
                                         Selection{"default falls back to the first", {{3, ""}, {5, ""}}, 1, "3"},
                                         Selection{"default falls back to a named one", {{0, "MAIN"}}, 1, "MAIN"},
                                         Selection{"number missing",
                                                   {{1, ""}, {2, ""}},
                                                   3,
                                                   "no type library resource number 3 (the file has: 1, 2)"},
                                         Selection{"number missing among named",
                                                   {{4, ""}, {0, "MAIN"}},
                                                   2,
                                                   "no type library resource number 2 (the file has: 4, \"MAIN\")"},
                                         Selection{"no resources", {}, 1, "the file holds no type library resource"}),
                         RowName{});

// ---- Damaged files: one defect per row, made from a good fixture ----

using Mutation = std::function<void(Bytes &, const Layout &)>;

struct Damage {
    const char *name;
    const char *file;
    Mutation mutate;
    std::string expected; // a distinctive part of the error; "" when the result is an empty list
};

constexpr const char *Pe32 = "two-typelibs-pe32.dll";
constexpr const char *Pe32Plus = "two-typelibs-pe32plus.dll";

// Wraps a size rule as a mutation. The rule runs on the intact buffer, so it can use the buffer's
// size as well as the layout. The lambda keeps its own copy of the rule because the row outlives
// this call.
Mutation truncateAt(std::function<std::size_t(const Bytes &, const Layout &)> size) {
    return [size](Bytes &b, const Layout &at) { b.resize(size(b, at)); };
}

void PrintTo(const Damage &row, std::ostream *out) { *out << row.name; }

class DamagedPe : public testing::TestWithParam<Damage> {};

TEST_P(DamagedPe, GivesItsErrorOrNothing) {
    // A fresh copy for each row, so one row's damage cannot reach another.
    Bytes image = fixture(GetParam().file);
    const Layout at(image);
    GetParam().mutate(image, at);
    const auto resources = typeLibResources(view(image));
    // An image without type libraries is a valid outcome and not an error, so these rows need
    // success with an empty list.
    if (GetParam().expected.empty()) {
        ASSERT_TRUE(resources) << resources.error().message;
        EXPECT_TRUE(resources->empty());
        return;
    }
    ASSERT_FALSE(resources) << "read " << resources->size() << " resources";
    // The expected text may start in the middle of the message, so the file prefix is checked
    // apart from it.
    EXPECT_TRUE(mentions(resources.error().message, "test.dll: "));
    EXPECT_TRUE(mentions(resources.error().message, GetParam().expected));
}

// The offsets in the expected errors are those of the fixtures as generated, with the PE header at
// 0x80 and the tree at 0x400. Rebuilding a fixture with another layout changes these strings, even
// where Layout would still find its way.
INSTANTIATE_TEST_SUITE_P(PeResources, DamagedPe,
                         testing::
                             Values(
                                 Damage{"truncated in the DOS header", Pe32Plus,
                                        truncateAt([](auto &, auto &) { return 0x30; }),
                                        "DOS header at 0x0: 0x40 bytes past the end of the file "
                                        "(size 0x30)"},
                                 Damage{
                                     "truncated in the PE header", Pe32Plus,
                                     truncateAt([](auto &, auto &at) { return at.peHeader + 10; }),
                                     "PE header at 0x80: 0x18 bytes past the end of the file (size "
                                     "0x8A)"},
                                 Damage{"truncated in the optional header", Pe32,
                                        truncateAt([](auto &, auto &at) {
                                            // 0x98 + 20 = 0xAC, so the image ends inside an
                                            // optional header that should be 0xE0 bytes long.
                                            return at.optionalHeader + 20;
                                        }),
                                        "optional header at 0x98: 0xE0 bytes past the end of the "
                                        "file (size 0xAC)"},
                                 Damage{"truncated in the section table", Pe32Plus,
                                        truncateAt([](auto &, auto &at) {
                                            // Section headers take 40 bytes, so 50 bytes hold the
                                            // first and part of the second.
                                            return at.sectionTable + 50;
                                        }),
                                        "section table at 0x188: 2 entries past the end of the "
                                        "file (size 0x1BA)"},
                                 Damage{"truncated in the resource directory", Pe32Plus,
                                        truncateAt([](auto &, auto &at) { return at.tree + 20; }),
                                        "resource directory at 0x400: 1 entry past the end of "
                                        "section '.rsrc' (ends at "
                                        "0x414)"},
                                 Damage{
                                     "truncated in a type library", Pe32,
                                     truncateAt([](auto &b, auto &) { return b.size() - 0x300; }),
                                     "resource data entry at 0x478: 0x5C8 bytes of TYPELIB "
                                     "resource 2 at file offset "
                                     "0xA28 run past the end of the file (size 0xD00)"},
                                 Damage{"e_lfanew past the end", Pe32Plus,
                                        [](auto &b, auto &) { put32(b, 0x3C, 0x7FFFFFF0); },
                                        "DOS header at 0x0: e_lfanew 0x7FFFFFF0 points past the "
                                        "end of the file"},
                                 Damage{"no PE signature", Pe32Plus,
                                        [](auto &b, auto &at) { b[at.peHeader + 1] = 'X'; },
                                        "PE header at 0x80: no \"PE\\0\\0\" signature"},
                                 Damage{"16-bit NE header", Pe32,
                                        [](auto &b, auto &at) {
                                            // Stored low byte first, this puts the characters N
                                            // and E where P and E stood. The shift binds tighter
                                            // than the |.
                                            put16(b, at.peHeader, 'N' | 'E' << 8);
                                        },
                                        "PE header at 0x80: \"NE\" signature of a 16-bit file, not "
                                        "PE"},
                                 Damage{
                                     "unknown optional header magic", Pe32,
                                     [](auto &b, auto &at) { put16(b, at.optionalHeader, 0x107); },
                                     "optional header at 0x98: magic 0x107 is neither PE32 (0x10B) "
                                     "nor PE32+ (0x20B)"},
                                 Damage{"optional header too small for its kind", Pe32Plus,
                                        [](auto &b, auto &at) { put16(b, at.peHeader + 20, 0x60); },
                                        "optional header at 0x98: size 0x60 too small for PE32+ "
                                        "(needs 0x70)"},
                                 Damage{
                                     "section count forged huge", Pe32Plus,
                                     [](auto &b, auto &at) { put16(b, at.peHeader + 6, 0xFFFF); },
                                     "section table at 0x188: 65535 entries past the end of the "
                                     "file"},
                                 Damage{"resource directory in no section", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // Changes the RVA and leaves the directory's size as
                                            // it was, so the address alone causes the error.
                                            put32(b, at.resourceDirectory, 0x900000);
                                        },
                                        "resource data directory at 0x118: RVA 0x900000 lies in no "
                                        "section"},
                                 Damage{"resource directory entry count forged huge", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // Offsets 12 and 14 hold the counts of named and
                                            // numbered entries. The reader adds them, 2 * 65535 =
                                            // 131070, a sum that no longer fits 16 bits.
                                            put16(b, at.names + 12, 0xFFFF);
                                            put16(b, at.names + 14, 0xFFFF);
                                        },
                                        "resource directory at 0x418: 131070 entries past the end "
                                        "of section '.rsrc'"},
                                 Damage{"type name longer than the section", Pe32,
                                        [](auto &b, auto &at) { put16(b, at.typeName, 0xFFFF); },
                                        "resource name at 0x488: 65535 characters past the end of "
                                        "section '.rsrc'"},
                                 Damage{"resource directory loops", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // The subdirectory of number 1 becomes the names
                                            // directory itself, so a reader that kept following it
                                            // would not finish.
                                            put32(b, at.names + 20,
                                                  HighBit | static_cast<std::uint32_t>(at.names -
                                                                                       at.tree));
                                        },
                                        "resource directory at 0x418: reached a second time"},
                                 Damage{"language directories overlap", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // Gives each language directory as many 8-byte entries
                                            // as fit between its 16-byte header and the end of the
                                            // section. Taken singly, both counts are within
                                            // bounds; only the total over both directories shows
                                            // the overlap.
                                            for (const std::size_t directory :
                                                 {at.languages, at.secondLanguages})
                                                put16(b, directory + 14,
                                                      static_cast<std::uint32_t>(
                                                          (at.treeEnd - directory - 16) / 8));
                                        },
                                        "more entries than section '.rsrc' can hold (directories "
                                        "overlap)"},
                                 Damage{"type holds data instead of names", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // Clears the high bit of the second field, at 0x414;
                                            // the error names the start of the entry, 0x410.
                                            toggleSubdirectory(b, at.typeEntry + 4);
                                        },
                                        "resource directory entry at 0x410: type TYPELIB holds "
                                        "data where its directory "
                                        "of names belongs"},
                                 Damage{"directory of two levels", Pe32Plus,
                                        [](auto &b,
                                           auto &at) { toggleSubdirectory(b, at.names + 20); },
                                        "TYPELIB resource 1 holds data where its directory of "
                                        "languages belongs"},
                                 Damage{"directory of four levels", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // The first language entry's second field, at 16 + 4,
                                            // gains the high bit and so claims a subdirectory
                                            // below the third level.
                                            toggleSubdirectory(b, at.languages + 20);
                                        },
                                        "the language of TYPELIB resource 1 points at a fourth "
                                        "directory level"},
                                 Damage{"no language", Pe32Plus,
                                        [](auto &b, auto &at) { put16(b, at.languages + 14, 0); },
                                        "no language entry for TYPELIB resource 1"},
                                 Damage{"data entry RVA outside every section", Pe32Plus,
                                        [](auto &b, auto &at) { put32(b, at.dataEntry, 0x900000); },
                                        "RVA 0x900000 of TYPELIB resource 1 lies in no section"},
                                 Damage{"data entry RVA in another section", Pe32,
                                        [](auto &b, auto &at) { put32(b, at.dataEntry, 0x1000); },
                                        "bytes of TYPELIB resource 1 at file offset 0x200 run past "
                                        "the end of section "
                                        "'.rdata' (ends at 0x400)"},
                                 Damage{"data size past the end of the file", Pe32Plus,
                                        [](auto &b, auto &at) {
                                            // The second field of a data entry is its size. Added
                                            // to the file offset 0x498 it gives 0x80000497, too
                                            // large for a signed 32-bit sum, so this row also
                                            // tests the arithmetic of the bounds check.
                                            put32(b, at.dataEntry + 4, 0x7FFFFFFF);
                                        },
                                        "0x7FFFFFFF bytes of TYPELIB resource 1 at file offset "
                                        "0x498 run past the end of "
                                        "the file"},
                                 Damage{
                                     "no resource data directory", Pe32Plus,
                                     [](auto &b, auto &at) { put32(b, at.resourceDirectory, 0); },
                                     ""},
                                 Damage{"data directories end before the resource one", Pe32,
                                        [](auto &b, auto &at) { put32(b, at.directoryCount, 2); },
                                        ""},
                                 Damage{"no type named TYPELIB", Pe32Plus,
                                        [](auto &b,
                                           auto &at) { put16(b, at.typeName + 2 + 2 * 6, 'X'); },
                                        ""}),
                         RowName{});

} // namespace
} // namespace qm::typelib::pe
