#pragma once
// How a Basic programmer sees the members of a type: signatures with the retval parameter as
// the result, and the member search of a class. One place for these rules, used by every view.

#include "LoadedLibrary.h"

namespace qm::typelib {

// The Basic signature of a function set on member entry data: the trailing [retval] parameter
// as the result, without it and the [lcid] parameters. The parameters listed are the
// function's own when they lead its list (they nearly always do), else copies the data keeps.
void setBasicSignature(MemberEntry::Data &data, const Func &func);

// Indices of a type's functions in the order they were declared: by vtable position for
// functions bound through the vtable (files do not always store them so), else as stored.
// Made once per type and kept by the library.
const std::vector<std::size_t> &functionsInDeclarationOrder(const LoadedLibrary &library, std::int32_t type);

// The member entry data of function or variable `index` of a type, kept by the library.
std::shared_ptr<const MemberEntry::Data> funcData(const std::shared_ptr<const LoadedLibrary> &library,
                                                  std::int32_t type, std::size_t index);
std::shared_ptr<const MemberEntry::Data> varData(const std::shared_ptr<const LoadedLibrary> &library, std::int32_t type,
                                                 std::size_t index);

MemberSearchList buildMemberSearch(const TypeEntry &type, MemberScope scope = MemberScope::Visible);
// The entry of an item of the member search that `owner` keeps: the view its library keeps of
// the member where that says what the item does, else data made in `kept`, which the search
// keeps for the item and entries share under the owner's ownership.
MemberEntry memberEntryForItem(const MemberSearchItem &item, const std::shared_ptr<const LoadedLibrary> &owner,
                               LoadedLibrary::ItemEntry &kept);

} // namespace qm::typelib
