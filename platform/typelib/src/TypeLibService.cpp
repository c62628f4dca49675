/*
 * Opens type libraries from files or byte images and answers questions about their types, members
 * and parameters in the terms a Basic programmer uses. An opened library becomes one shared,
 * indexed LoadedLibrary, and the entry objects are light views that hold a shared pointer to it
 * plus an index or a description. Following a reference to a type goes through resolve, which
 * stays inside the library or loads the imported one on demand through the shared service state.
 * Member searches are built on first request and kept with the library, so later lookups by id
 * read the same cached list. Problems surface as a thrown Failure carrying a number and a message.
 */
#include "qm/typelib/TypeLibService.h"

#include "BasicView.h"
#include "LoadedLibrary.h"
#include "qm/typelib/LibraryFile.h"
#include "qm/DataFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string_view>

namespace qm::typelib {

namespace fs = std::filesystem;

namespace {

// Being noreturn lets callers end on a raise without a return value, as MemberById does after its
// loop.
[[noreturn]] void raise(std::int32_t number, const std::string &description) {
    throw Failure(number, description, "TypeLibInfo");
}

// The result refers into desc, so it lives no longer than desc does. A pointer without an element
// ends the walk and is returned as the pointer itself.
const TypeDesc &pastPointers(const TypeDesc &desc) {
    const TypeDesc *p = &desc;
    while (p->vt == vt::Ptr && p->element) p = p->element.get();
    return *p;
}

bool isArray(const TypeDesc &desc) { return desc.vt == vt::SafeArray || desc.vt == vt::CArray; }

// The Basic names of intrinsic types, as a Basic programmer writes them in declarations. Views
// of literals: composing a large library asks for tens of thousands of them.
std::string_view basicName(std::uint16_t type) {
    switch (type) {
    case vt::I2:
    case vt::UI2: return "Integer";
    case vt::I4:
    case vt::UI4:
    case vt::Int:
    case vt::UInt: return "Long";
    case vt::R4: return "Single";
    case vt::R8: return "Double";
    case vt::Cy: return "Currency";
    case vt::Date:
    case vt::FileTime: return "Date";
    case vt::Bstr:
    case vt::LpStr:
    case vt::LpWStr: return "String";
    case vt::Dispatch: return "Object";
    case vt::Error: return "Error";
    case vt::Bool: return "Boolean";
    case vt::Variant: return "Variant";
    case vt::Unknown: return "Unknown";
    case vt::Decimal: return "Decimal";
    case vt::I1:
    case vt::UI1: return "Byte";
    case vt::I8:
    case vt::UI8: return "LongLong";
    case vt::Void: return "Any"; // what a void pointer is declared as
    case vt::HResult: return "HRESULT";
    case vt::Null: return "Null";
    case vt::Empty: return "Empty";
    default: return "";
    }
}

// Both separators count because the stored name may come from either kind of system:
// "C:\Libs\foo.tlb" gives "foo.tlb". A path that ends in a separator gives an empty name, which
// findInFolder rejects.
std::string baseName(const std::string &windowsOrUnixPath) {
    const auto cut = windowsOrUnixPath.find_last_of("\\/");
    return cut == std::string::npos ? windowsOrUnixPath : windowsOrUnixPath.substr(cut + 1);
}

// A file of that name in the folder, ignoring case as the systems that wrote the name do.
std::optional<std::string> findInFolder(const fs::path &folder, const std::string &fileName) {
    std::error_code ec;
    // An empty name joined to the folder would name the folder itself, so it is turned away before
    // any file test.
    if (fileName.empty() || !fs::is_directory(folder, ec)) return std::nullopt;
    const fs::path exact = folder / fileName;
    // The exact spelling is tried first. That saves a scan of the folder, and it makes the exact
    // file win where the file system allows names that differ only in case.
    if (fs::is_regular_file(exact, ec)) return exact.string();
    const std::string wanted = lowerAscii(fileName);
    // Directory order is unspecified, so when several files differ from the wanted name only in
    // case, the one listed first is taken. A listing error ends the scan and counts as not found.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (lowerAscii(it->path().filename().string()) == wanted && it->is_regular_file(ec)) return it->path().string();
    return std::nullopt;
}

} // namespace

// ---- LoadedLibrary ---------------------------------------------------------------------------

void LoadedLibrary::buildIndexes() {
    // Both maps hold positions in model.types, so the model must be in place before this runs and
    // its types must not be reordered or removed afterwards.
    for (std::size_t i = 0; i < model.types.size(); ++i) {
        typeByLowerName.emplace(lowerAscii(model.types[i].name), static_cast<std::int32_t>(i));
        // Types without a guid stay out of the map, as they would otherwise all share the null
        // key.
        if (!model.types[i].guid.isNull()) typeByGuid.emplace(model.types[i].guid, static_cast<std::int32_t>(i));
    }
}

// The lookup folds the name the same way buildIndexes folded the keys; a change to one has to be
// made in both.
std::optional<std::int32_t> LoadedLibrary::findType(const std::string &name) const {
    auto found = typeByLowerName.find(lowerAscii(name));
    if (found == typeByLowerName.end()) return std::nullopt;
    return found->second;
}

// Loads an import the first time it is needed and returns null when it is unavailable. Opening a
// library therefore does not require its imports to be present; resolve turns the null into a
// failure when a type from it is asked for.
std::shared_ptr<const LoadedLibrary> LoadedLibrary::importedLibrary(std::int32_t index) const {
    // A library that was not adopted by a service has nobody to search for it, so its imports come
    // back null too.
    if (index < 0 || static_cast<std::size_t>(index) >= model.importedLibraries.size() || !service) return nullptr;
    Import &import = imports[index];
    if (import.tried && !import.found) return nullptr; // looked for before and not found
    // Only a weak pointer is sure to be kept here. If the import was found earlier but has since
    // been released, the lock fails, found is still true, and the search below runs again.
    if (auto library = import.library.lock()) return library;
    import.tried = true;
    // This library's own file goes along so that the folder beside it can be searched.
    auto found = service->findImport(model.importedLibraries[static_cast<std::size_t>(index)], file);
    import.found = found.library != nullptr;
    import.library = found.library;
    import.owned = found.loadedNow ? found.library : nullptr;
    // Only the importer whose request loaded the library owns it; one that got a cached copy keeps
    // a weak pointer. Ownership thus always runs from an older library to a newer one, so
    // libraries that import each other cannot form a cycle that is never freed.
    return found.library;
}

// Turns a reference into the library that defines the type and the type's zero-based index there,
// loading that library if needed. A returned index is always within the library's types;
// everything else raises.
std::pair<std::shared_ptr<const LoadedLibrary>, std::int32_t> LoadedLibrary::resolve(const TypeRef &ref) const {
    // A local index is checked against this library's types because it comes from the file's data.
    // shared_from_this needs the library to be held by a shared pointer, as adopt arranges.
    if (ref.where == TypeRef::Where::Local) {
        if (ref.index < 0 || static_cast<std::size_t>(ref.index) >= model.types.size())
            raise(failure::ElementNotFound, "type reference " + std::to_string(ref.index) + " out of range");
        return {shared_from_this(), ref.index};
    }
    if (ref.where != TypeRef::Where::Imported || ref.index < 0 ||
        static_cast<std::size_t>(ref.index) >= model.importedTypes.size())
        raise(failure::ElementNotFound, "no type is referenced");
    // Imports take two steps: ref.index picks a row in importedTypes, and that row names the
    // imported library and the type within it.
    const ImportedType &imported = model.importedTypes[static_cast<std::size_t>(ref.index)];
    auto library = importedLibrary(imported.library);
    // The generic wording stays in the message when the library number itself is out of range,
    // since there is then no file name to quote.
    if (!library) {
        std::string name = "an imported library";
        if (imported.library >= 0 && static_cast<std::size_t>(imported.library) < model.importedLibraries.size())
            name = "'" + model.importedLibraries[static_cast<std::size_t>(imported.library)].fileName + "'";
        raise(failure::LibraryNotRegistered, "the library " + name + " that defines an imported type cannot be found");
    }
    // A guid, when given, decides alone: if the library lacks it, the call raises and does not
    // fall back on the type number.
    if (imported.guid) {
        auto found = library->typeByGuid.find(*imported.guid);
        if (found == library->typeByGuid.end())
            raise(failure::ElementNotFound,
                  "library '" + library->model.name + "' has no type " + imported.guid->toString());
        return {library, found->second};
    }
    // The number was written by the importing library, so it is checked against the types of the
    // library actually found.
    if (imported.typeIndex < 0 || static_cast<std::size_t>(imported.typeIndex) >= library->model.types.size())
        raise(failure::ElementNotFound,
              "library '" + library->model.name + "' has no type number " + std::to_string(imported.typeIndex));
    return {library, imported.typeIndex};
}

// ---- TypeInfoService -------------------------------------------------------------------------

std::shared_ptr<const LoadedLibrary> TypeInfoService::State::load(const std::string &path) {
    // The path may carry a resource suffix. The reader gets both parts, but only the file part is
    // remembered, because findImport later derives the importer's folder from it.
    const LibraryPath where = splitResourceSuffix(path);
    auto library = readLibraryFile(where);
    if (!library) raise(failure::CantLoadLibrary, path + ": " + library.error().message);
    return adopt(std::move(*library), where.file);
}

// Common end of opening from a file and from bytes. The model is moved in before the indexes are
// built, since they are computed from it.
std::shared_ptr<const LoadedLibrary> TypeInfoService::State::adopt(Library model, std::string file) {
    auto loaded = std::make_shared<LoadedLibrary>();
    loaded->model = std::move(model);
    loaded->file = std::move(file);
    loaded->service = shared_from_this(); // its imports resolve through this service too
    loaded->buildIndexes();
    return loaded;
}

// Candidates are gathered in order of preference: the locators' answers, the importer's own
// folder, then the search path. The first readable one with the right guid wins, so a wrong or
// damaged file early in the list does not hide a good one later.
TypeInfoService::State::FoundImport TypeInfoService::State::findImport(const ImportedLibrary &wanted,
                                                                       const std::string &importerPath) {
    std::vector<std::string> candidates;
    for (const auto &locate : locators)
        if (auto path = locate(wanted)) candidates.push_back(*path);
    const std::string fileName = baseName(wanted.fileName);
    if (auto beside = findInFolder(fs::path(importerPath).parent_path(), fileName)) candidates.push_back(*beside);
    for (const auto &folder : searchPath)
        if (auto found = findInFolder(folder, fileName)) candidates.push_back(*found);

    for (const std::string &candidate : candidates) {
        std::error_code ec;
        // The canonical path is the cache key, so different spellings of one location share a
        // single loaded library.
        const std::string key = fs::weakly_canonical(candidate, ec).string();
        // The cache holds weak pointers, so an expired entry simply falls through to a new load.
        // The guid is compared again because a file found by name may hold a different library
        // from the one wanted. The false tells the importer not to take ownership.
        if (auto cached = imported[key].lock(); cached && cached->model.guid == wanted.guid) return {cached, false};
        try {
            auto library = load(candidate);
            // A null wanted guid accepts whatever readable library has the name. A mismatch is
            // dropped before it reaches the cache.
            if (!wanted.guid.isNull() && library->model.guid != wanted.guid) continue;
            imported[key] = library;
            return {library, true};
        } catch (const Failure &) {
            // Not readable: try the next place.
        }
    }
    // The empty result has a null library, which importedLibrary records as a lasting miss.
    return {};
}

std::vector<std::string> defaultTypeLibSearchPath() {
    std::vector<std::string> folders;
    // Folders from the environment come before the data folder, so their libraries are found
    // first.
    if (const char *extra = std::getenv("QUILLMARK_TYPELIB_PATH")) {
        std::string list = extra;
        // The last folder has no colon after it, so find's npos is cut down to the list's size.
        // For "/a::/b", of size 6, the starts are 0, 3 and 4: "/a" is added, the empty piece at 3
        // is skipped, "/b" is added, and start becomes 7, which ends the loop.
        for (std::size_t start = 0; start <= list.size();) {
            const auto colon = std::min(list.find(':', start), list.size());
            if (colon > start) folders.push_back(list.substr(start, colon - start));
            start = colon + 1;
        }
    }
    folders.push_back((dataFolder() / "typelib").string());
    return folders;
}

// The state is shared with each library it adopts, so an open library can still find its imports
// after the service object is gone.
TypeInfoService::TypeInfoService() : state_(std::make_shared<State>()) {
    state_->searchPath = defaultTypeLibSearchPath();
}

TypeInfoService::~TypeInfoService() = default;

TypeLibraryInfo TypeInfoService::OpenLibraryFile(const std::string &path) {
    return TypeLibraryInfo(state_->load(path));
}

// The name stands in for the file path: it appears in messages, and its parent folder is where
// imports are looked for first after the locators. A name that includes a folder therefore affects
// which imports are found.
TypeLibraryInfo TypeInfoService::OpenLibraryImage(std::span<const std::uint8_t> bytes, const std::string &name,
                                                  std::uint32_t resource) {
    auto library = readLibraryBytes(bytes, resource);
    if (!library) raise(failure::CantLoadLibrary, name + ": " + library.error().message);
    return TypeLibraryInfo(state_->adopt(std::move(*library), name));
}

void TypeInfoService::addLocator(LibraryLocator locator) { state_->locators.push_back(std::move(locator)); }
// Replaces the whole list, defaults included. It affects later searches only: an import that a
// library has already failed to find is not looked for again.
void TypeInfoService::setSearchPath(std::vector<std::string> folders) { state_->searchPath = std::move(folders); }
const std::vector<std::string> &TypeInfoService::searchPath() const { return state_->searchPath; }

// ---- TypeReference ---------------------------------------------------------------------------

TypeReference::TypeReference(std::shared_ptr<const LoadedLibrary> library, TypeDesc desc)
    : library_(std::move(library)), desc_(std::move(desc)) {}

// Strips pointers, then one array layer, then the pointers of its elements. A pointer to a
// SafeArray of pointers to a user-defined type ends at the user-defined type. An array inside an
// array is left as it is.
const TypeDesc &TypeReference::base() const {
    const TypeDesc &outer = pastPointers(desc_);
    if (isArray(outer) && outer.element) return pastPointers(*outer.element);
    return outer;
}

// A user-defined base counts as 0, so the caller has to ask TypeInfo for it. The array flag is
// added on top: a pointer to a SafeArray of I2 gives I2 | Array, and an array of a user-defined
// type gives Array alone.
std::int32_t TypeReference::VarType() const {
    const TypeDesc &b = base();
    const std::int32_t type = b.vt == vt::UserDefined ? 0 : b.vt;
    return isArray(pastPointers(desc_)) ? type | vt::Array : type;
}

// Counts only the pointers outside an array: Ptr to Ptr to I4 gives 2, while Ptr to SafeArray of
// Ptr to I4 gives 1.
std::int32_t TypeReference::PointerLevel() const {
    std::int32_t level = 0;
    for (const TypeDesc *p = &desc_; p->vt == vt::Ptr && p->element; p = p->element.get()) ++level;
    return level;
}

// Empty for intrinsic types. For an imported type this may load the other library, and it raises
// when that library or the type in it cannot be found.
std::optional<TypeEntry> TypeReference::TypeInfo() const {
    const TypeDesc &b = base();
    if (b.vt != vt::UserDefined) return std::nullopt;
    auto [library, index] = library_->resolve(b.ref);
    return TypeEntry(library, index);
}

std::string TypeReference::BasicTypeName() const {
    const TypeDesc &b = base();
    // User-defined types return an empty string even inside an array; their name comes from the
    // entry that TypeInfo returns.
    if (b.vt == vt::UserDefined) return "";
    const std::string_view name = basicName(b.vt);
    if (!isArray(pastPointers(desc_))) return std::string(name);
    std::string array;
    array.reserve(name.size() + 2);
    return array.append(name).append("()");
}

// Reads only the reference, so asking does not load the other library. ExternalLibrary does.
bool TypeReference::IsExternal() const {
    const TypeDesc &b = base();
    return b.vt == vt::UserDefined && b.ref.where == TypeRef::Where::Imported;
}

TypeLibraryInfo TypeReference::ExternalLibrary() const {
    if (!IsExternal()) raise(failure::ElementNotFound, "the type is not imported from another library");
    return TypeLibraryInfo(library_->resolve(base().ref).first);
}

// Removes exactly one pointer level, unlike base, so callers can walk a type step by step.
TypeReference TypeReference::PointerDesc() const {
    if (desc_.vt != vt::Ptr || !desc_.element) raise(failure::WrongTypeKind, "the type is not a pointer");
    return TypeReference(library_, *desc_.element);
}

TypeEntry TypeReference::UserDefinedDesc() const {
    auto entry = TypeInfo();
    if (!entry) raise(failure::WrongTypeKind, "the type is not user-defined");
    return *entry;
}

// ---- Parameters and members ------------------------------------------------------------------

ParameterEntry::ParameterEntry(std::shared_ptr<const LoadedLibrary> library, Param param)
    : library_(std::move(library)), param_(std::make_shared<const Param>(std::move(param))) {}

ParameterEntry::ParameterEntry(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const Param> param)
    : library_(std::move(library)), param_(std::move(param)) {}

bool ParameterEntry::IsOptional() const { return (param_->flags & paramflag::Optional) != 0; }
// The flag alone is not enough, as the value may be absent. DefaultValue looks only at the value
// and gives an empty Variant when there is none.
bool ParameterEntry::HasDefault() const { return (param_->flags & paramflag::HasDefault) && param_->defaultValue; }
Variant ParameterEntry::DefaultValue() const { return param_->defaultValue.value_or(Variant{}); }
TypeReference ParameterEntry::ValueType() const { return TypeReference(library_, param_->type); }

ParameterList::ParameterList(std::shared_ptr<const LoadedLibrary> library, std::vector<Param> params,
                             std::int16_t optionalCount)
    : ParameterList(std::move(library), std::make_shared<const std::vector<Param>>(std::move(params)), optionalCount) {}

ParameterList::ParameterList(std::shared_ptr<const LoadedLibrary> library,
                             std::shared_ptr<const std::vector<Param>> params, std::int16_t optionalCount)
    : library_(std::move(library)), params_(*params), optionalCount_(optionalCount) {
    // The span in params_ was taken from *params in the initializer list, so the pointer may be
    // moved only now. Moving it does not move the vector, and the span stays valid as long as
    // owner_ is held.
    owner_ = std::move(params);
}

ParameterList::ParameterList(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const void> owner,
                             std::span<const Param> params, std::int16_t optionalCount)
    : library_(std::move(library)), owner_(std::move(owner)), params_(params), optionalCount_(optionalCount) {}

ParameterEntry ParameterList::Item(std::int32_t index) const {
    if (index < 0 || index >= Count()) raise(failure::BadIndex, "parameter " + std::to_string(index) + " out of range");
    // The pointer shares ownership with owner_ but points at one parameter. The entry thus keeps
    // the whole storage alive, without a copy, even after this list is gone.
    return ParameterEntry(library_, std::shared_ptr<const Param>(owner_, &params_[static_cast<std::size_t>(index)]));
}

std::vector<ParameterEntry> ParameterList::Items() const {
    std::vector<ParameterEntry> items;
    items.reserve(params_.size());
    for (const Param &p : params_) items.emplace_back(library_, std::shared_ptr<const Param>(owner_, &p));
    return items;
}

MemberEntry::MemberEntry(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const Data> data)
    : library_(std::move(library)), data_(std::move(data)) {}

// The argument is ignored; there is one text per member.
std::string MemberEntry::DescriptionText(std::int32_t) const { return *data_->doc; }

Variant MemberEntry::Value() const {
    if (!data_->value) raise(failure::WrongTypeKind, "member '" + Name() + "' is not a constant");
    return *data_->value;
}

TypeReference MemberEntry::ValueType() const { return TypeReference(library_, *data_->type); }

// Passing data_ as the owner keeps the entry's data alive for as long as the list is used.
typelib::ParameterList MemberEntry::ParameterList() const {
    // The entry's library keeps the model's parameters, its data the copied ones.
    return typelib::ParameterList(library_, data_, data_->params, data_->optionalCount);
}

// ---- TypeEntry -------------------------------------------------------------------------------

TypeEntry::TypeEntry(std::shared_ptr<const LoadedLibrary> library, std::int32_t index)
    : library_(std::move(library)), index_(index) {}

// The index is not checked here. Whoever makes an entry must pass a valid one, as typeAt, findType
// and resolve do.
const TypeInfo &TypeEntry::model() const { return library_->model.types[static_cast<std::size_t>(index_)]; }
const std::string &TypeEntry::Name() const { return model().name; }
std::string TypeEntry::TypeGuid() const { return model().guid.toString(); }
std::string TypeEntry::DescriptionText(std::int32_t) const { return model().doc; }
std::int32_t TypeEntry::KindOfType() const { return static_cast<std::int32_t>(model().kind); }
TypeLibraryInfo TypeEntry::Library() const { return TypeLibraryInfo(library_); }

TypeReference TypeEntry::AliasedReference() const {
    if (model().kind != TypeKind::Alias) raise(failure::WrongTypeKind, "'" + Name() + "' is not an alias");
    return TypeReference(library_, model().aliased);
}

// Follows one step only, so an alias of an alias returns the inner alias.
TypeEntry TypeEntry::AliasedType() const {
    auto target = AliasedReference().TypeInfo();
    if (!target) raise(failure::WrongTypeKind, "alias '" + Name() + "' stands for an intrinsic type");
    // The same library object and index mean the alias names itself; a caller following aliases
    // until they end would never get out.
    if (target->library() == library_ && target->index() == index_)
        raise(failure::WrongTypeKind, "alias '" + Name() + "' stands for itself");
    return *target;
}

// The interface may live in another library, so this can load one and can raise as resolve does.
TypeEntry TypeEntry::ImplementedType(std::size_t i) const {
    const TypeInfo &type = model();
    if (i >= type.impls.size())
        raise(failure::ElementNotFound, "type '" + Name() + "' has no implemented interface " + std::to_string(i));
    auto [library, index] = library_->resolve(type.impls[i].ref);
    return TypeEntry(std::move(library), index);
}

std::vector<MemberEntry> TypeEntry::MemberList() const {
    std::vector<MemberEntry> members;
    const TypeInfo &type = model();
    members.reserve(type.funcs.size() + type.vars.size());
    // Functions come first, in declaration order and not in storage order, followed by the
    // variables as stored.
    for (std::size_t i : functionsInDeclarationOrder(*library_, index_))
        members.emplace_back(library_, funcData(library_, index_, i));
    for (std::size_t i = 0; i < type.vars.size(); ++i) members.emplace_back(library_, varData(library_, index_, i));
    return members;
}

// ---- Member search ---------------------------------------------------------------------------

MemberSearchItem::MemberSearchItem(std::string name, std::int32_t memid, std::int32_t kinds, Accessor accessor)
    : name_(std::move(name)), memid_(memid), kinds_(kinds) {
    // The kinds are already in kinds_, so 0 adds nothing to them.
    addAccessor(0, std::move(accessor));
}

void MemberSearchItem::addAccessor(std::int32_t kinds, Accessor accessor) {
    kinds_ |= kinds;
    if (count_ < inline_.size()) {
        inline_[count_++] = std::move(accessor);
        return;
    }
    // The first accessor that no longer fits copies the inline ones over, so from then on spilled_
    // holds all of them in order. This must happen once, exactly when count_ equals the inline
    // capacity; later calls only append.
    if (count_ == inline_.size()) spilled_.assign(inline_.begin(), inline_.end());
    spilled_.push_back(std::move(accessor));
    ++count_;
}

MemberSearchList::MemberSearchList(std::vector<MemberSearchItem> items)
    : items_(std::make_shared<const std::vector<MemberSearchItem>>(std::move(items))) {}

MemberSearchList::MemberSearchList(std::shared_ptr<const std::vector<MemberSearchItem>> items)
    : items_(std::move(items)) {}

const MemberSearchItem &MemberSearchList::Item(std::int32_t index) const {
    if (index < 0 || index >= Count())
        raise(failure::BadIndex, "member search item " + std::to_string(index) + " out of range");
    return (*items_)[static_cast<std::size_t>(index)];
}

// Splits the list in two, keeping the order in both. The action is reset for each item, so a
// filter that leaves it alone sends the item to the remaining part. This list keeps its own items,
// and each call replaces the previous remainder.
MemberSearchList MemberSearchList::FilterWith(CustomFilter &filter) {
    std::vector<MemberSearchItem> wanted, remaining;
    for (const MemberSearchItem &item : *items_) {
        std::int32_t action = 0;
        filter.Visit(item, action);
        (action == 2 ? wanted : remaining).push_back(item);
    }
    remaining_ = std::make_shared<const std::vector<MemberSearchItem>>(std::move(remaining));
    return MemberSearchList(std::move(wanted));
}

MemberSearchList MemberSearchList::Remaining() const {
    // Before a first FilterWith there is no remainder, and an empty list is returned.
    return remaining_ ? MemberSearchList(remaining_) : MemberSearchList();
}

// ---- TypeLibraryInfo -------------------------------------------------------------------------

TypeLibraryInfo::TypeLibraryInfo(std::shared_ptr<const LoadedLibrary> library) : library_(std::move(library)) {}

const Library &TypeLibraryInfo::model() const { return library_->model; }
const std::string &TypeLibraryInfo::Name() const { return model().name; }
const std::string &TypeLibraryInfo::LibraryFile() const { return library_->file; }
std::string TypeLibraryInfo::LibraryGuid() const { return model().guid.toString(); }
const std::string &TypeLibraryInfo::HelpFilePath() const { return model().helpFile; }
std::int16_t TypeLibraryInfo::VersionMajor() const { return static_cast<std::int16_t>(model().majorVersion); }
std::int16_t TypeLibraryInfo::VersionMinor() const { return static_cast<std::int16_t>(model().minorVersion); }
std::string TypeLibraryInfo::DescriptionText(std::int32_t) const { return model().doc; }
std::int32_t TypeLibraryInfo::TargetSystem() const { return static_cast<std::int32_t>(model().sysKind); }

// Takes a zero-based index, while search keys are one higher.
TypeEntry TypeLibraryInfo::typeAt(std::int32_t index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= model().types.size())
        raise(failure::BadIndex, "type " + std::to_string(index) + " out of range");
    return TypeEntry(library_, index);
}

