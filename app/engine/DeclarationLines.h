#pragma once
// The declaration lines that the type sections paint for a library, in document order:
// enumerations, then records, then classes (properties, then methods), then, when the options
// document every type, interfaces (the same way), each section in the alphabetical order of its
// type names without regard to case.

#include "qm/typelib/TypeLibService.h"

#include <string>
#include <vector>

namespace qm::engine {

class clsPrint;

struct DeclarationLine {
    std::string typeName;
    std::string text;
};

// Type names in the order the sections write them: alphabetical without regard to case.
std::vector<typelib::TypeListEntry> sortedTypeList(std::vector<typelib::TypeListEntry> entries);

// The single lines of a declaration block, shared by the blocks below and the type sections
// that paint them one at a time: "'description'" ("" when the type has none), one enumeration
// member ("     Name = -2") and one record field ("     Name As Type").
std::string typeCommentLine(const typelib::TypeEntry &type);
std::string enumMemberLine(const typelib::MemberEntry &member);
std::string recordFieldLine(clsPrint &engine, const typelib::MemberEntry &field);

// The lines one enumeration or record paints: an optional "'description'" line, the
// "Public Enum"/"Public Type" line, one line per member and the closing line.
std::vector<std::string> enumDeclaration(const typelib::TypeEntry &type);
std::vector<std::string> recordDeclaration(clsPrint &engine, const typelib::TypeEntry &type);

// Every declaration line of the engine's current library.
std::vector<DeclarationLine> libraryDeclarations(clsPrint &engine);

} // namespace qm::engine
