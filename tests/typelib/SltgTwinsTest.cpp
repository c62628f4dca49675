// Each SLTG file of tests/fixtures/sltg is read into the same model as the MSFT build of the same
// IDL. The models are compared as text, one line per type, member and parameter, with types
// matched by name (the writers order them differently); what the SLTG format cannot hold, and
// what its writer leaves out, is named per file and taken out of both sides before comparing.

#include "ReaderFixtures.h"

#include "qm/AsciiCase.h"
#include "qm/typelib/LibraryFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace qm::typelib {
namespace {

using namespace test;

// What one side holds and the other cannot, or does not, hold.
enum Exception : unsigned {
    // Neither format's limit nor a reader's: what one of the writers does not write, or writes so.
    TypeHelpStrings = 1U << 0, // a type's help string
    TypeFlags = 1U << 1,
    BaseTypeAliases = 1U << 2,   // an alias of a base type is left out
    RecordAliasCopies = 1U << 3, // an alias of a record is written as a copy of the record
    RecordLayout = 1U << 4,      // field offsets 0, sizes without alignment or nesting
    EnumValuesAsInt = 1U << 5,   // VT_INT rather than VT_I4
    OptionalAsCount = 1U << 6,   // [optional] is a trailing count, counted where it stood
    DeclaredSpelling = 1U << 7,  // each name as declared; MSFT shares one spelling
    BackslashEscapes = 1U << 8,  // the SLTG writer drops the backslash of an unknown escape
    // The MSFT writer leaves out the name of a put or putref accessor's value parameter.
    PutValueNames = 1U << 9,
    // MSFT names an enumeration or record by its tag ("tagNoUuid"), SLTG by its typedef.
    TagNames = 1U << 10,
    // Not held by SLTG: parameter default values.
    ParamDefaults = 1U << 11,
};

class Describer {
public:
    Describer(const Library &library, unsigned exceptions, bool sltg)
        : lib_(library), except_(exceptions), sltg_(sltg) {}

    // One line per item; types sorted by name.
    std::map<std::string, std::string> types() const {
        std::map<std::string, std::string> out;
        for (const TypeInfo &type : lib_.types) {
            if (skipped(type)) continue;
            out[key(type.name)] = describe(type);
        }
        return out;
    }

    std::string library() const {
        std::ostringstream out;
        out << "library " << name(lib_.name) << " guid=" << lib_.guid.toString() << " version=" << lib_.majorVersion
            << "." << lib_.minorVersion << " syskind=" << static_cast<int>(lib_.sysKind) << " flags=" << lib_.flags
            << " helpcontext=" << lib_.helpContext << " doc=" << lib_.doc << " helpfile=" << lib_.helpFile
            << " lcid=" << lib_.lcid;
        return out.str();
    }

private:
    bool has(Exception e) const { return (except_ & e) != 0; }
    std::string key(std::string text) const {
        if (has(TagNames) && text.starts_with("tag")) text.erase(0, 3);
        return has(DeclaredSpelling) ? lowerAscii(text) : text;
    }
    std::string name(const std::string &text) const { return key(text); }
    std::string help(std::string text) const {
        if (has(BackslashEscapes)) std::erase(text, '\\');
        return text;
    }

    bool skipped(const TypeInfo &type) const {
        return !sltg_ && has(BaseTypeAliases) && type.kind == TypeKind::Alias && type.aliased.vt != vt::UserDefined;
    }
    // An alias of a local record, seen as the record it is a copy of.
    const TypeInfo *recordCopy(const TypeInfo &type) const {
        const TypeInfo *at = &type;
        for (int hops = 0; hops < 8 && at->kind == TypeKind::Alias && at->aliased.vt == vt::UserDefined &&
                           at->aliased.ref.where == TypeRef::Where::Local;
             ++hops)
            at = &lib_.types[static_cast<std::size_t>(at->aliased.ref.index)];
        return at != &type && at->kind == TypeKind::Record ? at : nullptr;
    }

    std::string refName(const TypeRef &ref) const {
        if (ref.where == TypeRef::Where::Local) {
            const TypeInfo &target = lib_.types[static_cast<std::size_t>(ref.index)];
            // A record and its copies stand for one another: named by their fields.
            const TypeInfo *record = target.kind == TypeKind::Record ? &target : recordCopy(target);
            if (has(RecordAliasCopies) && record) {
                std::string fields;
                for (const Var &v : record->vars) fields += (fields.empty() ? "" : ",") + name(v.name);
                return "record{" + fields + "}";
            }
            return name(target.name);
        }
        if (ref.where == TypeRef::Where::Imported) {
            const ImportedType &type = lib_.importedTypes[static_cast<std::size_t>(ref.index)];
            return "imported " + std::to_string(type.typeIndex);
        }
        return "none";
    }

