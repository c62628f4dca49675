// Declarations of members: how clsPrint writes a property or method as one line of Basic.

#include "engine/VariantText.h"
#include "engine/clsPrint.h"

#include "common/ProcedureTrace.h"
#include "engine/InterfaceTypes.h"

#include <cstdio>
#include <set>

namespace qm::engine {

using namespace qm::typelib;

namespace {

// Alias chains in real libraries are a few links long; anything longer loops.
constexpr int MaxAliasChain = 64;

// True when either flag is set, whatever element type is stored beside it. PrototypeMember uses it
// to decide where "()" is written.
bool hasArrayBits(std::int32_t v) { return (v & (vt::Array | vt::Vector)) != 0; }

// PrototypeMember writes the "()" of an array after the parameter's name, so a type name that
// brings its own pair must lose it: "Long()" becomes "Long", giving "() As Long". Shorter names
// and names without the pair come back unchanged.
std::string withoutTrailingParens(std::string name) {
    if (name.size() >= 2 && name.compare(name.size() - 2, 2, "()") == 0) name.resize(name.size() - 2);
    return name;
}

// Used for the trace stages of PrototypeMember, not for the printed declaration.
std::string kindsText(std::int32_t kinds) { return " InvokeKind =" + std::to_string(kinds); }

// The cast to unsigned makes a negative value print as its bit pattern, so -1 gives FFFFFFFF. A
// 32-bit value needs at most eight digits and the terminator, which the buffer holds.
std::string hexUpper(std::int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%X", static_cast<unsigned>(value));
    return text;
}

// " As Name", qualified by the defining library when the type is imported.
std::string asUserType(const TypeReference &type, const TypeEntry &entry) {
    if (!type.IsExternal()) return " As " + entry.Name();
    return " As " + type.ExternalLibrary().Name() + "." + entry.Name();
}

} // namespace

// Follows AliasedType until a type is no alias and returns that one; a type that is no alias comes
// back as it is. The result is empty when the service fails on the way or when the first 64 types
// of the chain are all aliases. Callers must treat empty as "kind not known" and not as an error,
// since nothing is reported here.
std::optional<TypeEntry> resolveAliases(const TypeEntry &type) {
    try {
        TypeEntry current = type;
        for (int step = 0; step < MaxAliasChain; ++step) {
            if (current.KindOfType() != static_cast<std::int32_t>(TypeKind::Alias)) return current;
            current = current.AliasedType();
        }
    } catch (const Failure &) {
    }
    return std::nullopt;
}

// The Constant bit is tested first and wins over whatever other bits are set. The rest must match
// a whole sum of kinds: 2 for Get and 4 for Let make 6, "Property Get/Let". A sum that is not
// listed, such as 3, gives an empty text.
std::string clsPrint::InvokeInfo(std::int32_t InvokeKinds) {
    ProcedureTrace trace("clsPrint", "InvokeInfo");
    if (InvokeKinds & invoke::Constant) return "Constant";
    switch (InvokeKinds) {
    case 1: return "Method";
    case 2: return "Property Get";
    case 4: return "Property Let";
    case 6: return "Property Get/Let";
    case 8: return "Property Set";
    case 10: return "Property Get/Set";
    case 12: return "Property Let/Set";
    case 14: return "Property Get/Let/Set";
    case 16: return "Event";
    default: return "";
    }
}

// Turns a default into the text that follows " = " in a declaration. With an enumeration as its
// type, the value is looked up among the members and the member's name is returned; otherwise the
// variant's own type decides. An empty result tells PrototypeMember to leave the " = " out.
std::string clsPrint::ProduceDefaultValue(const Variant &DefVal, const std::optional<TypeEntry> &tliTypeInfo) {
    ProcedureTrace trace("clsPrint", "ProduceDefaultValue");
    try {
        if (tliTypeInfo) {
            // The enumeration may be hidden behind aliases, so the kind is tested on the resolved
            // type. If resolving fails, the value is printed instead of a name.
            auto resolved = resolveAliases(*tliTypeInfo);
            if (resolved && resolved->KindOfType() == static_cast<std::int32_t>(TypeKind::Enum)) {
                // Both sides are cut to 32 bits before they are compared, so a default stored as
                // 4294967295 matches a member whose value is -1. When several members share the
                // value, the first in the list gives the name.
                const auto wanted = static_cast<std::int32_t>(DefVal.asInt64());
                for (const MemberEntry &member : resolved->MemberList())
                    if (static_cast<std::int32_t>(member.Value().asInt64()) == wanted) return member.Name();
            }
            // Not an enumeration, or no member has the value: the value itself still tells the
            // reader what the default is.
        }
        switch (DefVal.vt) {
        case vt::Empty: return "Empty";
        case vt::Null: return "Null";
        case vt::Bstr:
        case vt::LpStr:
        case vt::LpWStr: {
            const auto *text = std::get_if<std::string>(&DefVal.value);
            // An empty string gives no text at all, not a pair of quotes, and so does a variant
            // that is marked as a string but holds none.
            return text && !text->empty() ? "\"" + *text + "\"" : "";
        }
        case vt::Dispatch: return "Object";
        case vt::Error: return "Error";
        case vt::Variant: return "Variant";
        case vt::Unknown: return "DataObject";
        case vt::Record: return "UserDefinedType";
        case vt::Array: return "Array";
        default: return numberText(DefVal).value_or("");
        }
    } catch (const Failure &failure) {
        // Only the service's failures are reported here; anything else is the caller's to report.
        trace.ShowError(failure);
        return "";
    }
}

// Names a type by its variant type number: the array flag is turned into a wrapper first, then the
// remaining number selects a followed pointer, a user-defined type, a table entry or the "Unknown"
// text. With the flag set and 3 left over, the result is "Array(Long)".
std::string clsPrint::TranslateType(const TypeReference &type) {
    ProcedureTrace trace("clsPrint", "TranslateType");
    std::string prefix, suffix;
    try {
        std::int32_t v = type.VarType();
        // The flag has to come off before the comparisons below, which expect the bare element
        // type.
        if (v & vt::Array) {
            prefix = "Array(";
            suffix = ")";
            v -= vt::Array;
        }
        // The position in the table is the type number, so entries must not be moved or dropped. A
        // null entry means the table has no name for that number: 15 ends up as "Unknown(&HF)".
        // The empty string at 24 is different, because it counts as a name and prints as nothing.
        static const char *const names[] = {nullptr,
                                            "Null",
                                            "Integer",
                                            "Long",
                                            "Single",
                                            "Double",
                                            "Currency",
                                            "Date",
                                            "String",
                                            "Object",
                                            "Error",
                                            "Boolean",
                                            "Variant",
                                            "DataObject",
                                            "Decimal",
                                            nullptr,
                                            "signed char",
                                            "Byte",
                                            "USHORT",
                                            "ULONG",
                                            "signed 64-bit int",
                                            "unsigned 64-bit int",
                                            "signed machine int",
                                            "unsigned machine int",
                                            "",
                                            "HRESULT",
                                            nullptr,
                                            "SAFEARRAY",
                                            "C style array",
                                            nullptr,
                                            "LPSTR",
                                            "LPWSTR"};
        std::string name;
        if (v == 0) {
            auto entry = type.TypeInfo();
            name = entry ? entry->Name() : "";
        } else if (v == vt::Ptr) {
            // The pointer leaves no mark in the text: a pointer to a Long reads "Long". Pointers
            // to pointers are unwound by further calls, each with its own failure handling.
            name = TranslateType(type.PointerDesc());
        } else if (v == vt::UserDefined) {
            name = DocumentedName(type.UserDefinedDesc());
        } else if (v > 0 && v < 32 && names[v]) {
            name = names[v];
        } else {
            name = "Unknown(&H" + hexUpper(v) + ")";
        }
        return prefix + name + suffix;
    } catch (const Failure &failure) {
        // Only the service's failures are reported here; anything else is the caller's to report.
        trace.ShowError(failure);
        return prefix;
    }
}

// Builds the line from left to right: the invoke kind and the given name, the parameters in
// parentheses, then the return type. Failures while reading the parameter list in the inner block,
// a declared type or the return type are absorbed where they occur, so the rest can still be
// written. Any other service failure is reported, and the text built up to then is returned.
// HelpText is set last, so after such a failure it may still hold what the caller passed in.
std::string clsPrint::PrototypeMember(std::int32_t SearchData, std::int32_t InvokeKinds, std::int32_t MemberId,
                                      const std::string &MemberName, bool bMethod, std::string &HelpText) {
    ProcedureTrace trace("clsPrint", "PrototypeMember");
    std::string text;
    try {
        // Thrown inside the try block, so without an open library the failure is reported here and
        // the caller gets an empty text.
        if (!currentLibrary_) throw Failure(failure::ElementNotFound, "no library is open");
        const TypeLibraryInfo &library = *currentLibrary_;
        trace.Stage("Get member info for member id '" + std::to_string(MemberId) + "'");
        const MemberEntry member = library.MemberById(SearchData, MemberId, InvokeKinds, documentedMemberScope());
        trace.Stage("Invoke kind for member '" + member.Name() + "'" + kindsText(InvokeKinds));
        text = InvokeInfo(InvokeKinds) + " " + MemberName;

        // A method's parameters; an event's too, and those a property's accessors take beyond
        // its value (an indexed property), which a reader needs as much to call it.
        const bool withParameters = bMethod || (InvokeKinds & invoke::Event) != 0 || member.ParameterList().Count() > 0;
        if (withParameters) {
            std::optional<typelib::ParameterList> params;
            std::int32_t count = 0;
            // The count stays 0 unless the list was read, and the list is used below just when the
            // count is above 0. That is what makes the later accesses to the optional valid.
            try {
                params = member.ParameterList();
                count = params->Count();
            } catch (const Failure &) {
                count = 0;
            }
            if (count > 0) {
                trace.Stage("Process parameters for member '" + member.Name() + "'" + kindsText(InvokeKinds));
                text += " (";
                const std::int32_t optionalCount = params->OptionalCount();
                for (std::int32_t i = 0; i < count; ++i) {
                    if (i > 0) text += ", ";
                    const ParameterEntry param = params->Item(i);
                    // Only the last parameter of a method with a variable number of arguments
                    // takes the rest; it is declared as a Variant array and never ByVal.
                    const bool paramArray = optionalCount == -1 && i == count - 1;
                    // One bracket covers all three reasons, and it is closed after the default. An
                    // optional Count passed by value, with the type name Long and the default text
                    // 1, reads "[ByVal Count As Long = 1]".
                    const bool bracketed = param.IsOptional() || param.HasDefault() || paramArray;
                    if (bracketed) text += paramArray ? "[ParamArray " : "[";

                    const TypeReference type = param.ValueType();
                    const std::int32_t v = type.VarType();
                    std::optional<TypeEntry> resolved;
                    // With the array flags masked out, a non-zero rest is a built-in type that
                    // BasicTypeName can name. Zero means the type is described by its type
                    // information, and an array of such a type must take that branch too.
                    if ((v & ~(vt::Array | vt::Vector)) != 0) {
                        if (type.PointerLevel() == 0 && !paramArray) text += "ByVal ";
                        text += param.Name();
                        // A plain Variant gets no "As" clause, since Basic takes an undeclared
                        // type as Variant. An array of Variants has a flag set, differs from the
                        // plain value and is therefore spelled out.
                        if (v != vt::Variant) {
                            text += hasArrayBits(v) ? "() As " + withoutTrailingParens(type.BasicTypeName())
                                                    : " As " + type.BasicTypeName();
                        }
                    } else {
                        std::optional<TypeEntry> declared;
                        try {
                            declared = type.TypeInfo();
                        } catch (const Failure &) {
                        }
                        std::int32_t kind = UnknownTypeKind;
                        if (declared) {
                            // The kind comes from the resolved type, while the text below prints
                            // the declared name, so an alias keeps its own name but is passed like
                            // the type behind it. The resolved type also lets an enumeration
                            // default be shown by its member's name.
                            resolved = resolveAliases(*declared);
                            if (resolved) kind = resolved->KindOfType();
                        }
                        const std::int32_t level = type.PointerLevel();
                        const bool interfaceLike = kind == 3 || kind == 4 || kind == 5;
                        // Kinds 3, 4 and 5 count as passed by value at one pointer level, so with
                        // two levels the ByVal is left out. At level 0 every kind but 1 gets it.
                        if (((interfaceLike && level == 1) || (kind != 1 && level == 0)) && !paramArray)
                            text += "ByVal ";
                        text += param.Name();
                        if (hasArrayBits(v)) text += "()";
                        text += declared ? asUserType(type, *declared) : " As ?";
                    }
                    if (param.HasDefault()) {
                        // For built-in types the resolved type is still empty here, so their
                        // defaults are printed as plain values.
                        const std::string value = ProduceDefaultValue(param.DefaultValue(), resolved);
                        if (!value.empty()) text += " = " + value;
                    }
                    if (bracketed) text += "]";
                }
                text += ")";
            }
        }

        trace.Stage("Determine return type for member '" + member.Name() + "'" + kindsText(InvokeKinds));
        std::optional<TypeReference> result;
        // If the return type cannot be read, the result stays empty and the declaration ends
        // without an "As" clause.
        try {
            result = member.ValueType();
        } catch (const Failure &) {
        }
        if (result) {
            const std::int32_t v = result->VarType();
            if ((v & ~(vt::Array | vt::Vector)) != 0) {
                // The void branch is empty on purpose of the chain: it keeps a member without a
                // result from reaching the last branch, which would append a type name.
                if (v == vt::Variant) text += " AS Variant";
                else if (v == vt::Void) {
                } else if (v == vt::HResult) text += " AS HRESULT";
                else
                    text += hasArrayBits(v) ? "() As " + withoutTrailingParens(result->BasicTypeName())
                                            : " As " + result->BasicTypeName();
            } else {
                try {
                    // Missing type information adds nothing, while a failure in reading it shows
                    // as " As ?". The name is built completely before it is appended, so no
                    // half-written clause precedes the question mark.
                    if (auto entry = result->TypeInfo()) {
                        text += asUserType(*result, *entry);
                        if (hasArrayBits(v)) text += "()";
                    }
                } catch (const Failure &) {
                    text += " As ?";
                }
            }
        }
        HelpText = member.DescriptionText(0);
    } catch (const Failure &failure) {
        // Only the service's failures are reported here; anything else is the caller's to report.
        trace.ShowError(failure);
    }
    return text;
}

} // namespace qm::engine
