// Opens the input as a type library of either format, MSFT or SLTG (or a PE file holding one) and
// reads everything of it that the document reads: every type, member, parameter and type
// reference, the member search of every type and every declaration line. Any crash, leak, hang or
// undefined behaviour is a finding.

#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/DeclarationLines.h"
#include "engine/clsPrint.h"

#include <cstddef>
#include <cstdint>

using namespace qm;
using namespace qm::typelib;

namespace {

// Only what can succeed is asked for: imports stay unresolved, so an imported type could only
// raise, and every raise costs more than the rest of an input's work under the sanitizers.
void walkReference(const TypeReference &type) {
    (void)type.VarType();
    (void)type.PointerLevel();
    (void)type.BasicTypeName();
    if (type.IsExternal()) return;
    try {
        if (auto entry = type.TypeInfo()) (void)entry->Name();
    } catch (const Failure &) {
    }
}

void walkMember(const MemberEntry &member) {
    (void)member.DescriptionText();
    walkReference(member.ValueType());
    if (member.InvokeKinds() == invoke::Constant) {
        try {
            (void)member.Value();
        } catch (const Failure &) {
        }
    }
    const auto params = member.ParameterList();
    for (const ParameterEntry &p : params.Items()) {
        (void)p.DefaultValue();
        walkReference(p.ValueType());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
    static const bool quiet = [] {
        setErrorReporter([](const ErrorReport &) {});
        setMessagePresenter([](const UserMessage &) {});
        return true;
    }();
    (void)quiet;

    TypeInfoService service;
    service.setSearchPath({}); // imports stay unresolved: the input alone is under test
    try {
        TypeLibraryInfo library = service.OpenLibraryImage({data, size}, "fuzz input");
        for (std::int32_t i = 0; i < static_cast<std::int32_t>(library.model().types.size()); ++i) {
            const TypeEntry type = library.typeAt(i);
            for (const MemberEntry &member : type.MemberList()) walkMember(member);
            MemberSearchList search = library.MembersOfType(i + 1);
            for (const MemberSearchItem &item : search.Items())
                walkMember(library.MemberById(i + 1, item.MemberId(), item.InvokeKinds()));
            try {
                (void)engine::resolveAliases(type);
            } catch (const Failure &) {
            }
        }
        engine::clsPrint engine(service);
        engine.setCurrentLibrary(library);
        (void)engine::libraryDeclarations(engine);
    } catch (const Failure &) {
    }
    return 0;
}