    std::string typeDesc(const TypeDesc &desc) const {
        switch (desc.vt) {
        case vt::Ptr: return "ptr(" + (desc.element ? typeDesc(*desc.element) : "?") + ")";
        case vt::SafeArray: return "safearray(" + (desc.element ? typeDesc(*desc.element) : "?") + ")";
        case vt::CArray: {
            std::string bounds;
            for (const ArrayBound &b : desc.bounds)
                bounds += "[" + std::to_string(b.elements) + "@" + std::to_string(b.lowerBound) + "]";
            return "carray" + bounds + "(" + (desc.element ? typeDesc(*desc.element) : "?") + ")";
        }
        case vt::UserDefined: return "ref(" + refName(desc.ref) + ")";
        default: return "vt" + std::to_string(desc.vt);
        }
    }

    std::string value(const Variant &v) const {
        std::ostringstream out;
        out << "vt" << (has(EnumValuesAsInt) && v.vt == vt::Int ? vt::I4 : v.vt) << ":";
        if (auto text = std::get_if<std::string>(&v.value)) out << '"' << *text << '"';
        else out << v.asInt64();
        return out.str();
    }

    std::string describe(const TypeInfo &original) const {
        const TypeInfo *record = !sltg_ && has(RecordAliasCopies) ? recordCopy(original) : nullptr;
        const TypeInfo &type = record ? *record : original;
        std::ostringstream out;
        out << "type " << name(original.name) << " kind=" << static_cast<int>(type.kind)
            << " guid=" << original.guid.toString() << " version=" << original.majorVersion << "."
            << original.minorVersion << " helpcontext=" << original.helpContext;
        if (!has(TypeHelpStrings)) out << " doc=" << help(original.doc);
        if (!has(TypeFlags)) out << " flags=" << original.flags;
        const bool record_like = type.kind == TypeKind::Record || type.kind == TypeKind::Union;
        if (!(record_like && has(RecordLayout))) out << " size=" << type.size << " alignment=" << type.alignment;
        out << "\n";
        for (const ImplType &impl : type.impls)
            out << "  implements " << refName(impl.ref) << " flags=" << impl.flags << "\n";
        if (type.kind == TypeKind::Alias) out << "  alias of " << typeDesc(type.aliased) << "\n";
        for (const Func &f : type.funcs) {
            out << "  func " << name(f.name) << " memid=" << f.memid << " invoke=" << f.invokeKind
                << " kind=" << static_cast<int>(f.funcKind) << " callconv=" << f.callConv
                << " vtable=" << f.vtableOffset << " flags=" << f.flags << " helpcontext=" << f.helpContext
                << " doc=" << help(f.doc) << " result=" << typeDesc(f.result);
            if (!has(OptionalAsCount)) out << " optional=" << f.optionalCount;
            out << "\n";
            for (std::size_t i = 0; i < f.params.size(); ++i) {
                const Param &p = f.params[i];
                const bool putValue = (f.invokeKind == invoke::PropertyPut || f.invokeKind == invoke::PropertyPutRef) &&
                                      i + 1 == f.params.size();
                std::uint32_t flags = p.flags;
                if (has(OptionalAsCount)) flags &= ~paramflag::Optional;
                if (has(ParamDefaults)) flags &= ~paramflag::HasDefault;
                out << "    param " << (putValue && has(PutValueNames) ? "" : name(p.name)) << " " << typeDesc(p.type)
                    << " flags=" << flags;
                if (!has(ParamDefaults) && p.defaultValue) out << " default=" << value(*p.defaultValue);
                out << "\n";
            }
        }
        for (const Var &v : type.vars) {
            out << "  var " << name(v.name) << " memid=" << v.memid << " kind=" << static_cast<int>(v.varKind)
                << " flags=" << v.flags << " helpcontext=" << v.helpContext << " doc=" << help(v.doc)
                << " type=" << typeDesc(v.type);
            if (v.value) out << " value=" << value(*v.value);
            else if (!(record_like && has(RecordLayout))) out << " offset=" << v.instanceOffset;
            out << "\n";
        }
        return out.str();
    }

