#pragma once
// Variant type numbers, type kinds and the flag words of automation type information, with the
// values that type library files store.

#include <cstdint>

namespace qm::typelib {

namespace vt {
constexpr std::uint16_t Empty = 0, Null = 1, I2 = 2, I4 = 3, R4 = 4, R8 = 5, Cy = 6, Date = 7, Bstr = 8, Dispatch = 9,
                        Error = 10, Bool = 11, Variant = 12, Unknown = 13, Decimal = 14, I1 = 16, UI1 = 17, UI2 = 18,
                        UI4 = 19, I8 = 20, UI8 = 21, Int = 22, UInt = 23, Void = 24, HResult = 25, Ptr = 26,
                        SafeArray = 27, CArray = 28, UserDefined = 29, LpStr = 30, LpWStr = 31, Record = 36,
                        FileTime = 64, Blob = 65, Clsid = 72;
constexpr std::uint16_t TypeMask = 0x0FFF;
constexpr std::uint16_t Vector = 0x1000, Array = 0x2000, ByRef = 0x4000;
} // namespace vt

enum class TypeKind : std::int32_t {
    Enum = 0,
    Record = 1,
    Module = 2,
    Interface = 3,
    Dispatch = 4,
    CoClass = 5,
    Alias = 6,
    Union = 7,
};

namespace typeflag {
constexpr std::uint32_t AppObject = 0x1, CanCreate = 0x2, Licensed = 0x4, PredeclId = 0x8, Hidden = 0x10,
                        Control = 0x20, Dual = 0x40, Nonextensible = 0x80, OleAutomation = 0x100, Restricted = 0x200,
                        Aggregatable = 0x400, Replaceable = 0x800, Dispatchable = 0x1000;
}

namespace funcflag {
constexpr std::uint32_t Restricted = 0x1, Source = 0x2, Bindable = 0x4, Hidden = 0x40;
}

namespace varflag {
constexpr std::uint32_t ReadOnly = 0x1, Source = 0x2, Bindable = 0x4, Hidden = 0x40, Restricted = 0x80;
}

namespace paramflag {
constexpr std::uint32_t In = 0x1, Out = 0x2, Lcid = 0x4, RetVal = 0x8, Optional = 0x10, HasDefault = 0x20,
                        HasCustData = 0x40;
}

namespace impltypeflag {
constexpr std::uint32_t Default = 0x1, Source = 0x2, Restricted = 0x4, DefaultVtable = 0x8;
}

// Invoke kinds of functions as stored, and the bits of a member search item.
namespace invoke {
constexpr std::int32_t Func = 1, PropertyGet = 2, PropertyPut = 4, PropertyPutRef = 8, Event = 16, Constant = 32;
}

enum class FuncKind : std::int32_t { Virtual = 0, PureVirtual = 1, NonVirtual = 2, Static = 3, Dispatch = 4 };
enum class VarKind : std::int32_t { PerInstance = 0, Static = 1, Const = 2, Dispatch = 3 };

// Target system of a library.
enum class SysKind : std::int32_t { Win16 = 0, Win32 = 1, Mac = 2, Win64 = 3 };

} // namespace qm::typelib
