#pragma once
// The declaration lines that the type sections paint for a library, in document order:
// enumerations, then records, then classes (properties, then methods); when the options document
// every type, aliases after the records, and interfaces (as classes) and modules (functions, then
// constants) after the classes. Each section is in the alphabetical order of its type names
// without regard to case.

#include "qm/typelib/TypeLibService.h"

#include <string>
#include <string_view>
#include <vector>

namespace qm::engine {

class clsPrint;

struct DeclarationLine {
    std::string typeName;
    std::string text;
};

// Type names in the order the sections write them: alphabetical without regard to case.
std::vector<typelib::TypeListEntry> sortedTypeList(std::vector<typelib::TypeListEntry> entries);

// The types the sections of enumerations, records and aliases go through, named as the document
// names them, in their order: the library's enumerations (and modules, which the section passes
// over) and its records, and when the options document every type its unions and the aliases
// that keep their own entry (PublicNames.h).
enum class TypeListSection { Enums, Records, Aliases };
std::vector<typelib::TypeListEntry> sectionTypeList(clsPrint &engine, TypeListSection section);

// The single lines of a declaration block, shared by the blocks below and the type sections
// that paint them one at a time: "'description'" ("" when the type has none), one enumeration
// member ("     Name = -2") and one record field ("     Name As Type").
std::string typeCommentLine(const typelib::TypeEntry &type);
std::string enumMemberLine(const typelib::MemberEntry &member);
std::string recordFieldLine(clsPrint &engine, const typelib::MemberEntry &field);

// The words of a record's block, or a union's: "Public Type "/"Public Union ", "End Type"/
// "End Union", and the index's kinds of the type and its members.
struct RecordWords {
    const char *begin;
    const char *end;
    const char *indexKind;
    const char *memberIndexKind;
};
RecordWords recordWords(bool isUnion);

// The lines one enumeration, record or union paints, under `name` (its own, or its alias):
// an optional "'description'" line, the "Public Enum"/"Public Type"/"Public Union" line, one
// line per member and the closing line.
std::vector<std::string> enumDeclaration(const typelib::TypeEntry &type, std::string_view name = {});
std::vector<std::string> recordDeclaration(clsPrint &engine, const typelib::TypeEntry &type,
                                           std::string_view name = {});

// The line of an alias: "Public Type Colour = Long".
std::string aliasLine(clsPrint &engine, const typelib::TypeEntry &alias);

// Every declaration line of the engine's current library.
std::vector<DeclarationLine> libraryDeclarations(clsPrint &engine);

} // namespace qm::engine
