// The SLTG reader on what widl's SLTG writer cannot write (tests/fixtures/sltg/classes.json,
// written by tools/write-sltg-fixture.py): classes, dispinterfaces, modules, imported references
// and compressed help strings; on the writer's files as released; and on damaged files.

#include "ReaderFixtures.h"

#include "qm/typelib/LibraryFile.h"
#include "qm/typelib/TypeLibService.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace qm::typelib {
namespace {

using namespace test;

// Checks what the reader makes of SLTG files by comparing the model it returns, field by field,
// with values fixed in the tests. The first group opens one fixture afresh in each test and finds
// types by name, so the assertions do not depend on the order of the type list. The damage tests
// work from a table: each row patches a copy of a good file at offsets that SltgMap works out from
// the intact bytes, then states the fatal error or warning expected. Damage to the header, the
// block chain or the library block is expected to be fatal, while damage inside one type block
// should cost only a warning.
constexpr const char *Classes = "sltg/classes.sltg.tlb";

// Returns a reference into `library`, which must outlive it. A missing name is recorded as a
// non-fatal failure and answered with a shared empty type, because ASSERT macros cannot be used in
// a function that returns a value. Callers therefore go on with a valid reference, and their own
// size assertions stop them before they index into its empty lists.
const TypeInfo &typeNamed(const Library &library, const std::string &name) {
    static const TypeInfo none;
    for (const TypeInfo &type : library.types)
        if (type.name == name) return type;
    ADD_FAILURE() << "no type " << name;
    return none;
}

// Gives the position that a local TypeRef stores, so expected references can be written by type
// name. Unlike typeNamed it records no failure: an absent name gives -1.
std::int32_t indexOf(const Library &library, const std::string &name) {
    for (std::size_t i = 0; i < library.types.size(); ++i)
        if (library.types[i].name == name) return static_cast<std::int32_t>(i);
    return -1;
}

TEST(SltgClasses, ReadsTheLibraryAndItsCompressedHelpStrings) {
    const Library lib = readGood(Classes);
    EXPECT_EQ(lib.format, LibraryFormat::Sltg);
    EXPECT_EQ(lib.name, "Classes");
    EXPECT_EQ(lib.guid, guid("{7E57A000-0000-4000-8000-000000000000}"));
    EXPECT_EQ(lib.majorVersion, 1);
    EXPECT_EQ(lib.minorVersion, 2);
    EXPECT_EQ(lib.lcid, 1033U);
    EXPECT_EQ(lib.doc, "Classes written block by block");
    EXPECT_EQ(lib.helpFile, "classes.chm");
    EXPECT_EQ(lib.helpContext, 500U);
    ASSERT_EQ(lib.types.size(), 9U);

    // Types carry theirs in the type list, members in their member data.
    const TypeInfo &direction = typeNamed(lib, "Direction");
    EXPECT_EQ(direction.doc, "Where a shape faces");
    EXPECT_EQ(direction.helpContext, 501U);
    // Has to be fatal: with fewer than two members, the vars[1] below would read past the end of
    // the vector.
    ASSERT_EQ(direction.vars.size(), 2U);
    EXPECT_EQ(direction.vars[1].doc, "The other way");
    const TypeInfo &shape = typeNamed(lib, "IShape");
    ASSERT_FALSE(shape.funcs.empty());
    EXPECT_EQ(shape.funcs[0].doc, "Returns the area of the shape");
    EXPECT_EQ(shape.funcs[0].helpContext, 510U);
    EXPECT_EQ(shape.funcs[1].doc, "");
    EXPECT_EQ(shape.funcs[1].helpContext, 0U) << "0xFFFE stands for no help context";
}

TEST(SltgClasses, ReadsCoclassesAndDispinterfaces) {
    const Library lib = readGood(Classes);
    const TypeInfo &coclass = typeNamed(lib, "Shape");
    EXPECT_EQ(coclass.kind, TypeKind::CoClass);
    EXPECT_EQ(coclass.flags, typeflag::CanCreate);
    EXPECT_EQ(coclass.doc, "A shape");
    ASSERT_EQ(coclass.impls.size(), 2U);
    // A local reference is equal only if both its kind and its index agree, so this also proves
    // that it was not taken for an imported one.
    EXPECT_EQ(coclass.impls[0].ref, (TypeRef{TypeRef::Where::Local, indexOf(lib, "IShape")}));
    EXPECT_EQ(coclass.impls[0].flags, impltypeflag::Default);
    EXPECT_EQ(coclass.impls[1].ref, (TypeRef{TypeRef::Where::Local, indexOf(lib, "DShapeEvents")}));
    EXPECT_EQ(coclass.impls[1].flags, impltypeflag::Default | impltypeflag::Source);

    const TypeInfo &events = typeNamed(lib, "DShapeEvents");
    EXPECT_EQ(events.kind, TypeKind::Dispatch);
    EXPECT_EQ(events.flags, typeflag::Dispatchable);
    ASSERT_EQ(events.funcs.size(), 2U);
    const Func &clicked = events.funcs[0];
    EXPECT_EQ(clicked.name, "Clicked");
    EXPECT_EQ(clicked.funcKind, FuncKind::Dispatch);
    EXPECT_EQ(clicked.memid, 1);
    // A dispinterface method keeps its declared result, here void, while the vtable methods of
    // IShape return an HRESULT and hand their value back through a retval parameter.
    EXPECT_EQ(clicked.result.vt, vt::Void);
    EXPECT_EQ(clicked.doc, "The shape was clicked");
    ASSERT_EQ(clicked.params.size(), 2U);
    EXPECT_EQ(clicked.params[1].name, "y");
    EXPECT_EQ(clicked.params[1].flags, paramflag::In);
    ASSERT_EQ(events.vars.size(), 2U);
    EXPECT_EQ(events.vars[0].name, "Caption");
    EXPECT_EQ(events.vars[0].varKind, VarKind::Dispatch);
    EXPECT_EQ(events.vars[0].type.vt, vt::Bstr);
    EXPECT_EQ(events.vars[0].doc, "The text of the shape");
    EXPECT_EQ(events.vars[1].varKind, VarKind::Dispatch);
    EXPECT_EQ(events.vars[1].flags, varflag::ReadOnly);
}

TEST(SltgClasses, ReadsInterfaceMembersWithEveryParameterForm) {
    const Library lib = readGood(Classes);
    const TypeInfo &shape = typeNamed(lib, "IShape");
    EXPECT_EQ(shape.kind, TypeKind::Interface);
    EXPECT_EQ(shape.flags, typeflag::OleAutomation);
    ASSERT_EQ(shape.funcs.size(), 6U);
    const Func &area = shape.funcs[0];
    EXPECT_EQ(area.memid, 0x60010000);
    // IShape derives from IUnknown, whose three methods fill the first slots: 3 slots of 4 bytes
    // put the first own method at 12.
    EXPECT_EQ(area.vtableOffset, 12);
    EXPECT_EQ(area.funcKind, FuncKind::PureVirtual);
    EXPECT_EQ(area.callConv, 4);
    EXPECT_EQ(area.result.vt, vt::HResult);
    ASSERT_EQ(area.params.size(), 1U);
    EXPECT_EQ(area.params[0].flags, paramflag::Out | paramflag::RetVal);
    // A pointer to a base type, held in one word.
    ASSERT_EQ(area.params[0].type.vt, vt::Ptr);
    EXPECT_EQ(area.params[0].type.element->vt, vt::R8);

    const Func &move = shape.funcs[1];
    // The optional parameter shows up twice in the model, in this count and as a flag on the
    // parameter itself, and both have to agree.
    EXPECT_EQ(move.optionalCount, 1);
    ASSERT_EQ(move.params.size(), 2U);
    EXPECT_EQ(move.params[0].flags, paramflag::In);
    EXPECT_EQ(move.params[1].flags, paramflag::In | paramflag::Optional);

    EXPECT_EQ(shape.funcs[2].invokeKind, invoke::PropertyGet);
    const Func &put = shape.funcs[3];
    EXPECT_EQ(put.invokeKind, invoke::PropertyPut);
    EXPECT_EQ(put.name, "Name");
    ASSERT_EQ(put.params.size(), 1U);
    EXPECT_EQ(put.params[0].name, "") << "an unnamed value parameter";

    const Func &face = shape.funcs[4];
    EXPECT_EQ(face.flags, funcflag::Hidden);
    ASSERT_EQ(face.params.size(), 2U);
    EXPECT_EQ(face.params[0].flags, paramflag::In | paramflag::Out);
    ASSERT_EQ(face.params[0].type.vt, vt::Ptr);
    EXPECT_EQ(face.params[0].type.element->ref, (TypeRef{TypeRef::Where::Local, indexOf(lib, "Direction")}));
    EXPECT_EQ(face.params[1].flags, paramflag::Lcid);

    const Func &outline = shape.funcs[5];
    ASSERT_EQ(outline.params.size(), 2U);
    EXPECT_EQ(outline.params[0].flags, paramflag::Out);
    const TypeDesc &points = outline.params[0].type;
    // Tests the layers from the outside in, so && stops before a missing element is dereferenced.
    // The expected shape is a pointer to a safe array of a user-defined type.
    ASSERT_TRUE(points.vt == vt::Ptr && points.element && points.element->vt == vt::SafeArray);
    EXPECT_EQ(points.element->element->vt, vt::UserDefined);
}

TEST(SltgClasses, ReadsModulesAliasesUnionsAndArrays) {
    const Library lib = readGood(Classes);
    const TypeInfo &module = typeNamed(lib, "ShapeMath");
    EXPECT_EQ(module.kind, TypeKind::Module);
    ASSERT_EQ(module.funcs.size(), 1U);
    EXPECT_EQ(module.funcs[0].funcKind, FuncKind::Static);
    EXPECT_EQ(module.funcs[0].result.vt, vt::R8);
    ASSERT_EQ(module.vars.size(), 2U);
    EXPECT_EQ(module.vars[0].varKind, VarKind::Const);
    ASSERT_TRUE(module.vars[0].value);
    EXPECT_EQ(module.vars[0].value->asInt64(), 12);
    ASSERT_TRUE(module.vars[1].value);
    // std::get throws if the variant holds something other than a string, which GoogleTest reports
    // as a failure of this test.
    EXPECT_EQ(std::get<std::string>(module.vars[1].value->value), "cm");

    const TypeInfo &direction = typeNamed(lib, "Direction");
    ASSERT_TRUE(direction.vars[0].value && direction.vars[1].value);
    EXPECT_EQ(direction.vars[0].value->asInt64(), 0) << "a value held in the record itself";
    // Shows that the sign survives: a 16-bit value read as unsigned would come out as 65535
    // instead of -1.
    EXPECT_EQ(direction.vars[1].value->asInt64(), -1);

    EXPECT_EQ(typeNamed(lib, "Angle").aliased.vt, vt::R8);
    const TypeDesc &list = typeNamed(lib, "ShapeList").aliased;
    ASSERT_TRUE(list.vt == vt::SafeArray && list.element && list.element->vt == vt::Ptr);
    EXPECT_EQ(list.element->element->ref, (TypeRef{TypeRef::Where::Local, indexOf(lib, "IShape")}));

    const TypeInfo &number = typeNamed(lib, "Number");
    EXPECT_EQ(number.kind, TypeKind::Union);
    // Union members overlap, so the size is that of the largest member rounded up to the
    // alignment, not the sum of the members.
    EXPECT_EQ(number.size, 8U);
    EXPECT_EQ(number.alignment, 8);
    const TypeInfo &corners = typeNamed(lib, "Corners");
    ASSERT_EQ(corners.vars.size(), 2U);
    ASSERT_EQ(corners.vars[0].type.vt, vt::CArray);
    ASSERT_EQ(corners.vars[0].type.bounds.size(), 1U);
    EXPECT_EQ(corners.vars[0].type.bounds[0].elements, 4U);
    EXPECT_EQ(corners.vars[0].type.element->vt, vt::I4);
    // The array before this field takes 4 elements of 4 bytes, so the field starts at 16.
    EXPECT_EQ(corners.vars[1].instanceOffset, 16U);
}

TEST(SltgClasses, ResolvesImportedTypesThroughTheSearchPath) {
    const Library lib = readGood(Classes);
    ASSERT_EQ(lib.importedLibraries.size(), 1U);
    EXPECT_EQ(lib.importedLibraries[0].guid, guid("{00020430-0000-0000-C000-000000000046}"));
    EXPECT_EQ(lib.importedLibraries[0].majorVersion, 2);
    // The path is expected exactly as stored in the file, and it need not exist on the machine
    // that runs the test.
    EXPECT_EQ(lib.importedLibraries[0].fileName, "C:\\WINDOWS\\SYSTEM\\STDOLE2.TLB");

    TypeInfoService service;
    // The folder comes from the source tree, so the imported library is found without relying on
    // one installed on the system.
    service.setSearchPath({std::string(QM_SOURCE_DIR) + "/data/typelib"});
    const TypeLibraryInfo library = service.OpenLibraryFile(fixturePath(Classes));
    // The index was found in `lib` but is used on `library`. That works because both were read
    // from the same file and so list their types in the same order.
    EXPECT_EQ(library.typeAt(indexOf(lib, "DShapeEvents")).ImplementedType(0).Name(), "IDispatch");
    EXPECT_EQ(library.typeAt(indexOf(lib, "IShape")).ImplementedType(0).Name(), "IUnknown");
}

// widl's SLTG writer as released shares reference entries between types, writes unresolvable
// root references and counts typedefs as functions: what it wrote is read, nothing more.
TEST(SltgAsReleased, ReadsEveryFileWithItsTypes) {
    for (const char *name : {"automation", "case-names", "codepage-1251", "codepage-1252", "enums", "helpstrings",
                             "importer", "minimal", "patch-base", "pe-first", "pe-second", "prototypes", "records"}) {
        SCOPED_TRACE(name);
        // The file as released and its counterpart without "-asis" differ only in the suffix, so
        // each name in the list needs both fixtures.
        auto asIs = readLibraryFile(LibraryPath{fixturePath("sltg/" + std::string(name) + ".sltg-asis.tlb")});
        // A fatal failure leaves the whole test, so the names after an unreadable file are not
        // tried. The trace above tells which file it was.
        ASSERT_TRUE(asIs) << asIs.error().message;
        EXPECT_EQ(asIs->types.size(), readGood("sltg/" + std::string(name) + ".sltg.tlb").types.size());
        // The one fault a reader can see: a base interface that names no type.
        if (std::string(name) == "importer") {
            // Guards the warnings[0] below. Only the first warning is pinned down; further ones
            // would pass.
            ASSERT_FALSE(asIs->warnings.empty());
            EXPECT_EQ(asIs->warnings[0], "type 3 (IWidget) reference table at 0x22: reference 0: type 0xFFFFFFFF of "
                                         "this library does not exist (it has 8)");
        } else {
            // The streamed message is evaluated only when the expectation fails, so front() is not
            // called on an empty list.
            EXPECT_TRUE(asIs->warnings.empty()) << asIs->warnings.front();
        }
    }
}

TEST(SltgPe, ReadsTheTypeLibraryResource) {
    const Library lib = readGood("sltg/pe-first.sltg.dll");
    EXPECT_EQ(lib.format, LibraryFormat::Sltg);
    EXPECT_EQ(lib.name, "First");
    // Asks for resource number 2, which this file does not have. The error has to repeat the
    // number so that a user can see which resource was missing.
    auto second = readLibraryFile(LibraryPath{fixturePath("sltg/pe-first.sltg.dll"), 2});
    ASSERT_FALSE(second);
    EXPECT_TRUE(mentions(second.error().message, "2"));
}

// ---- Damaged files ----------------------------------------------------------------------------

// Where a well-formed SLTG file keeps its blocks, read from its own header.
class SltgMap {
public:
    // Follows the chain of block entries from the header. Blocks lie one after another in chain
    // order, not entry order, so each start is the previous start plus the 32-bit length in the
    // previous entry. The bytes must be well formed: a cycle in the links would never reach the 0
    // that ends the loop. The map keeps a reference to `b`, which must outlive it and stay
    // unchanged.
    explicit SltgMap(const Bytes &b) : file_(b) {
        // The header's count is one more than the number of entries: a stored 3 means two entries,
        // one type block and the library block.
        const std::size_t entries = get16(b, 4) - 1U;
        std::size_t at = 0x24 + 8 * entries + get16(b, 8) + 9;
        for (std::size_t entry = get16(b, 10); entry != 0; entry = get16(b, entryAt(entry) + 6)) {
            chain_.push_back(entry);
            starts_.push_back(at);
            at += get32(b, entryAt(entry));
        }
    }
    // Entries are numbered from 1 and take 8 bytes each: entry 1 is at 0x24, entry 2 at 0x2C.
    // Number 0 ends the chain and has no entry.
    static std::size_t entryAt(std::size_t number) { return 0x24 + 8 * (number - 1); }
    std::size_t blocks() const { return starts_.size(); }
    std::size_t block(std::size_t i) const { return starts_.at(i); }
    // Turns a position in the chain into the entry number, which is what a patch needs to change a
    // block's length or next link.
    std::size_t entryOf(std::size_t i) const { return chain_.at(i); }
    // The library block is the last of the chain, so loops over the type blocks run while i + 1 <
    // blocks().
    std::size_t library() const { return starts_.back(); }
    // A type block's member header, member data and tail.
    std::size_t memberHeader(std::size_t i) const { return block(i) + get32(file_, block(i) + 0x0A); }
    std::size_t members(std::size_t i) const { return memberHeader(i) + 9; }
    // The member header is 9 bytes long and holds the length of the member data at offset 5. The
    // tail begins right after that data, with the function count at 0 and the variable count at 2.
    std::size_t tail(std::size_t i) const { return members(i) + get32(file_, memberHeader(i) + 5); }
    // The help string decoding table's size field, past the library block's counted strings,
    // reserved bytes and type list, and the name table offset.
    std::size_t helpTableSize() const {
        // Steps over a 16-bit length and its text. The length 0xFFFF marks an absent string and
        // takes no bytes beyond itself, so a string at 100 ends at 102 if absent and at 107 if 5
        // bytes long.
        const auto counted = [&](std::size_t at) {
            const std::uint16_t length = get16(file_, at);
            return at + 2 + (length == 0xFFFF ? 0 : length);
        };
        std::size_t at = counted(counted(library() + 8));
        at += 4 + 2 + 2 + 4 + 2 + 2 + 2 + 16 + 0x40;
        // One less than the number of entries, since the library block has an entry but no place
        // in the type list.
        const std::size_t types = get16(file_, 4) - 2U;
        at += 2;
        // Type list entries vary in length with their strings, so the end of the list can be found
        // only by walking each one.
        for (std::size_t t = 0; t < types; ++t) {
            at = counted(counted(at)) + 4;
            at += std::size_t{2} + get16(file_, at) + 2 + 4 + 2 + 16 + 2;
        }
        // Steps over the name table offset and two more bytes. The result is the position of the
        // 32-bit size; the table's own bytes start 4 further on.
        return at + 4 + 2;
    }

private:
    const Bytes &file_;
    std::vector<std::size_t> chain_, starts_;
};

// One row of the damage table. `file` is the bare fixture name, to which the test adds the folder
// and extension. `patch` changes the first argument and takes its offsets from the map of the
// intact file. If `fatal` is set, `warning` is not looked at.
struct Damage {
    const char *name;
    const char *file;
    std::function<void(Bytes &, const SltgMap &)> patch;
    const char *fatal;   // the fatal error mentions this, or
    const char *warning; // a warning mentions this (the library is still read); neither: it reads
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Damage. Without it a failing row would be printed as raw bytes.
void PrintTo(const Damage &row, std::ostream *out) { *out << row.name; }

const Damage Damages[] = {
    {"truncated header", "pe-first", [](Bytes &b, const SltgMap &) { b.resize(20); }, "header truncated", nullptr},
    {"no library block", "pe-first", [](Bytes &b, const SltgMap &) { put16(b, 4, 1); }, "leaves no library block",
     nullptr},
    {"cycle of next links", "pe-first",
     [](Bytes &b, const SltgMap &m) { put16(b, SltgMap::entryAt(m.entryOf(m.blocks() - 1)) + 6, 1); },
     "cycle of next links", nullptr},
    {"next link to no entry", "pe-first",
     [](Bytes &b, const SltgMap &m) { put16(b, SltgMap::entryAt(m.entryOf(0)) + 6, 9); }, "entry 9 of 2 does not exist",
     nullptr},
    {"block past the end", "pe-first",
     [](Bytes &b, const SltgMap &m) { put32(b, SltgMap::entryAt(m.entryOf(0)), 0xFFFFF); }, "past the end of the file",
     nullptr},
    {"library block magic", "pe-first", [](Bytes &b, const SltgMap &m) { put16(b, m.library(), 0x1234); },
     "magic 0x1234", nullptr},
    {"name table offset", "pe-first",
     // Past the library block's fixed part, reserved bytes, type count and one type list entry.
     [](Bytes &b, const SltgMap &m) { put32(b, m.library() + 0x2E + 0x40 + 2 + 0x38, 0xFFF0); }, "name table", nullptr},
    {"type block magic", "pe-first", [](Bytes &b, const SltgMap &m) { put16(b, m.block(0), 0x0666); }, nullptr,
     "type 0 (Colour): block header magic 0x666"},
    {"member data past the block", "pe-first",
     [](Bytes &b, const SltgMap &m) { put32(b, m.memberHeader(0) + 5, 0x7FFF); }, nullptr, "does not fit the block"},
    // A count larger than the list, whose last link leads back to itself.
    {"variable list returns to itself", "pe-first",
     [](Bytes &b, const SltgMap &m) {
         // Raises the variable count, so that the reader goes on past the real end of the list and
         // follows the changed link.
         put16(b, m.tail(0) + 2, 5);
         // The word at offset 2 of a member record links to the next one. Variable 1 lies at 0x18
         // and now names itself, so the repeat is noticed at variable 2.
         put16(b, m.members(0) + 0x18 + 2, 0x18);
     },
     nullptr, "variable 2: the list returns to 0x18"},
    {"function list returns to itself", "enums",
     [](Bytes &b, const SltgMap &m) {
         // Looks for the first type block that has functions, leaving out the library block at the
         // end of the chain.
         for (std::size_t i = 0; i + 1 < m.blocks(); ++i)
             if (get16(b, m.tail(i)) != 0) {
                 // The tail holds the first function's offset, counted from the start of the
                 // member data. As that record is made to link to itself, the repeat already shows
                 // at function 1.
                 const std::size_t first = get16(b, m.tail(i) + 8);
                 put16(b, m.tail(i), 5);
                 put16(b, m.members(i) + first + 2, static_cast<std::uint32_t>(first));
                 return;
             }
     },
     nullptr, "function 1: the list returns to"},
    {"type word of a missing reference", "records",
     [](Bytes &b, const SltgMap &m) {
         // IRecords' reference table: its count of 8-byte records says none.
         for (std::size_t i = 0; i + 1 < m.blocks(); ++i)
             if (get32(b, m.block(i) + 2) != 0xFFFFFFFF) {
                 // The type words in the member data stay as they are, but the table they point
                 // into now claims to be empty. A table offset of 0xFFFFFFFF means the type has no
                 // reference table, hence the search.
                 put32(b, m.block(i) + get32(b, m.block(i) + 2) + 0x44, 0);
                 return;
             }
     },
     nullptr, "names no entry of the type's reference table"},
    {"help table past the library block", "classes",
     [](Bytes &b, const SltgMap &m) { put32(b, m.helpTableSize(), 0xFFFFFF); }, "help string decoding table", nullptr},
    // Each clear bit leads back to the root: the strings end with their data, not in a loop.
    {"help table branch leads to itself", "classes",
     [](Bytes &b, const SltgMap &m) {
         const std::size_t table = m.helpTableSize() + 4;
         b.at(table) = 0x80;
         put16(b, table + 1, 0);
     },
     nullptr, nullptr},
    // A root that is a word and no branch stands for that word without reading a bit.
    {"help table root is a word", "classes",
     [](Bytes &b, const SltgMap &m) {
         const std::size_t table = m.helpTableSize() + 4;
         b.at(table) = 0x01;
         b.at(table + 1) = 'A';
         b.at(table + 2) = 0;
     },
     nullptr, nullptr},
};

class SltgDamage : public testing::TestWithParam<Damage> {};

// Patches a copy of the fixture, reads it from memory and compares the outcome with the row. A
// fatal row must yield no library at all; any other row must still yield one.
TEST_P(SltgDamage, IsReportedWithThePartThatCouldNotBeRead) {
    const Damage &row = GetParam();
    Bytes bytes = fixtureBytes("sltg/" + std::string(row.file) + ".sltg.tlb");
    // The map reads lengths from the file whenever it is asked, so it gets this untouched copy.
    // Otherwise a patch that changes a length would shift the offsets it asks for next.
    const Bytes good = bytes;
    row.patch(bytes, SltgMap(good));
    auto library = readLibraryBytes(bytes);
    if (row.fatal) {
        ASSERT_FALSE(library) << "read with " << library->types.size() << " types";
        EXPECT_TRUE(mentions(library.error().message, row.fatal));
        return;
    }
    ASSERT_TRUE(library) << library.error().message;
    std::string warnings;
    // Joins all warnings, since the expected one may stand anywhere in the list.
    for (const std::string &w : library->warnings) warnings += w + "\n";
    // A row with neither text passes once the library has been read; its warnings are not checked.
    if (row.warning) {
        EXPECT_TRUE(mentions(warnings, row.warning));
    }
}

INSTANTIATE_TEST_SUITE_P(, SltgDamage, testing::ValuesIn(Damages), RowName{});

} // namespace
} // namespace qm::typelib
