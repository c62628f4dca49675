#pragma once
// How a module's members are declared: a function as Basic declares a function of a DLL,
//     Declare Function Version Lib "complete.dll" Alias "#3" () As Long
// (the Alias names the entry point when it is an ordinal or differs from the name), and a
// constant as
//     Public Const MaxDepth = 64

#include "qm/typelib/TypeLibService.h"

#include <string>
#include <vector>

namespace qm::engine {

class clsPrint;

// The entry point of the module function with this member id: its name, "#N" for an ordinal,
// "" when the library gives none.
std::string entryPointOf(const typelib::TypeEntry &module, std::int32_t memberId);

// The Declare line of a module function whose member declaration (clsPrint::PrototypeMember) is
// `prototype` ("Method Reset (ByVal Flags As Long)").
std::string declareLine(const typelib::TypeEntry &module, const typelib::MemberSearchItem &function,
                        const std::string &prototype);

// The modules of a library, by name without regard to case.
std::vector<typelib::TypeListEntry> moduleTypeList(const typelib::TypeLibraryInfo &library);

// The line of a module constant.
std::string constantLine(clsPrint &engine, const typelib::MemberEntry &constant);

// Whether a module's member search item is a constant (else a function).
bool isConstant(const typelib::MemberSearchItem &member);

// The line of a member of the module with search key `searchKey`, a Declare line or a constant's,
// and its description in `help`: what the module section and the declaration lines both write.
std::string moduleMemberLine(clsPrint &engine, const typelib::TypeLibraryInfo &library, std::int32_t searchKey,
                             const typelib::MemberSearchItem &member, std::string &help);

} // namespace qm::engine
