/*
 * Pairs enumerations, records and unions that have a compiler-made name with the first alias for
 * them in the same library, so that lookups can answer with the alias's name. The constructor
 * fills both tables in one pass.
 */
#include "engine/PublicNames.h"

namespace qm::engine {

using namespace qm::typelib;

bool isCompilerMadeName(std::string_view name) { return name.starts_with("__MIDL_") || name.starts_with("__WIDL_"); }

// Only a pointer is kept, so the library has to outlive this object and its types must keep their
// places.
PublicNames::PublicNames(const Library &library) : library_(&library) {
    const auto count = static_cast<std::int32_t>(library.types.size());
    for (std::int32_t i = 0; i < count; ++i) {
        const TypeInfo &alias = library.types[static_cast<std::size_t>(i)];
        if (alias.kind != TypeKind::Alias || alias.aliased.vt != vt::UserDefined) continue;
        const TypeRef &ref = alias.aliased.ref;
        if (ref.where != TypeRef::Where::Local || ref.index < 0 || ref.index >= count || ref.index == i) continue;
        const TypeInfo &target = library.types[static_cast<std::size_t>(ref.index)];
        const bool named =
            target.kind == TypeKind::Enum || target.kind == TypeKind::Record || target.kind == TypeKind::Union;
        // The first alias names it; a second one is an alias like any other.
        if (named && isCompilerMadeName(target.name) && aliasOf_.emplace(ref.index, i).second) folded_.insert(i);
    }
}

// When alias 9 names type 4, of(4) and of(9) give the same name. A default-constructed object or
// an index out of range gives the empty string.
const std::string &PublicNames::of(std::int32_t typeIndex) const {
    static const std::string None;
    if (!library_ || typeIndex < 0 || static_cast<std::size_t>(typeIndex) >= library_->types.size()) return None;
    const auto alias = aliasOf_.find(typeIndex);
    return library_->types[static_cast<std::size_t>(alias == aliasOf_.end() ? typeIndex : alias->second)].name;
}

} // namespace qm::engine
