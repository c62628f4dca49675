#pragma once
// The names a reader knows a library's types by. IDL such as "typedef enum { ... } OpenMode;"
// leaves the enumeration a name the compiler made up ("__WIDL_complete_generated_name_0000000E",
// "__MIDL___MIDL_itf_mshtml_0001_0001") and an alias OpenMode that stands for it: the document
// titles such a type by its alias, and the alias, folded into it, gets no entry of its own. Every
// other type keeps its own name.

#include "qm/typelib/Model.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qm::engine {

// A name MIDL or widl made for a type the IDL left unnamed.
bool isCompilerMadeName(std::string_view name);

class PublicNames {
public:
    PublicNames() = default;
    explicit PublicNames(const typelib::Library &library);

    // The name of the type at `typeIndex` as the document writes it.
    const std::string &of(std::int32_t typeIndex) const;
    // Whether the alias at `aliasIndex` gave its name to the type it stands for.
    bool isFolded(std::int32_t aliasIndex) const { return folded_.contains(aliasIndex); }
    // The library these names are of.
    const typelib::Library *library() const { return library_; }

private:
    const typelib::Library *library_ = nullptr;
    std::unordered_map<std::int32_t, std::int32_t> aliasOf_; // type index -> the alias naming it
    std::unordered_set<std::int32_t> folded_;
};

} // namespace qm::engine