std::vector<TypeListEntry> TypeLibraryInfo::ListTypes(std::int32_t kindFilter) const {
    std::vector<TypeListEntry> list;
    for (std::size_t i = 0; i < model().types.size(); ++i) {
        const TypeKind kind = model().types[i].kind;
        // Modules are listed with the enumerations. A type of another kind, such as an alias,
        // matches no filter bit and is left out whatever the filter.
        const bool wanted =
            ((kindFilter & listfilter::Classes) && kind == TypeKind::CoClass) ||
            ((kindFilter & listfilter::Enumerations) && (kind == TypeKind::Enum || kind == TypeKind::Module)) ||
            ((kindFilter & listfilter::Records) && kind == TypeKind::Record);
        // The number stored is the search key, one above the index: the type at index 0 gets key
        // 1. SearchKeyOfType adds the same 1 and cachedSearch takes it off, so the three must
        // agree.
        if (wanted) list.push_back({model().types[i].name, static_cast<std::int32_t>(i) + 1});
    }
    return list;
}

TypeEntry TypeLibraryInfo::TypeByName(const std::string &name) const {
    auto index = library_->findType(name);
    if (!index) raise(failure::ElementNotFound, "library '" + Name() + "' has no type '" + name + "'");
    return TypeEntry(library_, *index);
}

