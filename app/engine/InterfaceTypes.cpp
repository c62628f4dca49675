/*
 * Decides where the interfaces of a library are documented and which of their members are written
 * there. classesOfDefaultInterfaces pairs interfaces with the classes that stand for them, and
 * sectionInterfaces lists the ones left over. For such a section, baseChain and interfaceFlagWords
 * supply the heading facts, while interfaceMembers takes the member search in the documented
 * scope, narrows it with ownMembers and splits it by isPlainMethod. Nothing is kept between calls;
 * the scope is read from the options each time.
 */
#include "engine/InterfaceTypes.h"

#include "engine/DeclarationLines.h"
#include "options/OptionModel.h"

#include <algorithm>

namespace qm::engine {

using namespace qm::typelib;

namespace {

bool isInterface(TypeKind kind) { return kind == TypeKind::Interface || kind == TypeKind::Dispatch; }

// Deeper than any real interface hierarchy; a chain this long is a loop.
constexpr int MostBases = 64;

} // namespace

std::unordered_map<std::int32_t, std::int32_t> classesOfDefaultInterfaces(const Library &library) {
    std::unordered_map<std::int32_t, std::int32_t> classes;
    const auto count = static_cast<std::int32_t>(library.types.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const TypeInfo &type = library.types[static_cast<std::size_t>(i)];
        if (type.kind != TypeKind::CoClass) continue;
        for (const ImplType &impl : type.impls) {
            // A default source interface carries both flags; it describes the class's events, so
            // it does not count here.
            const bool isDefault =
                (impl.flags & impltypeflag::Default) != 0 && (impl.flags & impltypeflag::Source) == 0;
            // An imported interface has no index in this library, and the range check keeps a
            // damaged index out of the map. emplace lets the first class win: if classes 4 and 7
            // both name interface 2, the entry is 2 to 4.
            if (isDefault && impl.ref.where == TypeRef::Where::Local && impl.ref.index >= 0 && impl.ref.index < count)
                classes.emplace(impl.ref.index, i);
        }
    }
    return classes;
}

std::vector<TypeListEntry> sectionInterfaces(const TypeLibraryInfo &library) {
    const auto byClasses = classesOfDefaultInterfaces(library.model());
    std::vector<TypeListEntry> entries;
    const auto &types = library.model().types;
    for (std::size_t i = 0; i < types.size(); ++i) {
        const auto index = static_cast<std::int32_t>(i);
        // Entries carry the index plus one, which is the form interfaceMembers takes back by
        // subtracting one.
        if (isInterface(types[i].kind) && !byClasses.contains(index)) entries.push_back({types[i].name, index + 1});
    }
    return sortedTypeList(std::move(entries));
}

std::vector<std::string> baseChain(const TypeEntry &type) {
    std::vector<std::string> chain;
    TypeEntry current = type;
    // Follows the first implemented type, which for an interface is its base. A type that is no
    // interface, or has no base, gives an empty chain.
    for (int depth = 0; depth < MostBases; ++depth) {
        const TypeInfo &model = current.model();
        if (!isInterface(model.kind) || model.impls.empty()) break;
        try {
            current = current.ImplementedType(0);
        } catch (const Failure &) {
            // The names found so far are still returned.
            break; // a base in a library that is not available
        }
        chain.push_back(current.Name());
    }
    return chain;
}

ClassInterfaces classInterfaces(const TypeEntry &coclass) {
    ClassInterfaces interfaces;
    const auto &impls = coclass.model().impls;
    for (std::size_t i = 0; i < impls.size(); ++i) {
        std::string name;
        try {
            name = coclass.ImplementedType(i).Name();
        } catch (const Failure &) {
            // Leaves out this one interface; the index i still matches impls for the next.
            continue;
        }
        const bool source = (impls[i].flags & impltypeflag::Source) != 0;
        std::vector<std::string> &list = source ? interfaces.events : interfaces.implemented;
        // Putting the default in front keeps the others in their order: IA, IB (default), IC
        // become IB, IA, IC.
        if (impls[i].flags & impltypeflag::Default) list.insert(list.begin(), std::move(name));
        else list.push_back(std::move(name));
    }
    return interfaces;
}

std::string interfaceFlagWords(std::uint32_t flags) {
    static constexpr std::pair<std::uint32_t, const char *> Words[] = {
        {typeflag::Dual, "dual"},
        {typeflag::Hidden, "hidden"},
        {typeflag::Restricted, "restricted"},
        {typeflag::Nonextensible, "non-extensible"},
        {typeflag::OleAutomation, "oleautomation"},
    };
    // Words follow the table's order, not the bits' values, so the same flags always read the
    // same.
    std::string words;
    for (const auto &[bit, word] : Words)
        if (flags & bit) words += (words.empty() ? "" : ", ") + std::string(word);
    return words;
}

// ShowRestrictedMembers has an effect only together with DocumentAllTypes.
MemberScope documentedMemberScope() {
    const options::clsOptions &options = options::Options();
    if (!options.DocumentAllTypes) return MemberScope::Visible;
    return options.ShowRestrictedMembers ? MemberScope::All : MemberScope::WithHidden;
}

std::string memberMarks(const MemberSearchItem &member) {
    bool hidden = false, restricted = false;
    // One item can stand for several accessors, such as a property's Get and Let; a flag on one of
    // them marks the whole item.
    for (const MemberSearchItem::Accessor &accessor : member.accessors()) {
        const auto library = accessor.library.lock();
        if (!library || accessor.index < 0) continue;
        // The type comes from the accessor, since an inherited member is declared in another type,
        // perhaps of another library. isVar then tells which of its two tables the index belongs
        // to.
        const TypeEntry entry(library, accessor.typeIndex);
        const TypeInfo &type = entry.model();
        const auto index = static_cast<std::size_t>(accessor.index);
        if (accessor.isVar && index < type.vars.size()) {
            hidden = hidden || (type.vars[index].flags & varflag::Hidden);
            restricted = restricted || (type.vars[index].flags & varflag::Restricted);
        } else if (!accessor.isVar && index < type.funcs.size()) {
            hidden = hidden || (type.funcs[index].flags & funcflag::Hidden);
            restricted = restricted || (type.funcs[index].flags & funcflag::Restricted);
        }
    }
    if (hidden && restricted) return "hidden, restricted";
    return hidden ? "hidden" : restricted ? "restricted" : "";
}

std::vector<MemberSearchItem> ownMembers(const TypeEntry &type, const MemberSearchList &members) {
    std::vector<MemberSearchItem> own;
    for (const MemberSearchItem &item : members.Items()) {
        const auto accessors = item.accessors();
        // One accessor declared here is enough to keep the whole item, even if its other accessors
        // come from a base. The library is compared too, because equal type indexes in two
        // libraries mean different types.
        const bool declaredHere = std::any_of(accessors.begin(), accessors.end(), [&](const auto &accessor) {
            return accessor.typeIndex == type.index() && accessor.library.lock() == type.library();
        });
        if (declaredHere) own.push_back(item);
    }
    return own;
}

// An exact comparison and not a bit test: an item that combines a method with another invoke kind
// goes under Properties.
bool isPlainMethod(const MemberSearchItem &member) { return member.InvokeKinds() == invoke::Func; }

MemberLists interfaceMembers(const TypeLibraryInfo &library, std::int32_t searchKey) {
    MemberLists lists;
    const TypeEntry type = library.typeAt(searchKey - 1);
    // ownMembers returns copies, so the items can be moved out although the search list is already
    // gone.
    for (MemberSearchItem &item : ownMembers(type, library.MembersOfType(searchKey, documentedMemberScope())))
        (isPlainMethod(item) ? lists.methods : lists.properties).push_back(std::move(item));
    return lists;
}

} // namespace qm::engine
