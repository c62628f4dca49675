#pragma once
// The type information service: the objects through which the documentation engine reads a type
// library. They are cheap views on an immutable model (Model.h) shared by reference, so copies
// are fine and a view keeps its library alive. Operations that cannot answer raise qm::Failure,
// as automation's own service does; the engine decides what each failure means.
//
// What the service shows is what a Basic programmer sees: a trailing [out, retval] parameter is
// the result, [lcid] parameters are not listed, an HRESULT result without a retval parameter is
// no result, and the member search of a class lists the members of its default interface
// (inherited ones too, without the IUnknown/IDispatch plumbing and without hidden or restricted
// members) and the events of its default source interface.
//
// Not thread-safe: one service and its views belong to one thread.

#include "qm/Failure.h"
#include "qm/typelib/Model.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qm::typelib {

struct LoadedLibrary;
class TypeLibraryInfo;
class TypeEntry;

// A type reference: the type of a parameter, a field or a result.
class TypeReference {
public:
    TypeReference(std::shared_ptr<const LoadedLibrary> library, TypeDesc desc);

    // Variant type of what the pointers lead to: 0 for a user-defined type, plus 8192 for an
    // array (safe arrays and C arrays alike, by their element type).
    std::int32_t VarType() const;
    std::int32_t PointerLevel() const;
    // The user-defined type, or none for an intrinsic one; raises when it cannot be found (an
    // imported library that is not available).
    std::optional<TypeEntry> TypeInfo() const;
    // Basic name of an intrinsic type, "()" appended for an array; "" for user-defined types.
    std::string BasicTypeName() const;
    bool IsExternal() const;
    TypeLibraryInfo ExternalLibrary() const; // raises when not external or not found
    TypeReference PointerDesc() const;       // raises unless the type is a pointer
    TypeEntry UserDefinedDesc() const;       // raises unless the type is user-defined

    const TypeDesc &desc() const { return desc_; }

private:
    const TypeDesc &base() const; // past pointers and arrays
    std::shared_ptr<const LoadedLibrary> library_;
    TypeDesc desc_;
};

class ParameterEntry {
public:
    ParameterEntry(std::shared_ptr<const LoadedLibrary> library, Param param);
    // A parameter kept by its member: shared, not copied.
    ParameterEntry(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const Param> param);
    const std::string &Name() const { return param_->name; }
    bool IsOptional() const;
    bool HasDefault() const;
    Variant DefaultValue() const; // Empty when there is none
    TypeReference ValueType() const;
    std::uint32_t Flags() const { return param_->flags; }

private:
    std::shared_ptr<const LoadedLibrary> library_;
    std::shared_ptr<const Param> param_;
};

class ParameterList {
public:
    ParameterList(std::shared_ptr<const LoadedLibrary> library, std::vector<Param> params, std::int16_t optionalCount);
    // The parameters kept by a member: shared, not copied.
    ParameterList(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const std::vector<Param>> params,
                  std::int16_t optionalCount);
    // Parameters that `owner` keeps alive (the library's model, or a member's own copies).
    ParameterList(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const void> owner,
                  std::span<const Param> params, std::int16_t optionalCount);
    std::int32_t Count() const { return static_cast<std::int32_t>(params_.size()); }
    // -1: the last parameter takes all remaining arguments.
    std::int32_t OptionalCount() const { return optionalCount_; }
    ParameterEntry Item(std::int32_t index) const; // 0-based; raises when out of range
    std::vector<ParameterEntry> Items() const;

private:
    std::shared_ptr<const LoadedLibrary> library_;
    std::shared_ptr<const void> owner_;
    std::span<const Param> params_;
    std::int16_t optionalCount_;
};

// One member as Basic sees it. A member reached through a property item of the member search
// stands for the whole property: its type is the property's type, whichever accessor gives it.
class MemberEntry {
public:
    // What the entry shows: the model's own texts, type, value and parameters, pointed to (the
    // entry keeps their library), or copies the data keeps where the entry shows something the
    // model does not have as it is: most members need no copy at all, and a large library has
    // tens of thousands of these. Made in place and never copied.
    struct Data {
        Data() = default;
        Data(const Data &) = delete;
        Data &operator=(const Data &) = delete;

        struct Copies {
            std::string name, doc;
            std::vector<Param> params;
        };
        // The copies, made when the first is needed.
        Copies &copies() {
            if (!copied) copied = std::make_unique<Copies>();
            return *copied;
        }

