#pragma once
// What the service keeps of one opened library: the model, its indexes, and the way back to the
// service for the libraries it imports. Shared by every view of the library.

#include "qm/AsciiCase.h"
#include "qm/typelib/TypeLibService.h"

#include <array>
#include <map>
#include <optional>
#include <unordered_map>

namespace qm::typelib {

struct TypeInfoService::State : std::enable_shared_from_this<TypeInfoService::State> {
    std::vector<LibraryLocator> locators;
    std::vector<std::string> searchPath;
    // Libraries opened to resolve imports, by canonical path; weak so that they go when unused.
    std::map<std::string, std::weak_ptr<const LoadedLibrary>> imported;

    std::shared_ptr<const LoadedLibrary> load(const std::string &path);
    std::shared_ptr<const LoadedLibrary> adopt(Library model, std::string file);
    struct FoundImport {
        std::shared_ptr<const LoadedLibrary> library;
        bool loadedNow = false; // false: an open library from the cache
    };
    FoundImport findImport(const ImportedLibrary &wanted, const std::string &importerPath);
};

struct LoadedLibrary : std::enable_shared_from_this<LoadedLibrary> {
    Library model;
    std::string file; // the path as opened, without a "\N" suffix
    std::shared_ptr<TypeInfoService::State> service;

    std::unordered_map<std::string, std::int32_t> typeByLowerName;
    std::map<Guid, std::int32_t> typeByGuid;

    // Resolved lazily per imported library. A library holds strongly only the imports it loaded
    // itself; one found already open is held weakly, so that libraries importing each other (or
    // a forged one importing itself) do not keep each other alive. A weak one that has gone is
    // looked for again.
    struct Import {
        bool tried = false;
        bool found = false;
        std::weak_ptr<const LoadedLibrary> library;
        std::shared_ptr<const LoadedLibrary> owned;
    };
    mutable std::map<std::int32_t, Import> imports;
    // What an item's member entry needs of its own (a property's view, made of its accessors),
    // made the first time the entry is asked for. The entry's library is held weakly, as the
    // items hold theirs.
    struct ItemEntry {
        std::optional<MemberEntry::Data> data;
        std::weak_ptr<const LoadedLibrary> library;
    };
    // A type's member search with its items' ids, in order of id and then of the search.
    struct CachedSearch {
        MemberSearchList list;
        std::vector<std::pair<std::int32_t, std::uint32_t>> byId;
        mutable std::unique_ptr<ItemEntry[]> entries; // by item, made when the first entry is asked for
    };
    // By scope and type index, made when first asked for.
    mutable std::array<std::vector<std::optional<CachedSearch>>, MemberScopeCount> searchCache;
    // Each type's functions in declaration order, made when first asked for.
    mutable std::vector<std::optional<std::vector<std::size_t>>> declarationOrders;
    // The Basic view of each function and variable, by type and member index: made when first
    // asked for, then shared by every member entry of it. One block per type holds the views of
    // all its members, which entries share under the library's own ownership: a heap object and
    // count for each member cost a large library more than making the views.
    using ViewBlock = std::unique_ptr<std::optional<MemberEntry::Data>[]>;
    mutable std::vector<ViewBlock> funcViews, varViews;

    void buildIndexes();
    std::optional<std::int32_t> findType(const std::string &name) const;
    // The library and type index a reference leads to, or a Failure saying why not.
    std::pair<std::shared_ptr<const LoadedLibrary>, std::int32_t> resolve(const TypeRef &ref) const;
    std::shared_ptr<const LoadedLibrary> importedLibrary(std::int32_t index) const;
};

using qm::lowerAscii;

} // namespace qm::typelib
