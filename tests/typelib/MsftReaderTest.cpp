/*
 * Reads type library files, and libraries held as resources in PE files, and checks the model that
 * comes out against known contents. The good fixtures are compared field by field, and where a
 * test depends on how a fixture stores something, the raw bytes are looked up through an MsftMap
 * so that a changed fixture is noticed. The damage tests map the good bytes first, alter a copy at
 * an offset from that map and read the copy. They then expect either an error with a given message
 * or a library with a warning in which the other types read as before. Most tests are tables of
 * rows, and the describe functions turn a model into text so that two readings can be compared.
 */
#include "ReaderFixtures.h"

#include "qm/typelib/ByteReader.h"
#include "qm/typelib/LibraryFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <functional>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace qm::typelib {
namespace {

using namespace test;
using namespace std::literals;

// This library holds the ordinary declaration forms. The next one is the small library of five
// types that most of the damage rows alter.
constexpr const char *Prototypes = "typelib/prototypes.tlb";
constexpr const char *PatchBase = "typelib/patch-base.tlb";

// Reports a missing name as a test failure and returns -1, so callers that index with the result
// have to check it first. The index is also the type's position in the file's type info table,
// which is why it can be handed to MsftMap.
int indexOf(const Library &library, std::string_view name) {
    for (std::size_t i = 0; i < library.types.size(); ++i)
        if (library.types[i].name == name) return static_cast<int>(i);
    ADD_FAILURE() << "no type " << name;
    return -1;
}

const TypeInfo &typeNamed(const Library &library, std::string_view name) {
    // A missing type gives an empty object that lives as long as the program, so the test can go
    // on after the failure. For a type that is found the result points into `library`, which has
    // to outlive it.
    static const TypeInfo none;
    const int i = indexOf(library, name);
    return i < 0 ? none : library.types[static_cast<std::size_t>(i)];
}

// The first function of that name.
const Func &funcNamed(const TypeInfo &type, std::string_view name) {
    static const Func none;
    for (const Func &f : type.funcs)
        if (f.name == name) return f;
    ADD_FAILURE() << type.name << " has no function " << name;
    return none;
}

// The reader keeps functions in the order of the file's member table, so this position can be
// passed to MsftMap::record. A missing name fails the test and gives 0, which is also a valid
// position.
std::size_t funcIndex(const TypeInfo &type, std::string_view name) {
    for (std::size_t i = 0; i < type.funcs.size(); ++i)
        if (type.funcs[i].name == name) return i;
    ADD_FAILURE() << type.name << " has no function " << name;
    return 0;
}

// When the name is found, the result is the element inside type.vars and not a copy. EnumConstants
// relies on that to work out the element's position from its address.
const Var &varNamed(const TypeInfo &type, std::string_view name) {
    static const Var none;
    for (const Var &v : type.vars)
        if (v.name == name) return v;
    ADD_FAILURE() << type.name << " has no variable " << name;
    return none;
}

// The word before the number names the alternative held, so a signed 3 and an unsigned 3 give
// different texts.
std::string describe(const Variant &v) {
    std::ostringstream out;
    out << "vt " << v.vt << " ";
    if (auto i = std::get_if<std::int64_t>(&v.value)) out << "int " << *i;
    else if (auto u = std::get_if<std::uint64_t>(&v.value)) out << "uint " << *u;
    else if (auto d = std::get_if<double>(&v.value)) out << "double " << *d;
    else if (auto s = std::get_if<std::string>(&v.value)) out << "\"" << *s << "\"";
    else out << "no value";
    return out.str();
}

// Writes a type from the outside in: Shape's member v gives the number of CArray, then "[4@0]" for
// four elements from 0, then the element type in parentheses. A user-defined type is written as
// its reference and isn't followed, so aliases that lead back to themselves can't make this
// recurse without end.
std::string describe(const TypeDesc &t) {
    std::string text = std::to_string(t.vt);
    for (const ArrayBound &b : t.bounds)
        text += "[" + std::to_string(b.elements) + "@" + std::to_string(b.lowerBound) + "]";
    if (t.vt == vt::UserDefined)
        text += "{" + std::to_string(static_cast<int>(t.ref.where)) + ":" + std::to_string(t.ref.index) + "}";
    if (t.element) text += "(" + describe(*t.element) + ")";
    return text;
}

// Everything the model says about a type, for comparing two readings of it.
std::string describe(const TypeInfo &type) {
    std::ostringstream out;
    out << static_cast<int>(type.kind) << " " << type.name << " " << type.guid.toString() << " [" << type.doc
        << "] size " << type.size << " aliased " << describe(type.aliased) << "\n";
    // References are written as table indexes and not as names. Two descriptions are therefore
    // comparable just when both readings have their types and imports in the same order.
    for (const ImplType &impl : type.impls)
        out << " impl " << static_cast<int>(impl.ref.where) << ":" << impl.ref.index << " " << impl.flags << "\n";
    for (const Func &f : type.funcs) {
        out << " func " << f.name << " " << f.memid << " " << f.invokeKind << " " << f.vtableOffset << " "
            << describe(f.result) << " [" << f.doc << "]\n";
        for (const Param &p : f.params)
            out << "  param " << p.name << " " << describe(p.type) << " " << p.flags
                << (p.defaultValue ? " = " + describe(*p.defaultValue) : "") << "\n";
    }
    // A variable with a value, such as an enum constant, is described by that value, and one
    // without by its offset in the instance.
    for (const Var &v : type.vars)
        out << " var " << v.name << " " << v.memid << " " << describe(v.type) << " "
            << (v.value ? describe(*v.value) : std::to_string(v.instanceOffset)) << "\n";
    return out.str();
}

std::string describe(const Library &library) {
    // The library's help string, locale, system kind and warnings aren't part of the text, so a
    // test that cares about them has to check them itself.
    std::string text = library.name + " " + library.guid.toString() + " " + std::to_string(library.majorVersion) + "." +
                       std::to_string(library.minorVersion) + "\n";
    for (const TypeInfo &type : library.types) text += describe(type);
    return text;
}

// ---- Good files ----

TEST(MsftReader, ReadsTheLibraryAttributes) {
    const Library lib = readGood(Prototypes);
    EXPECT_EQ(lib.name, "Prototypes");
    EXPECT_EQ(lib.guid.toString(), "{7E570100-0000-4000-8000-000000000000}");
    EXPECT_EQ(lib.majorVersion, 1);
    EXPECT_EQ(lib.minorVersion, 2);
    EXPECT_EQ(lib.lcid, 0x409u);
    EXPECT_EQ(lib.sysKind, SysKind::Win32);
    EXPECT_EQ(lib.doc, "Quillmark prototypes: every declaration form in one library");
    // WidgetType, used by one of the damage rows, is an index into these 19 types and has to be
    // adjusted if the fixture's types change order.
    EXPECT_EQ(lib.types.size(), 19u);
}

// The file stores a constant in the value word itself when it fits in 26 bits and in the custom
// data otherwise: each row says which form the fixture holds, so that both paths stay covered.
struct Constant {
    // The row's name labels the test case; `type` and `member` say where the constant is found.
    const char *name;
    const char *type;
    const char *member;
    std::int64_t value;
    bool inlineInFile;
};

// GoogleTest finds this overload by the argument's type and prints the name instead of the bytes
// of the row. The other row types have one for the same purpose.
void PrintTo(const Constant &row, std::ostream *out) { *out << row.name; }

class EnumConstants : public testing::TestWithParam<Constant> {};

TEST_P(EnumConstants, KeepTheirValue) {
    const Bytes file = fixtureBytes(Prototypes);
    const MsftMap map(file);
    const Library lib = readGood(Prototypes);
    const int typeIndex = indexOf(lib, GetParam().type);
    ASSERT_GE(typeIndex, 0);
    const TypeInfo &type = lib.types[static_cast<std::size_t>(typeIndex)];
    const Var &var = varNamed(type, GetParam().member);
    ASSERT_TRUE(var.value);
    EXPECT_EQ(var.varKind, VarKind::Const);
    EXPECT_EQ(var.value->vt, vt::I4);
    // The braces build the variant with its signed 64-bit alternative, so the comparison covers
    // the kind of number as well as its value.
    EXPECT_EQ(var.value->value, (decltype(Variant::value){GetParam().value})) << describe(*var.value);

    // In the member table the variables follow the functions, so a variable's place is the number
    // of functions plus its own index. In an enum without functions the third constant is member
    // 2. The subtraction needs `var` to be an element of type.vars.
    const std::size_t member = type.funcs.size() + static_cast<std::size_t>(&var - type.vars.data());
    // The word at 0x10 in a variable's record has its top bit set when it holds the value itself,
    // which makes it negative as a signed number. Otherwise it leads to the stored value.
    const auto word = static_cast<std::int32_t>(get32(file, map.record(typeIndex, member) + 0x10));
    EXPECT_EQ(word < 0, GetParam().inlineInFile) << "the fixture no longer holds this form";
}

// The rows stand on both sides of the 26-bit limit: 0x3FFFFFF is 2^26 - 1 and still inline,
// 0x4000000 is one more and stored. The negative constants are stored even when small. The
// smallest long is written as a subtraction because 2147483648 doesn't fit in a 32-bit int.
INSTANTIATE_TEST_SUITE_P(MsftReader, EnumConstants,
                         testing::Values(Constant{"small positive inline", "SizeEnum", "Medium", 3, true},
                                         Constant{"small negative stored", "SizeEnum", "Negative", -2, false},
                                         Constant{"zero inline", "BigEnum", "BigZero", 0, true},
                                         Constant{"largest inline", "BigEnum", "BigInlineMax", 0x3FFFFFF, true},
                                         Constant{"smallest stored", "BigEnum", "BigNotInline", 0x4000000, false},
                                         Constant{"largest long", "BigEnum", "BigMax", 0x7FFFFFFF, false},
                                         Constant{"minus one", "NegativeEnum", "MinusOne", -1, false},
                                         Constant{"large negative", "NegativeEnum", "MinusHundredMillion", -100000000,
                                                  false},
                                         Constant{"smallest long", "NegativeEnum", "MinLong", -2147483647 - 1, false}),
                         RowName{});

// `param` counts from 0. The value's alternative has to match too: text for Bstr, a signed 64-bit
// number for the other types used here.
struct Default {
    const char *name;
    const char *func;
    std::size_t param;
    std::uint16_t vt;
    decltype(Variant::value) value;
};

void PrintTo(const Default &row, std::ostream *out) { *out << row.name; }

class DefaultValues : public testing::TestWithParam<Default> {};

TEST_P(DefaultValues, KeepTheirTypeAndValue) {
    const Library lib = readGood(Prototypes);
    const Func &func = funcNamed(typeNamed(lib, "IWidget"), GetParam().func);
    // The index has to be checked before it is used below; this also ends the test when the
    // function wasn't found and has fewer parameters.
    ASSERT_LT(GetParam().param, func.params.size());
    const Param &param = func.params[GetParam().param];
    ASSERT_TRUE(param.defaultValue) << func.name << " parameter " << param.name;
    // The flag and the value come separately in the model, and a parameter with a default must
    // have both.
    EXPECT_TRUE(param.flags & paramflag::HasDefault);
    EXPECT_EQ(param.defaultValue->vt, GetParam().vt);
    EXPECT_EQ(param.defaultValue->value, GetParam().value) << describe(*param.defaultValue);
}

// Offset covers both ways of storing a long: 100000 is below 2^26 and inline, while 100000000 is
// above it and stored, as is -1. A Boolean True is -1, as Automation defines it. An enum member
// used as a default arrives as a plain long, and Nothing as a Dispatch value of 0.
INSTANTIATE_TEST_SUITE_P(MsftReader, DefaultValues,
                         testing::Values(Default{"string", "Greet", 0, vt::Bstr, "hello"s},
                                         Default{"empty string", "Greet", 1, vt::Bstr, ""s},
                                         Default{"negative long stored", "Offset", 0, vt::I4, std::int64_t{-1}},
                                         Default{"long inline", "Offset", 1, vt::I4, std::int64_t{100000}},
                                         Default{"long stored", "Offset", 2, vt::I4, std::int64_t{100000000}},
                                         Default{"Boolean True", "Show", 0, vt::Bool, std::int64_t{-1}},
                                         Default{"Boolean False", "Show", 1, vt::Bool, std::int64_t{0}},
                                         Default{"enum member", "Resize", 0, vt::I4, std::int64_t{3}},
                                         Default{"zero", "Add", 1, vt::I4, std::int64_t{0}},
                                         Default{"object Nothing", "Link", 0, vt::Dispatch, std::int64_t{0}}),
                         RowName{});

TEST(MsftReader, LeavesParametersWithoutDefaultsAlone) {
    const Library lib = readGood(Prototypes);
    const Func &move = funcNamed(typeNamed(lib, "IWidget"), "Move");
    ASSERT_EQ(move.params.size(), 2u);
    for (const Param &p : move.params) {
        EXPECT_FALSE(p.defaultValue) << p.name;
        EXPECT_FALSE(p.flags & paramflag::HasDefault) << p.name;
    }
    // The second parameter is optional yet has no default, so the Optional flag alone must not
    // produce a value.
    EXPECT_TRUE(move.params[1].flags & paramflag::Optional);
}

// An array's type keeps one bound per dimension, in the order declared, and its element type apart
// from them. Grid shows that both dimensions belong to one array of longs and aren't read as an
// array of arrays.
TEST(MsftReader, ReadsCArrayBounds) {
    const Library lib = readGood(Prototypes);
    const TypeInfo &shape = typeNamed(lib, "Shape");
    const TypeDesc &v = varNamed(shape, "v").type;
    ASSERT_EQ(v.vt, vt::CArray);
    ASSERT_EQ(v.bounds.size(), 1u);
    EXPECT_EQ(v.bounds[0].elements, 4u);
    EXPECT_EQ(v.bounds[0].lowerBound, 0);
    ASSERT_TRUE(v.element);
    EXPECT_EQ(v.element->vt, vt::I4);

    const TypeDesc &grid = varNamed(shape, "Grid").type;
    ASSERT_EQ(grid.vt, vt::CArray);
    ASSERT_EQ(grid.bounds.size(), 2u);
    EXPECT_EQ(grid.bounds[0].elements, 2u);
    EXPECT_EQ(grid.bounds[1].elements, 3u);
    ASSERT_TRUE(grid.element);
    EXPECT_EQ(grid.element->vt, vt::I4);
}

// Follows two steps of indexes: the variable's reference leads to an entry in importedTypes, and
// that entry's `library` leads to one in importedLibraries. Each index is checked with ASSERT
// before it is used, since a wrong one would read outside the vector.
TEST(MsftReader, ResolvesAnImportedTypeToItsLibrary) {
    const Library lib = readGood(Prototypes);
    const TypeDesc &color = varNamed(typeNamed(lib, "Shape"), "Color").type;
    ASSERT_EQ(color.vt, vt::UserDefined);
    ASSERT_EQ(color.ref.where, TypeRef::Where::Imported);
    ASSERT_LT(static_cast<std::size_t>(color.ref.index), lib.importedTypes.size());
    const ImportedType &imported = lib.importedTypes[static_cast<std::size_t>(color.ref.index)];
    ASSERT_TRUE(imported.guid);
    EXPECT_EQ(imported.guid->toString(), "{66504301-BE0F-101A-8BBB-00AA00300CAB}"); // OLE_COLOR
    EXPECT_EQ(imported.kind, TypeKind::Alias);
    ASSERT_GE(imported.library, 0);
    ASSERT_LT(static_cast<std::size_t>(imported.library), lib.importedLibraries.size());
    const ImportedLibrary &stdole = lib.importedLibraries[static_cast<std::size_t>(imported.library)];
    EXPECT_EQ(stdole.fileName, "stdole2.tlb");
    EXPECT_EQ(stdole.guid.toString(), "{00020430-0000-0000-C000-000000000046}");
    EXPECT_EQ(stdole.majorVersion, 2);
}

TEST(MsftReader, ReadsTheWin64BuildAsWin64) {
    const Library win32 = readGood(Prototypes);
    const Library win64 = readGood("typelib/prototypes-win64.tlb");
    EXPECT_EQ(win64.sysKind, SysKind::Win64);
    ASSERT_EQ(win64.types.size(), win32.types.size());
    // The types have to come in the same order in both builds, so a pair at the same index is the
    // same type.
    for (std::size_t i = 0; i < win32.types.size(); ++i) EXPECT_EQ(win64.types[i].name, win32.types[i].name);
    // Pointers are 8 bytes there, so the record with pointer fields grows.
    EXPECT_GT(typeNamed(win64, "Shape").size, typeNamed(win32, "Shape").size);
}

// `resource` is the number of the type library resource in the image, and `library` is the file
// that holds the same library on its own.
struct Embedded {
    const char *name;
    const char *image;
    std::uint32_t resource;
    const char *library;
};

void PrintTo(const Embedded &row, std::ostream *out) { *out << row.name; }

class LibraryInPe : public testing::TestWithParam<Embedded> {};

TEST_P(LibraryInPe, ReadsLikeTheLibraryFile) {
    const auto fromImage = readLibraryFile(LibraryPath{fixturePath(GetParam().image), GetParam().resource});
    ASSERT_TRUE(fromImage) << fromImage.error().message;
    // The warnings have to be checked here, because the texts compared below don't contain them.
    EXPECT_TRUE(fromImage->warnings.empty());
    const Library alone = readGood(GetParam().library);
    // Rules out that two readings without types count as equal.
    EXPECT_FALSE(alone.types.empty());
    EXPECT_EQ(describe(*fromImage), describe(alone));
}

// Each image holds two libraries, and asking for resource 2 must not give the first one. The PE32
// and PE32+ rows expect the same libraries, since the image format mustn't affect what is read.
INSTANTIATE_TEST_SUITE_P(
    MsftReader, LibraryInPe,
    testing::Values(Embedded{"PE32 resource 1", "pe/two-typelibs-pe32.dll", 1, "pe/first.tlb"},
                    Embedded{"PE32 resource 2", "pe/two-typelibs-pe32.dll", 2, "pe/second.tlb"},
                    Embedded{"PE32+ resource 1", "pe/two-typelibs-pe32plus.dll", 1, "pe/first.tlb"},
                    Embedded{"PE32+ resource 2", "pe/two-typelibs-pe32plus.dll", 2, "pe/second.tlb"},
                    Embedded{"lower-case resource type", "pe/lowercase-type-pe32.dll", 1, "pe/first.tlb"}),
    RowName{});

// ---- Real-world oddities, one fixture each ----

struct Text {
    const char *name;
    const char *file;
    const char *type;   // "" for the library's own help string
    const char *member; // "" for the type's help string
    std::string expected;
};

void PrintTo(const Text &row, std::ostream *out) { *out << row.name; }

class HelpText : public testing::TestWithParam<Text> {};

TEST_P(HelpText, DecodesAsWritten) {
    const Library lib = readGood(GetParam().file);
    const std::string type = GetParam().type, member = GetParam().member;
    // The three choices are all strings inside `lib`, so the reference needs no copy and stays
    // valid while `lib` lives. A row with an empty type must leave the member empty too, as the
    // member is then not looked at.
    const std::string &doc = type.empty()     ? lib.doc
                             : member.empty() ? typeNamed(lib, type).doc
                                              : funcNamed(typeNamed(lib, type), member).doc;
    EXPECT_EQ(doc, GetParam().expected);
}

// Help text is expected as UTF-8, whatever code page the library uses. Byte 0x81 has no character
// in Windows-1252 and comes out as U+0081 instead of being dropped. Line breaks stay as stored,
// including one at either end. The last row needs its `s` suffix: as a plain character pointer the
// expected text would end at the NUL.
INSTANTIATE_TEST_SUITE_P(
    MsftReader, HelpText,
    testing::Values(
        Text{"Cyrillic library help", "typelib/codepage-1251.tlb", "", "",
             "Библиотека для проверки кодовой страницы 1251"},
        Text{"Cyrillic with Yo and numero sign", "typelib/codepage-1251.tlb", "IDocument", "Save",
             "Сохраняет документ; буквы Ё, ё и знак №"},
        Text{"English among Russian", "typelib/codepage-1251.tlb", "IDocument", "SetSignal",
             "Sets the signal (English text among Russian)"},
        Text{"e acute euro and undefined 0x81", "typelib/codepage-1252.tlb", "", "",
             "Café prices in €; undefined byte: [\u0081]"},
        Text{"Windows-1252 punctuation", "typelib/codepage-1252.tlb", "IPrices", "", "“Quoted” – dash… Brand™ Ÿ"},
        Text{"Latin-1 letters", "typelib/codepage-1252.tlb", "IPrices", "Total", "Größe ½, naïve"},
        Text{"library help with a line feed", "typelib/helpstrings.tlb", "", "",
             "Quillmark help strings\nThe library's help has a second line."},
        Text{"line feed", "typelib/helpstrings.tlb", "IHelpful", "TwoLines", "First line\nSecond line"},
        Text{"carriage return and line feed", "typelib/helpstrings.tlb", "IHelpful", "CarriageReturn",
             "Windows line break\r\nafter it"},
        Text{"blank line", "typelib/helpstrings.tlb", "IHelpful", "BlankLine", "Paragraph one\n\nParagraph two"},
        Text{"leading line feed", "typelib/helpstrings.tlb", "IHelpful", "LeadingBreak", "\nStarts with a line break"},
        Text{"trailing line feed", "typelib/helpstrings.tlb", "Span", "",
             "A record whose help ends with a line break\n"},
        Text{"empty help", "typelib/helpstrings.tlb", "IHelpful", "EmptyHelp", ""},
        Text{"embedded NUL", "typelib/embedded-nul.tlb", "IPatched", "Note",
             "Text before the NUL\0text after the NUL"s}),
    RowName{});

TEST(MsftReader, KeepsHelpStringsLongerThanAByteCanCount) {
    const Library lib = readGood("typelib/helpstrings.tlb");
    const Func &func = funcNamed(typeNamed(lib, "IHelpful"), "LongHelp");
    // 255 is the largest length that fits in one byte, so this string needs a wider count. The
    // check of its last words shows that the end isn't cut off either.
    EXPECT_GT(func.doc.size(), 255u);
    EXPECT_TRUE(func.doc.ends_with("which are: the end.")) << func.doc;
}

TEST(MsftReader, NamesAnUnnamedAccessorAfterItsProperty) {
    const char *file = "typelib/unnamed-accessor.tlb";
    const Bytes bytes = fixtureBytes(file);
    const MsftMap map(bytes);
    const Library lib = readGood(file);
    const int patched = indexOf(lib, "IPatched");
    ASSERT_GE(patched, 0);
    const TypeInfo &type = lib.types[static_cast<std::size_t>(patched)];
    ASSERT_GE(type.funcs.size(), 2u);
    // The names table has four bytes per member, so +4 is the entry of the second one. 0xFFFFFFFF
    // there means no name, and without it the test would prove nothing about filling the name in.
    ASSERT_EQ(get32(bytes, map.members(patched).names + 4), 0xFFFFFFFFu)
        << "the fixture no longer leaves the put accessor unnamed";
    EXPECT_EQ(type.funcs[1].invokeKind, invoke::PropertyPut);
    EXPECT_EQ(type.funcs[1].name, "Value");
    EXPECT_EQ(type.funcs[0].name, "Value");
}

TEST(MsftReader, ReadsEachFunctionFromItsOwnRecord) {
    const char *file = "typelib/out-of-order.tlb";
    const Bytes bytes = fixtureBytes(file);
    const MsftMap map(bytes);
    const Library lib = readGood(file);
    const int patched = indexOf(lib, "IPatched");
    ASSERT_GE(patched, 0);
    const TypeInfo &type = lib.types[static_cast<std::size_t>(patched)];

    std::vector<std::string> names;
    std::vector<std::int32_t> memids;
    for (const Func &f : type.funcs) {
        names.push_back(f.name);
        memids.push_back(f.memid);
    }
    // The expected order is that of the member table, with C before B. The ids 2, 4, 3 go along
    // with the names, which shows that name and id were taken from the same entry.
    EXPECT_EQ(names, (std::vector<std::string>{"Value", "Value", "A", "C", "B", "Note", "Place"}));
    EXPECT_EQ(memids, (std::vector<std::int32_t>{1, 1, 2, 4, 3, 5, 6}));
    // Guards the fixture: its records must not lie in table order, or a reader walking them one
    // after another would pass.
    ASSERT_GT(map.record(patched, funcIndex(type, "A")), map.record(patched, funcIndex(type, "C")));

    // Every function carries the record of the same function in the unpatched library.
    const Library base = readGood(PatchBase);
    // The functions are matched by name, because C and B have changed places and an index would
    // pair different ones.
    const TypeInfo &original = typeNamed(base, "IPatched");
    for (const char *name : {"A", "B", "C"}) {
        const Func &read = funcNamed(type, name), &expected = funcNamed(original, name);
        EXPECT_EQ(read.vtableOffset, expected.vtableOffset) << name;
        EXPECT_EQ(read.doc, expected.doc) << name;
        ASSERT_EQ(read.params.size(), expected.params.size()) << name;
        for (std::size_t p = 0; p < read.params.size(); ++p) EXPECT_EQ(read.params[p].name, expected.params[p].name);
    }
}

TEST(MsftReader, KeepsOneSpellingOfNamesThatDifferInCase) {
    const Library lib = readGood("typelib/case-names.tlb");
    // Gathers the spellings found for any function or parameter whose lower-case name is "value".
    // One element in the set means that they agree across the whole library.
    std::set<std::string> spellings;
    auto note = [&](const std::string &name) {
        std::string lower = name;
        // tolower is undefined for negative arguments other than EOF, and a char outside ASCII may
        // be negative, hence the cast to unsigned char first.
        for (char &c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (lower == "value") spellings.insert(name);
    };
    for (const TypeInfo &type : lib.types)
        for (const Func &f : type.funcs) {
            note(f.name);
            for (const Param &p : f.params) note(p.name);
        }
    EXPECT_EQ(spellings, (std::set<std::string>{"Value"}));
    // `at` throws if Store has no parameters, which fails the test instead of reading past the
    // end.
    EXPECT_EQ(funcNamed(typeNamed(lib, "ISecond"), "Store").params.at(0).name, "Value");
}

// The reader keeps the references as the file gives them; resolving the chain is left to the
// layers above, which bound it.
struct AliasLoop {
    // `target` is the type that the alias must refer to; for the alias of itself it is the same
    // name.
    const char *name;
    const char *file;
    const char *alias;
    const char *target;
};

void PrintTo(const AliasLoop &row, std::ostream *out) { *out << row.name; }

class LoopingAliases : public testing::TestWithParam<AliasLoop> {};

TEST_P(LoopingAliases, ReadWithTheirReferences) {
    const Library lib = readGood(GetParam().file);
    const TypeInfo &alias = typeNamed(lib, GetParam().alias);
    EXPECT_EQ(alias.kind, TypeKind::Alias);
    EXPECT_EQ(alias.aliased.vt, vt::UserDefined);
    // The target's index is looked up by name, so the row holds wherever the type stands. The
    // reference must also be marked as local to this library.
    EXPECT_EQ(alias.aliased.ref, (TypeRef{TypeRef::Where::Local, indexOf(lib, GetParam().target)}));
}

INSTANTIATE_TEST_SUITE_P(
    MsftReader, LoopingAliases,
    testing::Values(AliasLoop{"alias of itself", "typelib/self-alias.tlb", "PointAlias", "PointAlias"},
                    AliasLoop{"cycle first half", "typelib/alias-cycle.tlb", "PointAlias", "PointAlias2"},
                    AliasLoop{"cycle second half", "typelib/alias-cycle.tlb", "PointAlias2", "PointAlias"}),
    RowName{});

// ---- Damaged files: one defect per row, made from a good fixture ----

// The map describes the good copy; the mutation changes another one.
using Mutation = std::function<void(Bytes &, const MsftMap &)>;

// Where the rows' damage goes: type indexes and member table positions in patch-base.tlb, and
// the coclass of prototypes.tlb that implements three interfaces.
constexpr int PointAliasType = 1, IPatchedType = 3, PatchedType = 4, WidgetType = 14;
// Positions in IPatched's member table, counted from 0. The get and put accessors of Value take 0
// and 1, so A comes at 2.
constexpr std::size_t ValueGet = 0, FuncA = 2;

// The parameter entries close a function record, 12 bytes each.
std::size_t lastParam(const MsftMap &at, int type, std::size_t member) {
    // Gives the offset of the last parameter's entry: in a record of 44 bytes it starts at byte
    // 32. The function must have a parameter, or this lands in the fixed part. The entry's first
    // word is the offset of its type description.
    return at.record(type, member) + at.recordSize(type, member) - 12;
}

// `mutate` gets the copy to damage and the map of the undamaged bytes, in that order. `expected`
// is what the error message has to mention.
struct Fatal {
    const char *name;
    const char *file;
    Mutation mutate;
    std::string expected;
};

void PrintTo(const Fatal &row, std::ostream *out) { *out << row.name; }

class FatalDefect : public testing::TestWithParam<Fatal> {};

TEST_P(FatalDefect, FailsWithItsMessage) {
    const Bytes good = fixtureBytes(GetParam().file);
    // The map has to come from the good bytes. A broken header or directory would leave nothing to
    // compute offsets from, and the empty file row has no bytes at all.
    const MsftMap map(good);
    Bytes damaged = good;
    GetParam().mutate(damaged, map);
    const auto library = readLibraryBytes(damaged);
    ASSERT_FALSE(library) << "read library " << library->name;
    EXPECT_TRUE(mentions(library.error().message, GetParam().expected));
}

// Forged values such as 0x7FFFFFF0 are still positive as signed numbers, so a test for negative
// ones doesn't catch them; the end of the file has to be checked as well. In a segment's directory
// entry the offset is at 0, the length at 4 and the marker at 12. The signature is read as a
// little-endian word: "MSF" with X in the fourth byte gives 0x5846534D.
INSTANTIATE_TEST_SUITE_P(
    MsftReader, FatalDefect,
    testing::Values(
        Fatal{"empty file", PatchBase, [](Bytes &b, auto &) { b.clear(); }, "header truncated: the file is 0 bytes"},
        Fatal{"truncated inside the header", PatchBase, [](Bytes &b, auto &) { b.resize(0x30); },
              "header truncated: the file is 48 bytes"},
        Fatal{"bad signature", PatchBase, [](Bytes &b, auto &) { b[3] = 'X'; },
              "not an MSFT type library (signature 0x5846534D)"},
        Fatal{"SLTG signature", PatchBase, [](Bytes &b, auto &) { put32(b, 0, 0x47544C53); },
              "block chain"}, // read as the SLTG file it claims to be
        Fatal{"segment directory marker broken", PatchBase,
              [](Bytes &b, const MsftMap &at) { put32(b, at.segmentEntry(MsftMap::NameTable) + 12, 0); },
              "segment directory not found after 5 type info offsets"},
        Fatal{"segment length past the end of the file", PatchBase,
              [](Bytes &b, const MsftMap &at) { put32(b, at.segmentEntry(MsftMap::NameTable) + 4, 0x7FFFFFF0); },
              "length 0x7FFFFFF0 past the end of the file"},
        Fatal{"segment offset past the end of the file", PatchBase,
              [](Bytes &b, const MsftMap &at) { put32(b, at.segmentEntry(MsftMap::StringTable), 0x7FFFFF00); },
              "string table segment at 0x7FFFFF00"},
        Fatal{"type info count forged huge", PatchBase,
              [](Bytes &b, auto &) { put32(b, MsftMap::HeaderTypeCount, 0x7FFFFFFF); },
              "segment directory not found after 2147483647 type info offsets"},
        Fatal{"type info count negative", PatchBase,
              [](Bytes &b, auto &) { put32(b, MsftMap::HeaderTypeCount, 0xFFFFFFFF); },
              "header: negative type info count -1"},
        Fatal{"library name offset past the name table", PatchBase,
              [](Bytes &b, auto &) { put32(b, MsftMap::HeaderNameOffset, 0x7FFF0000); },
              "library name: name table: name offset 0x7FFF0000 past the end"}),
    RowName{});

// `mutate` follows the same rules as for the fatal rows, but here the reader has to return a
// library. `check` may be null when the row asks nothing more of the damaged type.
struct Recoverable {
    const char *name;
    const char *file;
    Mutation mutate;
    std::string warning;
    const char *damagedType;                     // every other type must read as before
    std::function<void(const TypeInfo &)> check; // what is left of the damaged one
};

void PrintTo(const Recoverable &row, std::ostream *out) { *out << row.name; }

class RecoverableDefect : public testing::TestWithParam<Recoverable> {};

TEST_P(RecoverableDefect, WarnsAndKeepsTheRest) {
    const Bytes good = fixtureBytes(GetParam().file);
    const MsftMap map(good);
    const Library before = readGood(GetParam().file);
    Bytes damaged = good;
    GetParam().mutate(damaged, map);
    const auto after = readLibraryBytes(damaged);
    ASSERT_TRUE(after) << after.error().message;

    // One matching warning is enough. Damage may cause others, for example when several members
    // use the same damaged entry.
    bool warned = false;
    for (const std::string &w : after->warnings) warned = warned || mentions(w, GetParam().warning);
    EXPECT_TRUE(warned) << "warnings: " << testing::PrintToString(after->warnings);

    // The index comes from the good reading, because the damage may have changed the type's name.
    // It also holds for the damaged library, whose type count must be the same.
    const int damagedIndex = indexOf(before, GetParam().damagedType);
    ASSERT_EQ(after->types.size(), before.types.size());
    for (std::size_t i = 0; i < before.types.size(); ++i)
        if (static_cast<int>(i) != damagedIndex) {
            // The descriptions cover members, types, help strings and values, so damage that
            // spreads from one type to another shows up here.
            EXPECT_EQ(describe(after->types[i]), describe(before.types[i]));
        }
    // An empty std::function throws when called, so rows with a null check are skipped. A negative
    // index means that the row names an unknown type, which indexOf has already reported as a
    // failure.
    if (GetParam().check && damagedIndex >= 0) GetParam().check(after->types[static_cast<std::size_t>(damagedIndex)]);
}

// For damage to the member block or its tables: the type itself stays in the library, but with no
// functions or variables.
auto withoutMembers = [](const TypeInfo &type) {
    EXPECT_TRUE(type.funcs.empty());
    EXPECT_TRUE(type.vars.empty());
};
// Builds a check for the loss of one function out of IPatched's seven, so six must be left. The
// lambda keeps just the pointer, which is fine for the string literals passed here.
auto withoutFunction = [](const char *name) {
    return [name](const TypeInfo &type) {
        EXPECT_EQ(type.funcs.size(), 6u);
        for (const Func &f : type.funcs) EXPECT_NE(f.name, name);
    };
};

// The rows go from damage that costs a type its members to damage that costs a single name, help
// string or reference. The messages hold offsets and sizes from the fixtures, such as a record of
// 44 bytes, so they change when a fixture is built anew.
INSTANTIATE_TEST_SUITE_P(
    MsftReader, RecoverableDefect,
    testing::Values(
        Recoverable{
            "type name offset past the name table", PatchBase,
            [](Bytes &b, const MsftMap &at) { put32(b, at.typeInfo(IPatchedType) + MsftMap::TypeName, 0x7FFF0000); },
            "type info 3 name: name table: name offset 0x7FFF0000 past the end", "IPatched",
            [](const TypeInfo &type) {
                // A type whose name can't be read is called "Type" and its index, here 3, and its
                // seven functions are kept.
                EXPECT_EQ(type.name, "Type3");
                EXPECT_EQ(type.funcs.size(), 7u);
            }},
        Recoverable{"name length past the end of the name table", PatchBase,
                    [](Bytes &b, const MsftMap &at) {
                        // The name offset counts from the start of the name table. In the entry
                        // the length byte is at 8, and raising it to 255 can't fit: the entry
                        // starts at 0x15C in a table of 0x170 bytes, which leaves 20.
                        const std::size_t name = get32(b, at.typeInfo(PatchedType) + MsftMap::TypeName);
                        b.at(at.segment(MsftMap::NameTable) + name + 8) = 0xFF;
                    },
                    "type info 4 name: name table: name at 0x15C of length 255 past the end (size 0x170)", "Patched",
                    [](const TypeInfo &type) { EXPECT_EQ(type.name, "Type4"); }},
        Recoverable{"member block offset past the end of the file", PatchBase,
                    [](Bytes &b, const MsftMap &at) {
                        put32(b, at.typeInfo(IPatchedType) + MsftMap::TypeMemberOffset, 0x7FFFFFF0);
                    },
                    "type info 3 (IPatched): member block at 0x7FFFFFF0 cannot be read; its members are left out",
                    "IPatched", withoutMembers},
        Recoverable{
            "function count forged huge", PatchBase,
            [](Bytes &b, const MsftMap &at) { put16(b, at.typeInfo(IPatchedType) + MsftMap::TypeCounts, 0xFFFF); },
            "type info 3 (IPatched): 65535 members: member tables past the end of the file", "IPatched",
            withoutMembers},
        Recoverable{"function record shorter than its fixed part", PatchBase,
                    [](Bytes &b, const MsftMap &at) { put16(b, at.record(IPatchedType, FuncA), 8); },
                    "type info 3 (IPatched) function 2: record of 8 bytes is shorter than its fixed part", "IPatched",
                    withoutFunction("A")},
        Recoverable{"function record longer than the record area", PatchBase,
                    [](Bytes &b, const MsftMap &at) { put16(b, at.record(IPatchedType, FuncA), 0xFFFF); },
                    "type info 3 (IPatched) function 2: record of 65535 bytes at 0x58 runs past the member "
                    "records (size 0x128); left out",
                    "IPatched", withoutFunction("A")},
        Recoverable{"parameter count forged huge", PatchBase,
                    [](Bytes &b, const MsftMap &at) { put16(b, at.record(IPatchedType, FuncA) + 0x14, 0x7FFF); },
                    "type info 3 (IPatched) function 2: record of 44 bytes cannot hold 32767 parameters", "IPatched",
                    withoutFunction("A")},
        Recoverable{"parameter count negative", PatchBase,
                    [](Bytes &b, const MsftMap &at) { put16(b, at.record(IPatchedType, FuncA) + 0x14, 0xFFFF); },
                    "type info 3 (IPatched) function 2: negative parameter count -1", "IPatched", withoutFunction("A")},
        Recoverable{"pointer type description refers to itself", PatchBase,
                    [](Bytes &b, const MsftMap &at) {
                        // A pointer's description holds in its second word the offset of the type
                        // it points to. Writing the description's own offset, 0x10, there makes a
                        // loop that the reader must notice instead of following it.
                        const std::size_t self = at.typeDesc(vt::Ptr);
                        put32(b, at.segment(MsftMap::TypeDescs) + self + 4, static_cast<std::uint32_t>(self));
                    },
                    "type info 3 (IPatched) function 0 parameter 0 type: type description at 0x10 refers to itself",
                    "IPatched",
                    [](const TypeInfo &type) {
                        // Just the parameter's type is lost: the function stays, and so does the
                        // parameter's name.
                        ASSERT_EQ(type.funcs.size(), 7u);
                        EXPECT_EQ(type.funcs[ValueGet].params.at(0).name, "Result");
                    }},
        Recoverable{"type description offset past the table", PatchBase,
                    [](Bytes &b, const MsftMap &at) { put32(b, lastParam(at, IPatchedType, ValueGet), 0x7FFF0000); },
                    "type info 3 (IPatched) function 0 parameter 0 type: type descriptions: type description "
                    "offset 0x7FFF0000 past the end",
                    "IPatched", nullptr},
        Recoverable{"string length past the end of the string table", PatchBase,
                    [](Bytes &b, const MsftMap &at) {
                        // A string starts with its length as a 16-bit number. 0xFFFF claims 65535
                        // bytes in a table of 0xCC, which is 204.
                        const std::size_t doc = get32(b, at.typeInfo(IPatchedType) + MsftMap::TypeDoc);
                        put16(b, at.segment(MsftMap::StringTable) + doc, 0xFFFF);
                    },
                    "type info 3 (IPatched) help string: string table: string at 0x18 of length 65535 past the "
                    "end (size 0xCC)",
                    "IPatched",
                    [](const TypeInfo &type) {
                        // The unreadable help string becomes empty, and the type's functions
                        // aren't affected.
                        EXPECT_EQ(type.doc, "");
                        EXPECT_EQ(type.funcs.size(), 7u);
                    }},
        Recoverable{"type reference past the type info table", PatchBase,
                    [](Bytes &b, const MsftMap &at) {
                        // For an alias this field of the type info leads to its type description,
                        // whose second word is the reference to the type.
                        const std::size_t desc = get32(b, at.typeInfo(PointAliasType) + MsftMap::TypeData1);
                        // A reference is a byte offset into the type info table. With entries of
                        // 100 bytes, entry 100 lies at 10000, the 0x2710 of the message, while the
                        // library has five types.
                        put32(b, at.segment(MsftMap::TypeDescs) + desc + 4, 100 * MsftMap::TypeInfoSize);
                    },
                    "type info 1 (PointAlias) aliased type: type reference 0x2710 names no type info (the library "
                    "has 5)",
                    "PointAlias", nullptr},
        Recoverable{"implemented interface past the type info table", PatchBase,
                    [](Bytes &b, const MsftMap &at) {
                        // For a coclass the same field is an offset into the reference table,
                        // where the first word of an entry refers to the interface.
                        const std::size_t ref = get32(b, at.typeInfo(PatchedType) + MsftMap::TypeData1);
                        put32(b, at.segment(MsftMap::RefTable) + ref, 100 * MsftMap::TypeInfoSize);
                    },
                    "type info 4 (Patched) implemented interface: type reference 0x2710 names no type info", "Patched",
                    [](const TypeInfo &type) { EXPECT_TRUE(type.impls.empty()); }},
        Recoverable{"reference chain loops back on itself", Prototypes,
                    [](Bytes &b, const MsftMap &at) {
                        // Widget implements three interfaces; its second entry now names itself as the next.
                        const std::size_t first = get32(b, at.typeInfo(WidgetType) + MsftMap::TypeData1);
                        // The word at 12 in a reference entry is the offset of the next one, so
                        // the interfaces of a class form a chain.
                        const std::size_t second = get32(b, at.segment(MsftMap::RefTable) + first + 12);
                        // The second entry, at 0x10, now leads to itself. The first two interfaces
                        // are still read, the third can't be reached any more, and the reader must
                        // stop there instead of adding the second again and again.
                        put32(b, at.segment(MsftMap::RefTable) + second + 12, static_cast<std::uint32_t>(second));
                    },
                    "type info 14 (Widget): implemented interface 2: the reference chain returns to 0x10", "Widget",
                    [](const TypeInfo &type) { EXPECT_EQ(type.impls.size(), 2u); }}),
    RowName{});

// Cuts at many places: each gives an error that says something, or a library with warnings
// about what was lost. A cut always loses something, so a library without warnings is a fault.
struct Cuts {
    const char *name;
    const char *file;
};

void PrintTo(const Cuts &row, std::ostream *out) { *out << row.name; }

class TruncatedFile : public testing::TestWithParam<Cuts> {};

TEST_P(TruncatedFile, FailsOrWarnsAtEveryCut) {
    const Bytes good = fixtureBytes(GetParam().file);
    int failed = 0, warned = 0;
    // The step of 97 is odd, so the cuts fall at every alignment, inside fields as well as between
    // them. The first cut leaves an empty file, and the full length is never used, so bytes are
    // missing in each case.
    for (std::size_t cut = 0; cut < good.size(); cut += 97) {
        SCOPED_TRACE("cut at " + std::to_string(cut));
        const Bytes damaged(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
        const auto library = readLibraryBytes(damaged);
        if (!library) {
            EXPECT_FALSE(library.error().message.empty());
            ++failed;
        } else {
            // Damage past the point where reading would fail as a whole must still leave a trace:
            // a shortened file that reads without a warning fails here.
            EXPECT_FALSE(library->warnings.empty());
            ++warned;
        }
    }
    // Both outcomes have to occur, or one of the two branches would have gone untested for this
    // file.
    EXPECT_GT(failed, 0);
    EXPECT_GT(warned, 0);
}

INSTANTIATE_TEST_SUITE_P(MsftReader, TruncatedFile,
                         testing::Values(Cuts{"patch base", PatchBase}, Cuts{"prototypes", Prototypes}), RowName{});

} // namespace
} // namespace qm::typelib