        const std::string *name = &NoText;
        const std::string *doc = &NoText;
        std::int32_t memid = 0;
        std::int32_t invokeKinds = 0;
        const Variant *value = nullptr; // constants only
        const TypeDesc *type = &NoType;
        std::span<const Param> params; // the model's, or the copies'
        std::int16_t optionalCount = 0;
        std::unique_ptr<Copies> copied;

        inline static const TypeDesc NoType{};
        inline static const std::string NoText{};
    };
    // Data the library keeps for the member, or made for this entry: shared, not copied.
    MemberEntry(std::shared_ptr<const LoadedLibrary> library, std::shared_ptr<const Data> data);

    const std::string &Name() const { return *data_->name; }
    std::string DescriptionText(std::int32_t locale = 0) const;
    Variant Value() const; // raises unless the member is a constant
    TypeReference ValueType() const;
    typelib::ParameterList ParameterList() const;
    std::int32_t MemberId() const { return data_->memid; }
    std::int32_t InvokeKinds() const { return data_->invokeKinds; }

private:
    std::shared_ptr<const LoadedLibrary> library_;
    std::shared_ptr<const Data> data_;
};

class TypeEntry {
public:
    TypeEntry(std::shared_ptr<const LoadedLibrary> library, std::int32_t index);

    const std::string &Name() const;
    std::string TypeGuid() const;
    std::string DescriptionText(std::int32_t locale = 0) const;
    std::int32_t KindOfType() const;
    // The type an alias stands for, one step; raises when this is no alias or the alias names an
    // intrinsic type, a type that cannot be found, or itself. Callers that follow a chain of
    // aliases bound it: a forged chain can loop through several aliases.
    TypeEntry AliasedType() const;
    TypeReference AliasedReference() const; // raises when this is no alias
    // The type of the `i`th implemented interface: one a class implements, or an interface's
    // base; raises when there is no such entry or its type cannot be found.
    TypeEntry ImplementedType(std::size_t i) const;
    std::vector<MemberEntry> MemberList() const; // declaration order
    TypeLibraryInfo Library() const;
    const TypeInfo &model() const;
    std::int32_t index() const { return index_; }
    const std::shared_ptr<const LoadedLibrary> &library() const { return library_; }

private:
    std::shared_ptr<const LoadedLibrary> library_;
    std::int32_t index_;
};

class MemberSearchItem;

// The engine's side of a member search: sets Action to 2 for the items it wants.
class CustomFilter {
public:
    virtual ~CustomFilter() = default;
    virtual void Visit(const MemberSearchItem &Item, std::int32_t &Action) = 0;
};

// One name of a member search: the invoke kinds of all its accessors combined.
class MemberSearchItem {
public:
    struct Accessor {
        // Weak: libraries cache their member searches, which must not keep them alive.
        std::weak_ptr<const LoadedLibrary> library;
        std::int32_t typeIndex = -1;
        bool isVar = false;
        std::int32_t index = -1;
    };
    MemberSearchItem(std::string name, std::int32_t memid, std::int32_t kinds, Accessor accessor);
    const std::string &Name() const { return name_; }
    std::int32_t MemberId() const { return memid_; }
    std::int32_t InvokeKinds() const { return kinds_; }
    std::span<const Accessor> accessors() const {
        if (count_ <= inline_.size()) return {inline_.data(), count_};
        return spilled_;
    }
    void addAccessor(std::int32_t kinds, Accessor accessor);

private:
    std::string name_;
    std::int32_t memid_;
    std::int32_t kinds_;
    // A method or constant has one accessor, a property two, seldom three: the first two are
    // kept in the item, all of them in spilled_ once there are more.
    std::size_t count_ = 0;
    std::array<Accessor, 2> inline_;
    std::vector<Accessor> spilled_;
};

// The items of a member search, shared by every copy of the list: a library keeps each type's
// search, and handing it out must not copy it.
class MemberSearchItems {
public:
    explicit MemberSearchItems(std::shared_ptr<const std::vector<MemberSearchItem>> items) : items_(std::move(items)) {}
    std::vector<MemberSearchItem>::const_iterator begin() const { return items_->begin(); }
    std::vector<MemberSearchItem>::const_iterator end() const { return items_->end(); }
    std::size_t size() const { return items_->size(); }
    bool empty() const { return items_->empty(); }
    const MemberSearchItem &operator[](std::size_t index) const { return (*items_)[index]; }

private:
    std::shared_ptr<const std::vector<MemberSearchItem>> items_;
};