std::int32_t TypeLibraryInfo::SearchKeyOfType(const std::string &className) const {
    return TypeByName(className).index() + 1;
}

namespace {
// The member search of a type, built once per library. Lookups read it in place: copying it for
// each member made composing a class quadratic in its member count.
const LoadedLibrary::CachedSearch &cachedSearch(const TypeLibraryInfo &library, std::int32_t searchKey,
                                                MemberScope scope = MemberScope::Visible) {
    // Asked for with every member looked up by id: the type's entry is made only to build it.
    const std::int32_t index = searchKey - 1;
    // Key 0 becomes index -1 and is caught here, before it is used to index the cache.
    if (index < 0 || static_cast<std::size_t>(index) >= library.model().types.size())
        library.typeAt(index); // raises for a key that names no type
    auto &cache = library.library()->searchCache[static_cast<std::size_t>(scope)];
    // Sized once, to one slot per type, and not resized later. References returned from here would
    // dangle if the vector grew.
    if (cache.empty()) cache.resize(library.model().types.size());
    auto &cached = cache[static_cast<std::size_t>(index)];
    if (!cached) {
        LoadedLibrary::CachedSearch search{buildMemberSearch(library.typeAt(index), scope), {}, nullptr};
        const auto &items = search.list.Items();
        search.byId.reserve(items.size());
        for (std::size_t i = 0; i < items.size(); ++i)
            search.byId.emplace_back(items[i].MemberId(), static_cast<std::uint32_t>(i));
        // Sorting pairs orders by id and then by position. Items with ids 7, 3, 7 become (3,1),
        // (7,0), (7,2), so a search from (7,0) meets both items with id 7 in list order.
        std::sort(search.byId.begin(), search.byId.end());
        cached = std::move(search);
    }
    return *cached;
}
} // namespace

