#pragma once
// The interfaces of a library as the document sees them: an interface that is some class's
// default interface is documented as that class; every other interface and dispinterface has a
// section of its own, which names its bases and flags and declares the members it adds.

#include "qm/typelib/TypeLibService.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace qm::engine {

// Each local interface that a class of `library` names as its default (not source) interface,
// by type index, with the index of that class (the first such class).
std::unordered_map<std::int32_t, std::int32_t> classesOfDefaultInterfaces(const typelib::Library &library);

// The interfaces and dispinterfaces that get a section of their own, by name without regard to
// case.
std::vector<typelib::TypeListEntry> sectionInterfaces(const typelib::TypeLibraryInfo &library);

// The names of an interface's bases, nearest first ({"INode", "INamed", "IDispatch"}); the chain
// ends at a base that cannot be found and is bounded, so that a forged loop ends.
std::vector<std::string> baseChain(const typelib::TypeEntry &type);

// The interfaces a class implements, its default interface first, and those it sources
// (events), its default source first; an interface that cannot be found is left out.
struct ClassInterfaces {
    std::vector<std::string> implemented;
    std::vector<std::string> events;
};
ClassInterfaces classInterfaces(const typelib::TypeEntry &coclass);

// The type flags that tell a reader how an interface may be used, in words ("dual, hidden,
// oleautomation"); "" when it has none of them.
std::string interfaceFlagWords(std::uint32_t flags);

// The members the document writes, by the options: with every type documented the hidden ones
// too (and the restricted ones when asked for), else those a Basic programmer sees.
typelib::MemberScope documentedMemberScope();

// How a member's flags mark it beside its name: "hidden", "restricted", "hidden, restricted",
// or "" for a member a Basic programmer sees.
std::string memberMarks(const typelib::MemberSearchItem &member);

// The items of an interface's member search that the interface declares itself: its bases'
// members are documented with the bases.
std::vector<typelib::MemberSearchItem> ownMembers(const typelib::TypeEntry &type,
                                                  const typelib::MemberSearchList &members);

// A plain method (invoke kinds exactly 1), listed under Methods; the rest under Properties.
bool isPlainMethod(const typelib::MemberSearchItem &member);

// The members the interface with search key `searchKey` declares itself, of the documented
// scope, as its section lists them.
struct MemberLists {
    std::vector<typelib::MemberSearchItem> properties, methods;
};
MemberLists interfaceMembers(const typelib::TypeLibraryInfo &library, std::int32_t searchKey);

} // namespace qm::engine
