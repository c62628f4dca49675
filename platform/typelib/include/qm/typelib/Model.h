#pragma once
// The immutable model of one type library, as the reader leaves it: every name, string, GUID,
// type description and constant resolved, every reference checked. Nothing here points into
// the file's bytes. The service objects (TypeLibService.h) are views on it.

#include "qm/Guid.h"
#include "qm/typelib/VarType.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace qm::typelib {

// Identifiers are the program's one GUID type (qm/Guid.h).
using qm::Guid;

// A constant or default value. Integers of every width keep their variant type; currency is
// held as its scaled 64-bit integer (value × 10 000), dates as the automation double.
struct Variant {
    std::uint16_t vt = vt::Empty;
    std::variant<std::monostate, std::int64_t, std::uint64_t, double, std::string> value;

    std::int64_t asInt64() const; // integral value, doubles rounded half to even; 0 otherwise
};

// Where a user-defined type lives: a type of this library, or a type of an imported one.
struct TypeRef {
    enum class Where : std::uint8_t { None, Local, Imported };
    Where where = Where::None;
    std::int32_t index = -1; // Local: index into Library::types; Imported: into Library::importedTypes
    friend bool operator==(const TypeRef &, const TypeRef &) = default;
};

struct ArrayBound {
    std::uint32_t elements = 0;
    std::int32_t lowerBound = 0;
};

// A type description: a built-in variant type, or a pointer, safe array or C array of an element
// description, or a user-defined type.
struct TypeDesc {
    std::uint16_t vt = vt::Empty;            // without the Vector/Array/ByRef bits
    std::shared_ptr<const TypeDesc> element; // Ptr, SafeArray, CArray
    std::vector<ArrayBound> bounds;          // CArray
    TypeRef ref;                             // UserDefined
};

struct Param {
    std::string name; // "" when the file gives the parameter none
    TypeDesc type;
    std::uint32_t flags = 0;             // paramflag bits
    std::optional<Variant> defaultValue; // present with paramflag::HasDefault
};

struct Func {
    std::int32_t memid = 0;
    std::string name;
    std::string doc;
    std::uint32_t helpContext = 0;
    FuncKind funcKind = FuncKind::PureVirtual;
    std::int32_t invokeKind = invoke::Func; // 1, 2, 4 or 8
    std::int32_t callConv = 0;
    std::int32_t vtableOffset = 0; // in bytes, as the file stores it
    std::uint32_t flags = 0;       // funcflag bits
    TypeDesc result;
    std::vector<Param> params;
    std::int16_t optionalCount = 0; // -1: variable number of arguments
    // A module function's entry point in its DLL: a name, or an ordinal (entryOrdinal >= 0).
    std::string entryName;
    std::int32_t entryOrdinal = -1;
};

struct Var {
    std::int32_t memid = 0;
    std::string name;
    std::string doc;
    std::uint32_t helpContext = 0;
    VarKind varKind = VarKind::PerInstance;
    std::uint32_t flags = 0; // varflag bits
    TypeDesc type;
    std::optional<Variant> value;     // VarKind::Const
    std::uint32_t instanceOffset = 0; // other kinds
};

struct ImplType {
    TypeRef ref;
    std::uint32_t flags = 0; // impltypeflag bits
};

struct TypeInfo {
    TypeKind kind = TypeKind::Enum;
    std::string name;
    std::string doc;
    std::uint32_t helpContext = 0;
    Guid guid;
    std::uint32_t flags = 0; // typeflag bits
    std::uint16_t majorVersion = 0, minorVersion = 0;
    std::uint32_t size = 0;
    std::uint16_t alignment = 0;
    std::string dllName;     // modules
    std::vector<Func> funcs; // in the order the file's member table lists them
    std::vector<Var> vars;
    std::vector<ImplType> impls; // coclass: implemented interfaces; interface: its base
    TypeDesc aliased;            // aliases
};

// A library that this one imports types from, as the import table names it.
struct ImportedLibrary {
    Guid guid;
    std::uint16_t majorVersion = 0, minorVersion = 0;
    std::uint32_t lcid = 0;
    std::string fileName; // as stored, often "stdole2.tlb"
};

// One imported type: found in its library by GUID, or by index when the file gives no GUID.
struct ImportedType {
    std::int32_t library = -1; // index into Library::importedLibraries
    std::optional<Guid> guid;
    std::int32_t typeIndex = -1;
    TypeKind kind = TypeKind::Interface;
};

// The binary format a library was read from.
enum class LibraryFormat : std::uint8_t { Msft, Sltg };

struct Library {
    LibraryFormat format = LibraryFormat::Msft;
    std::string name;
    std::string doc;
    std::string helpFile;
    std::uint32_t helpContext = 0;
    Guid guid;
    std::uint32_t lcid = 0;
    std::uint16_t majorVersion = 0, minorVersion = 0;
    SysKind sysKind = SysKind::Win32;
    std::uint32_t flags = 0; // library flags
    std::vector<TypeInfo> types;
    std::vector<ImportedLibrary> importedLibraries;
    std::vector<ImportedType> importedTypes;
    // Items that could not be read and were left out or shown as placeholders; each said once.
    std::vector<std::string> warnings;
};

} // namespace qm::typelib
