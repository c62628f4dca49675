/*
 * Turns the types of the engine's current library into Basic declaration text. Small helpers each
 * build one line, the block functions put them together for an enumeration or a record, and
 * libraryDeclarations goes through the sections in document order and collects every line with its
 * type's name. Which types take part depends on the DocumentAllTypes option, read on each call.
 * Types travel between the steps as list entries whose SearchKey is the type's index plus one.
 */
#include "engine/DeclarationLines.h"

#include "common/TextHelpers.h"
#include "engine/InterfaceTypes.h"
#include "engine/ModuleDeclarations.h"
#include "engine/clsPrint.h"
#include "engine/PublicNames.h"
#include "options/OptionModel.h"
#include "qm/AsciiCase.h"

#include <algorithm>

namespace qm::engine {

using namespace qm::typelib;

namespace {

// Gives no line or one line, so a block can start from this result without testing for a missing
// description.
std::vector<std::string> descriptionLines(const TypeEntry &type) {
    std::string line = typeCommentLine(type);
    if (line.empty()) return {};
    return {std::move(line)};
}

} // namespace

std::string typeCommentLine(const TypeEntry &type) {
    const std::string description = type.DescriptionText(0);
    return description.empty() ? std::string() : "'" + description + "'";
}

std::string enumMemberLine(const MemberEntry &member) {
    // The value is written as a signed 64-bit decimal, so negative members keep their minus sign.
    return "     " + TrimSpaces(member.Name()) + " = " + std::to_string(member.Value().asInt64());
}

// A type that translates to an empty text leaves out the whole " As " part, so the line is then
// just the indented field name.
std::string recordFieldLine(clsPrint &engine, const MemberEntry &field) {
    const std::string typeName = engine.TranslateType(field.ValueType());
    return "     " + field.Name() + (typeName.empty() ? "" : " As " + typeName);
}

std::vector<TypeListEntry> sortedTypeList(std::vector<TypeListEntry> entries) {
    // The sort is stable, so names that differ only in case, such as "Colour" and "colour", keep
    // the order they came in.
    std::stable_sort(entries.begin(), entries.end(), [](const TypeListEntry &a, const TypeListEntry &b) {
        return lowerAscii(a.Name) < lowerAscii(b.Name);
    });
    return entries;
}

// The opening words end in a space because recordDeclaration appends the type name directly to
// them.
RecordWords recordWords(bool isUnion) {
    if (isUnion) return {"Public Union ", "End Union", "Union", "Union Member"};
    return {"Public Type ", "End Type", "Type", "Type Member"};
}

std::vector<std::string> enumDeclaration(const TypeEntry &type, std::string_view name) {
    std::vector<std::string> lines = descriptionLines(type);
    // An empty name, the default, means the type's own name; libraryDeclarations passes the name
    // from the list entry instead.
    lines.push_back("Public Enum " + (name.empty() ? type.Name() : std::string(name)));
    for (const MemberEntry &member : type.MemberList()) lines.push_back(enumMemberLine(member));
    lines.push_back("End Enum");
    return lines;
}

std::vector<std::string> recordDeclaration(clsPrint &engine, const TypeEntry &type, std::string_view name) {
    const RecordWords words = recordWords(type.KindOfType() == static_cast<std::int32_t>(TypeKind::Union));
    std::vector<std::string> lines = descriptionLines(type);
    lines.push_back(words.begin + (name.empty() ? type.Name() : std::string(name)));
    for (const MemberEntry &field : type.MemberList()) lines.push_back(recordFieldLine(engine, field));
    lines.push_back(words.end);
    return lines;
}

// A target that cannot be put into words shows as "?", so the line never ends after the equals
// sign.
std::string aliasLine(clsPrint &engine, const TypeEntry &alias) {
    const std::string target = engine.TranslateType(alias.AliasedReference());
    return "Public Type " + alias.Name() + " = " + (target.empty() ? "?" : target);
}

// Works in two ways. Without DocumentAllTypes the library's own filtered list is returned in the
// order it arrives, and aliases give nothing. With the option on, the model's types are chosen by
// kind, named through PublicNames and sorted here.
std::vector<TypeListEntry> sectionTypeList(clsPrint &engine, TypeListSection section) {
    if (!engine.currentLibrary()) return {};
    const TypeLibraryInfo &library = *engine.currentLibrary();
    const bool allTypes = options::Options().DocumentAllTypes;
    if (!allTypes) {
        if (section == TypeListSection::Aliases) return {};
        return library.ListTypes(section == TypeListSection::Enums ? listfilter::Enumerations : listfilter::Records);
    }
    const PublicNames names(library.model());
    std::vector<TypeListEntry> entries;
    const auto &types = library.model().types;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        const TypeKind kind = types[i].kind;
        bool wanted = false;
        switch (section) {
        // Modules are listed along with the enumerations, so a caller must check the kind before
        // writing an entry as an enumeration, as libraryDeclarations does.
        case TypeListSection::Enums: wanted = kind == TypeKind::Enum || kind == TypeKind::Module; break;
        case TypeListSection::Records: wanted = kind == TypeKind::Record || kind == TypeKind::Union; break;
        case TypeListSection::Aliases: wanted = kind == TypeKind::Alias && !names.isFolded(index); break;
        }
        // Model indexes start at 0 and search keys at 1: types[0] gets key 1, and typeAt is later
        // called with key - 1, which is 0 again.
        if (wanted) entries.push_back({names.of(index), index + 1});
    }
    return sortedTypeList(std::move(entries));
}