class MemberSearchList {
public:
    explicit MemberSearchList(std::vector<MemberSearchItem> items = {});
    std::int32_t Count() const { return static_cast<std::int32_t>(items_->size()); }
    const MemberSearchItem &Item(std::int32_t index) const; // 0-based
    const std::vector<MemberSearchItem> &Items() const & { return *items_; }
    // Keeps the items alive when the list is a temporary, so that
    // `for (item : x.MembersOfType(k).Items())` is safe.
    MemberSearchItems Items() && { return MemberSearchItems(items_); }
    // The items the filter wants; Remaining() then gives the others.
    MemberSearchList FilterWith(CustomFilter &filter);
    MemberSearchList Remaining() const;

private:
    explicit MemberSearchList(std::shared_ptr<const std::vector<MemberSearchItem>> items);
    std::shared_ptr<const std::vector<MemberSearchItem>> items_;
    std::shared_ptr<const std::vector<MemberSearchItem>> remaining_;
};

struct TypeListEntry {
    std::string Name;
    std::int32_t SearchKey = 0;
};

namespace listfilter {
constexpr std::int32_t Classes = 1, Enumerations = 4, Records = 32;
}

// Which members a member search lists: those a Basic programmer sees (not hidden, not
// restricted), those and the hidden ones (as object browsers show them, marked), or every one
// but the IUnknown/IDispatch plumbing of a dispatch interface.
enum class MemberScope : std::uint8_t { Visible, WithHidden, All };
constexpr std::size_t MemberScopeCount = 3;

class TypeLibraryInfo {
public:
    explicit TypeLibraryInfo(std::shared_ptr<const LoadedLibrary> library);

    const std::string &Name() const;
    const std::string &LibraryFile() const;
    std::string LibraryGuid() const;
    const std::string &HelpFilePath() const;
    std::int16_t VersionMajor() const;
    std::int16_t VersionMinor() const;
    std::string DescriptionText(std::int32_t locale = 0) const;
    // 0 Win16, 1 Win32, 2 Macintosh, 3 Win64.
    std::int32_t TargetSystem() const;

    std::vector<TypeListEntry> ListTypes(std::int32_t kindFilter) const;
    TypeEntry TypeByName(const std::string &name) const;
    std::int32_t SearchKeyOfType(const std::string &className) const;
    MemberSearchList MembersOfType(std::int32_t searchKey, MemberScope scope = MemberScope::Visible) const;
    // The member of the search item with this member id, in the search of `scope`; raises for an
    // id that search does not list. Events may share their id with a member of the default
    // interface: pass the item's invoke kinds to pick the right one.
    MemberEntry MemberById(std::int32_t searchKey, std::int32_t memberId, std::int32_t invokeKinds = 0,
                           MemberScope scope = MemberScope::Visible) const;

    const Library &model() const;
    TypeEntry typeAt(std::int32_t index) const;
    const std::shared_ptr<const LoadedLibrary> &library() const { return library_; }

private:
    std::shared_ptr<const LoadedLibrary> library_;
};

// Says where an imported library may be found: a path to try, or none.
using LibraryLocator = std::function<std::optional<std::string>(const ImportedLibrary &)>;

class TypeInfoService {
public:
    TypeInfoService();
    ~TypeInfoService();
    TypeInfoService(const TypeInfoService &) = delete;
    TypeInfoService &operator=(const TypeInfoService &) = delete;

    // Opens a .tlb/.olb file or the type library resource of a PE file; "file\N" picks the Nth
    // resource. Raises a Failure whose description names the file and what is wrong.
    TypeLibraryInfo OpenLibraryFile(const std::string &path);
    // The same for bytes already in memory; `name` stands for the file in messages.
    TypeLibraryInfo OpenLibraryImage(std::span<const std::uint8_t> bytes, const std::string &name,
                                     std::uint32_t resource = 1);

    // Imported libraries are looked for through these, in order, then beside the importing
    // file, then on the search path.
    void addLocator(LibraryLocator locator);
    void setSearchPath(std::vector<std::string> folders);
    const std::vector<std::string> &searchPath() const;

    struct State;

private:
    std::shared_ptr<State> state_;
};

// Folders searched for imported libraries by default: $QUILLMARK_TYPELIB_PATH (colon-separated),
// then the bundled libraries of the data folder.
std::vector<std::string> defaultTypeLibSearchPath();

} // namespace qm::typelib