    const Library &lib_;
    unsigned except_;
    bool sltg_;
};

struct Twin {
    std::string name;
    unsigned exceptions;
    // Types that only the MSFT writer stores.
    std::vector<std::string> msftOnly = {};
};

// Every file pair of tests/fixtures/sltg, with exactly what keeps its models apart.
constexpr unsigned TypeHelpAndFlags = TypeHelpStrings | TypeFlags;
constexpr unsigned Parameters = OptionalAsCount | ParamDefaults;
const Twin Twins[] = {
    {"minimal", 0},
    {"pe-first", EnumValuesAsInt},
    {"pe-second", EnumValuesAsInt},
    {"enums", TypeHelpAndFlags | EnumValuesAsInt | Parameters | TagNames},
    {"records", TypeHelpAndFlags | EnumValuesAsInt | RecordLayout | RecordAliasCopies | DeclaredSpelling},
    {"case-names", TypeHelpAndFlags | DeclaredSpelling | PutValueNames},
    {"codepage-1251", TypeHelpAndFlags | EnumValuesAsInt | Parameters | PutValueNames},
    {"codepage-1252", TypeHelpAndFlags},
    {"helpstrings",
     TypeHelpAndFlags | EnumValuesAsInt | RecordLayout | BaseTypeAliases | BackslashEscapes | PutValueNames},
    {"patch-base", TypeHelpAndFlags | RecordLayout | RecordAliasCopies | PutValueNames},
    {"prototypes", TypeHelpAndFlags | EnumValuesAsInt | Parameters | RecordLayout | RecordAliasCopies | PutValueNames},
    {"automation", TypeHelpAndFlags | EnumValuesAsInt | Parameters | DeclaredSpelling | RecordLayout | PutValueNames},
    // widl's MSFT writer also stores the imported IDL's alias of the imported record.
    {"importer",
     TypeHelpAndFlags | EnumValuesAsInt | Parameters | RecordLayout | RecordAliasCopies | PutValueNames,
     {"PointAlias"}},
};

class SltgTwins : public testing::TestWithParam<Twin> {};

Library readTwin(const std::string &file) {
    auto library = readLibraryFile(LibraryPath{fixturePath("sltg/" + file)});
    if (!library) {
        ADD_FAILURE() << file << ": " << library.error().message;
        return {};
    }
    EXPECT_TRUE(library->warnings.empty()) << file << ": " << library->warnings.front();
    return std::move(*library);
}

TEST_P(SltgTwins, ReadsTheModelOfItsMsftBuild) {
    const Twin &twin = GetParam();
    const Library msft = readTwin(twin.name + ".msft.tlb");
    const Library sltg = readTwin(twin.name + ".sltg.tlb");
    EXPECT_EQ(msft.format, LibraryFormat::Msft);
    EXPECT_EQ(sltg.format, LibraryFormat::Sltg);
    const Describer fromMsft(msft, twin.exceptions, false), fromSltg(sltg, twin.exceptions, true);
    EXPECT_EQ(fromMsft.library(), fromSltg.library());
    const auto msftTypes = fromMsft.types(), sltgTypes = fromSltg.types();
    for (const auto &[name, text] : msftTypes) {
        if (std::ranges::find(twin.msftOnly, name) != twin.msftOnly.end()) continue;
        auto other = sltgTypes.find(name);
        if (other == sltgTypes.end()) ADD_FAILURE() << "the SLTG file has no type " << name;
        else EXPECT_EQ(text, other->second);
    }
    for (const auto &[name, text] : sltgTypes)
        EXPECT_TRUE(msftTypes.contains(name)) << "the SLTG file has a type " << name << " that the MSFT file has not";
}

// True when the two models read alike but for `exceptions`.
bool alike(const Library &msft, const Library &sltg, unsigned exceptions, const std::vector<std::string> &msftOnly) {
    const Describer fromMsft(msft, exceptions, false), fromSltg(sltg, exceptions, true);
    if (fromMsft.library() != fromSltg.library()) return false;
    auto msftTypes = fromMsft.types();
    for (const std::string &name : msftOnly) msftTypes.erase(name);
    return msftTypes == fromSltg.types();
}

// So that the table keeps up with the readers: an exception a file no longer needs fails.
TEST_P(SltgTwins, NeedsEveryExceptionItNames) {
    const Twin &twin = GetParam();
    const Library msft = readTwin(twin.name + ".msft.tlb");
    const Library sltg = readTwin(twin.name + ".sltg.tlb");
    for (unsigned bit = 1; bit != 0 && bit <= twin.exceptions; bit <<= 1) {
        if (twin.exceptions & bit) {
            EXPECT_FALSE(alike(msft, sltg, twin.exceptions & ~bit, twin.msftOnly)) << "exception " << bit;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(, SltgTwins, testing::ValuesIn(Twins), RowName{});

} // namespace
} // namespace qm::typelib