MemberSearchList TypeLibraryInfo::MembersOfType(std::int32_t searchKey, MemberScope scope) const {
    return cachedSearch(*this, searchKey, scope).list;
}

MemberEntry TypeLibraryInfo::MemberById(std::int32_t searchKey, std::int32_t memberId, std::int32_t invokeKinds,
                                        MemberScope scope) const {
    const LoadedLibrary::CachedSearch &search = cachedSearch(*this, searchKey, scope);
    const auto &items = search.list.Items();
    const bool wantEvent = (invokeKinds & invoke::Event) != 0;
    // The first item in search order with the id: the index lists an id's items in that order.
    const std::pair<std::int32_t, std::uint32_t> from{memberId, 0};
    for (auto at = std::lower_bound(search.byId.begin(), search.byId.end(), from);
         at != search.byId.end() && at->first == memberId; ++at) {
        const MemberSearchItem &item = items[at->second];
        const bool isEvent = (item.InvokeKinds() & invoke::Event) != 0;
        // With invokeKinds 0 the first item with the id is taken. Otherwise only the event bit
        // decides, which separates an event from a method or property that has the same id; the
        // other bits do not affect the choice.
        if (invokeKinds == 0 || isEvent == wantEvent) {
            // One slot per item, allocated at the first successful lookup. Slots are indexed by
            // the item's place in the list, at->second, not by its place in byId.
            if (!search.entries) search.entries = std::make_unique<LoadedLibrary::ItemEntry[]>(items.size());
            return memberEntryForItem(item, library_, search.entries[at->second]);
        }
    }
    // Also reached when the id exists but only on the other side, such as an event when a method
    // was asked for.
    raise(failure::ElementNotFound,
          "type '" + typeAt(searchKey - 1).Name() + "' has no member with id " + std::to_string(memberId));
}

} // namespace qm::typelib
