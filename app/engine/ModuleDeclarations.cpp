/*
 * Builds the Basic text for a module's members from type library data. For one member,
 * moduleMemberLine sends a constant to constantLine and a function to declareLine, which reshapes
 * the "Method ..." text of PrototypeMember and asks entryPointOf for the Alias. moduleTypeList
 * finds the modules themselves.
 */
#include "engine/ModuleDeclarations.h"

#include "engine/DeclarationLines.h"
#include "engine/InterfaceTypes.h"
#include "engine/clsPrint.h"

namespace qm::engine {

using namespace qm::typelib;

std::string entryPointOf(const TypeEntry &module, std::int32_t memberId) {
    for (const Func &func : module.model().funcs) {
        if (func.memid != memberId) continue;
        // An ordinal wins over a name. Ordinal 0 counts and gives "#0"; a negative value means
        // there is none.
        if (func.entryOrdinal >= 0) return "#" + std::to_string(func.entryOrdinal);
        return func.entryName;
    }
    return {};
}

std::string declareLine(const TypeEntry &module, const MemberSearchItem &function, const std::string &prototype) {
    // "Method NAME[ (PARAMETERS)][ As TYPE]": what follows the name is kept as it is.
    const std::string head = "Method " + function.Name();
    // A prototype that does not start with the expected name leaves this empty, and the line ends
    // as a Sub with " ()".
    std::string rest = prototype.rfind(head, 0) == 0 ? prototype.substr(head.size()) : std::string();
    const bool hasParameters = rest.rfind(" (", 0) == 0;
    // The last parenthesis is taken because the parameters may contain some of their own, as an
    // array's "()".
    const std::size_t close = hasParameters ? rest.rfind(')') : std::string::npos;
    const std::string parameters = hasParameters && close != std::string::npos ? rest.substr(0, close + 1) : " ()";
    const std::string result = hasParameters && close != std::string::npos ? rest.substr(close + 1) : rest;
    // Only the part after the parameters decides: " (ByVal Flags As Long)" gives a Sub, " () As
    // Long" a Function.
    const bool isFunction = result.find(" As ") != std::string::npos || result.find(" AS ") != std::string::npos;

    std::string line = std::string("Declare ") + (isFunction ? "Function " : "Sub ") + function.Name();
    if (!module.model().dllName.empty()) line += " Lib \"" + module.model().dllName + "\"";
    if (const std::string entry = entryPointOf(module, function.MemberId()); !entry.empty() && entry != function.Name())
        line += " Alias \"" + entry + "\"";
    return line + parameters + result;
}

std::vector<TypeListEntry> moduleTypeList(const TypeLibraryInfo &library) {
    std::vector<TypeListEntry> modules;
    const auto &types = library.model().types;
    // Entries number the types from 1, so index 4 is listed as 5; moduleMemberLine takes the 1 off
    // its search key again.
    for (std::size_t i = 0; i < types.size(); ++i)
        if (types[i].kind == TypeKind::Module) modules.push_back({types[i].name, static_cast<std::int32_t>(i) + 1});
    return sortedTypeList(std::move(modules));
}

bool isConstant(const MemberSearchItem &member) { return (member.InvokeKinds() & invoke::Constant) != 0; }

std::string moduleMemberLine(clsPrint &engine, const TypeLibraryInfo &library, std::int32_t searchKey,
                             const MemberSearchItem &member, std::string &help) {
    if (isConstant(member)) {
        const MemberEntry constant =
            library.MemberById(searchKey, member.MemberId(), member.InvokeKinds(), documentedMemberScope());
        help = constant.DescriptionText();
        return constantLine(engine, constant);
    }
    return declareLine(
        library.typeAt(searchKey - 1), member,
        engine.PrototypeMember(searchKey, member.InvokeKinds(), member.MemberId(), member.Name(), true, help));
}

std::string constantLine(clsPrint &engine, const MemberEntry &constant) {
    std::optional<TypeEntry> type;
    try {
        type = constant.ValueType().TypeInfo();
    } catch (const Failure &) {
        // A constant of a type that cannot be found is written by its value alone.
    }
    const std::string value = engine.ProduceDefaultValue(constant.Value(), type);
    // An empty value text leaves out the " = " as well.
    return "Public Const " + constant.Name() + (value.empty() ? "" : " = " + value);
}

} // namespace qm::engine