std::vector<DeclarationLine> libraryDeclarations(clsPrint &engine) {
    std::vector<DeclarationLine> out;
    if (!engine.currentLibrary()) return out;
    const TypeLibraryInfo library = *engine.currentLibrary();
    auto add = [&](const std::string &typeName, const std::vector<std::string> &lines) {
        for (const std::string &line : lines) out.push_back({typeName, line});
    };
    // Only a Failure is swallowed; any other exception leaves libraryDeclarations. Enumerations,
    // records and aliases are built completely before add, so a failing one leaves no lines, while
    // classes, interfaces and modules push line by line and keep what came before the failure.
    auto skipUnreadable = [&](auto &&write) {
        try {
            write();
        } catch (const Failure &) {
            // One unreadable type does not stop the others, as in the document.
        }
    };

    for (const TypeListEntry &entry : sortedTypeList(sectionTypeList(engine, TypeListSection::Enums)))
        skipUnreadable([&] {
            const TypeEntry type = library.typeAt(entry.SearchKey - 1);
            // Passes over the modules that the list of enumerations can contain.
            if (type.KindOfType() == static_cast<std::int32_t>(TypeKind::Enum))
                add(entry.Name, enumDeclaration(type, entry.Name));
        });
    for (const TypeListEntry &entry : sortedTypeList(sectionTypeList(engine, TypeListSection::Records)))
        skipUnreadable(
            [&] { add(entry.Name, recordDeclaration(engine, library.typeAt(entry.SearchKey - 1), entry.Name)); });
    // Needs no further sorting: the alias list is either empty or already sorted by
    // sectionTypeList.
    for (const TypeListEntry &entry : sectionTypeList(engine, TypeListSection::Aliases))
        skipUnreadable([&] {
            const TypeEntry alias = library.typeAt(entry.SearchKey - 1);
            std::vector<std::string> lines = descriptionLines(alias);
            lines.push_back(aliasLine(engine, alias));
            add(entry.Name, lines);
        });
    for (const TypeListEntry &entry : sortedTypeList(library.ListTypes(listfilter::Classes)))
        skipUnreadable([&] {
            MemberSearchList all = library.MembersOfType(entry.SearchKey, documentedMemberScope());
            // FilterWith takes the methods out first, and Remaining then gives the rest as
            // properties. The loop below still writes properties before methods.
            const MemberSearchList methods = all.FilterWith(engine);
            const MemberSearchList properties = all.Remaining();
            for (const auto *list : {&properties, &methods})
                for (const MemberSearchItem &item : list->Items()) {
                    std::string help;
                    // Comparing the list's address with that of the methods tells PrototypeMember
                    // which of the two groups the item belongs to. The help text is not used here,
                    // since only the declaration is collected.
                    out.push_back(
                        {entry.Name, engine.PrototypeMember(entry.SearchKey, item.InvokeKinds(), item.MemberId(),
                                                            item.Name(), list == &methods, help)});
                }
        });
    if (options::Options().DocumentAllTypes)
        for (const TypeListEntry &entry : sectionInterfaces(library))
            skipUnreadable([&] {
                const MemberLists lists = interfaceMembers(library, entry.SearchKey);
                for (const auto *list : {&lists.properties, &lists.methods})
                    for (const MemberSearchItem &item : *list) {
                        std::string help;
                        out.push_back(
                            {entry.Name, engine.PrototypeMember(entry.SearchKey, item.InvokeKinds(), item.MemberId(),
                                                                item.Name(), list == &lists.methods, help)});
                    }
            });
    if (options::Options().DocumentAllTypes)
        for (const TypeListEntry &entry : moduleTypeList(library))
            skipUnreadable([&] {
                // Functions, then constants, as the section writes them.
                for (const bool constants : {false, true})
                    for (const MemberSearchItem &item :
                         library.MembersOfType(entry.SearchKey, documentedMemberScope()).Items()) {
                        // The members are gone through twice, each pass dropping the other kind: a
                        // list of F1, C1, F2 with constant C1 comes out as F1, F2, C1.
                        if (isConstant(item) != constants) continue;
                        std::string help;
                        out.push_back({entry.Name, moduleMemberLine(engine, library, entry.SearchKey, item, help)});
                    }
            });
    return out;
}

} // namespace qm::engine
