#include "BasicView.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <set>
#include <string_view>

namespace qm::typelib {
namespace {

// Interface inheritance chains are short; a longer one is a forged or cyclic file.
constexpr int MaxInheritanceDepth = 64;

const Guid IUnknownGuid = *Guid::parse("{00000000-0000-0000-C000-000000000046}");
const Guid IDispatchGuid = *Guid::parse("{00020400-0000-0000-C000-000000000046}");

// What a function returning an HRESULT and no [retval] parameter gives Basic: nothing.
const TypeDesc NoResult{vt::Void, nullptr, {}, {}};

bool isPlumbingInterface(const TypeInfo &type) { return type.guid == IUnknownGuid || type.guid == IDispatchGuid; }

// Some dispatch interfaces list the methods of IUnknown and IDispatch among their own.
bool isPlumbingName(const std::string &name) {
    static constexpr std::string_view names[] = {"queryinterface", "addref",        "release", "gettypeinfocount",
                                                 "gettypeinfo",    "getidsofnames", "invoke"};
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view plumbing) { return equalsIgnoringAsciiCase(name, plumbing); });
}

// Whether a scope leaves a member with these flags out.
bool leftOut(MemberScope scope, bool hidden, bool restricted) {
    switch (scope) {
    case MemberScope::Visible: return hidden || restricted;
    case MemberScope::WithHidden: return restricted;
    case MemberScope::All: return false;
    }
    return true;
}

std::int32_t varKinds(const Var &var) {
    if (var.varKind == VarKind::Const) return invoke::Constant;
    return (var.flags & varflag::ReadOnly) ? invoke::PropertyGet : invoke::PropertyGet | invoke::PropertyPut;
}

// The interface chain from the base down to `top`, without IUnknown and IDispatch.
std::vector<TypeEntry> inheritanceChain(const TypeEntry &top) {
    std::vector<TypeEntry> chain;
    std::set<std::pair<const LoadedLibrary *, std::int32_t>> seen;
    std::optional<TypeEntry> current = top;
    for (int depth = 0; current && depth < MaxInheritanceDepth; ++depth) {
        const TypeInfo &model = current->model();
        if (isPlumbingInterface(model)) break;
        if (!seen.insert({current->library().get(), current->index()}).second) break;
        chain.push_back(*current);
        current.reset();
        if ((model.kind == TypeKind::Interface || model.kind == TypeKind::Dispatch) && !model.impls.empty()) {
            try {
                auto [library, index] = chain.back().library()->resolve(model.impls.front().ref);
                current = TypeEntry(library, index);
            } catch (const Failure &) {
                // An unavailable base interface: its members cannot be listed, the rest still can.
            }
        }
    }
    std::reverse(chain.begin(), chain.end());
    return chain;
}

// Names hashed as lowerAscii of them would be, without making it.
std::size_t asciiCaseHash(std::string_view name) {
    std::size_t hash = 14695981039346656037ULL;
    for (char c : name) hash = (hash ^ static_cast<unsigned char>(lowerAscii(c))) * 1099511628211ULL;
    return hash;
}

// The items of one list, one per name ignoring ASCII case, found by name through an
// open-addressed table of item numbers: entering a name allocates nothing of its own.
class NamedItems {
public:
    void reserve(std::size_t more) {
        items_.reserve(items_.size() + more);
        growFor(items_.size() + more);
    }

    void add(const std::string &name, std::int32_t memid, std::int32_t kinds, MemberSearchItem::Accessor accessor) {
        growFor(items_.size() + 1);
        std::uint32_t &slot = slotFor(name);
        if (slot != 0) {
            items_[slot - 1].addAccessor(kinds, std::move(accessor));
            return;
        }
        slot = static_cast<std::uint32_t>(items_.size()) + 1;
        items_.emplace_back(name, memid, kinds, std::move(accessor));
    }

    std::vector<MemberSearchItem> &items() { return items_; }

private:
    // The slot holding the item of that name, or the free slot where it belongs. The table is
    // never more than half full, so the probe ends.
    std::uint32_t &slotFor(std::string_view name) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t at = asciiCaseHash(name) & mask;; at = (at + 1) & mask) {
            std::uint32_t &slot = slots_[at];
            if (slot == 0 || equalsIgnoringAsciiCase(items_[slot - 1].Name(), name)) return slot;
        }
    }

    void growFor(std::size_t names) {
        if (2 * names <= slots_.size()) return;
        std::size_t size = 16;
        while (size < 2 * names) size *= 2;
        slots_.assign(size, 0);
        for (std::size_t i = 0; i < items_.size(); ++i) slotFor(items_[i].Name()) = static_cast<std::uint32_t>(i + 1);
    }

    std::vector<MemberSearchItem> items_;
    std::vector<std::uint32_t> slots_; // item number + 1; 0 for a free slot
};

class SearchBuilder {
public:
    explicit SearchBuilder(MemberScope scope) : scope_(scope) {}

    void addInterface(const TypeEntry &top, bool events) {
        const std::vector<TypeEntry> chain = inheritanceChain(top);
        std::size_t members = 0;
        for (const TypeEntry &type : chain) members += type.model().funcs.size() + type.model().vars.size();
        (events ? events_ : items_).reserve(members);
        for (const TypeEntry &type : chain) {
            const TypeInfo &model = type.model();
            const bool dispatch = model.kind == TypeKind::Dispatch;
            for (std::size_t i : functionsInDeclarationOrder(*type.library(), type.index())) {
                const Func &f = model.funcs[i];
                if (hiddenFunc(f) || (dispatch && isPlumbingName(f.name))) continue;
                add(f.name, f.memid, events ? invoke::Event : f.invokeKind,
                    {type.library(), type.index(), false, static_cast<std::int32_t>(i)}, events);
            }
            addVars(type, events);
        }
    }

    void addVars(const TypeEntry &type, bool events) {
        const TypeInfo &model = type.model();
        for (std::size_t i = 0; i < model.vars.size(); ++i) {
            const Var &v = model.vars[i];
            if (hiddenVar(v)) continue;
            add(v.name, v.memid, events ? invoke::Event : varKinds(v),
                {type.library(), type.index(), true, static_cast<std::int32_t>(i)}, events);
        }
    }

    void addModuleFunctions(const TypeEntry &type) {
        const TypeInfo &model = type.model();
        for (std::size_t i = 0; i < model.funcs.size(); ++i)
            if (!hiddenFunc(model.funcs[i]))
                add(model.funcs[i].name, model.funcs[i].memid, model.funcs[i].invokeKind,
                    {type.library(), type.index(), false, static_cast<std::int32_t>(i)}, false);
    }

    std::vector<MemberSearchItem> take() {
        std::vector<MemberSearchItem> all = std::move(items_.items());
        std::vector<MemberSearchItem> &events = events_.items();
        all.insert(all.end(), std::make_move_iterator(events.begin()), std::make_move_iterator(events.end()));
        return all;
    }

private:
    // One item per name; an event is its own item even beside a property of the same name.
    void add(const std::string &name, std::int32_t memid, std::int32_t kinds, MemberSearchItem::Accessor accessor,
             bool event) {
        (event ? events_ : items_).add(name, memid, kinds, std::move(accessor));
    }

    bool hiddenFunc(const Func &f) const {
        return leftOut(scope_, (f.flags & funcflag::Hidden) != 0, (f.flags & funcflag::Restricted) != 0);
    }
    bool hiddenVar(const Var &v) const {
        return leftOut(scope_, (v.flags & varflag::Hidden) != 0, (v.flags & varflag::Restricted) != 0);
    }

    MemberScope scope_;
    NamedItems items_, events_;
};

const ImplType *chooseImpl(const TypeInfo &coclass, bool source) {
    const ImplType *first = nullptr;
    for (const ImplType &impl : coclass.impls) {
        if (((impl.flags & impltypeflag::Source) != 0) != source) continue;
        if (impl.flags & impltypeflag::Default) return &impl;
        if (!first) first = &impl;
    }
    return first;
}

} // namespace

void setBasicSignature(MemberEntry::Data &data, const Func &func) {
    // The last parameter that is not an [lcid] one is the result when it is [retval]; it and the
    // [lcid] ones are left out.
    const Param *last = nullptr;
    std::size_t kept = 0;
    for (const Param &p : func.params)
        if (!(p.flags & paramflag::Lcid)) {
            last = &p;
            ++kept;
        }
    const Param *retval = last && (last->flags & paramflag::RetVal) ? last : nullptr;
    if (retval) --kept;
    const bool leading = std::none_of(func.params.begin(), func.params.begin() + static_cast<std::ptrdiff_t>(kept),
                                      [&](const Param &p) { return (p.flags & paramflag::Lcid) || &p == retval; });
    if (leading) {
        data.params = std::span<const Param>(func.params.data(), kept);
    } else {
        std::vector<Param> &params = data.copies().params;
        params.reserve(kept);
        for (const Param &p : func.params)
            if (!(p.flags & paramflag::Lcid) && &p != retval) params.push_back(p);
        data.params = params;
    }
    if (retval) {
        const TypeDesc &type = retval->type;
        data.type = (type.vt == vt::Ptr && type.element) ? type.element.get() : &type;
    } else if (func.result.vt == vt::HResult) {
        data.type = &NoResult;
    } else {
        data.type = &func.result;
    }
    data.optionalCount = std::min(func.optionalCount, static_cast<std::int16_t>(data.params.size()));
}

const std::vector<std::size_t> &functionsInDeclarationOrder(const LoadedLibrary &library, std::int32_t index) {
    auto &orders = library.declarationOrders;
    if (orders.empty()) orders.resize(library.model.types.size());
    auto &kept = orders[static_cast<std::size_t>(index)];
    if (kept) return *kept;
    const TypeInfo &type = library.model.types[static_cast<std::size_t>(index)];
    std::vector<std::size_t> &order = kept.emplace(type.funcs.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    const bool vtableBound = std::all_of(type.funcs.begin(), type.funcs.end(), [](const Func &f) {
        return f.funcKind == FuncKind::PureVirtual || f.funcKind == FuncKind::Virtual;
    });
    if (vtableBound)
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return type.funcs[a].vtableOffset < type.funcs[b].vtableOffset;
        });
    return order;
}

namespace {
void viewOfFunc(MemberEntry::Data &data, const Func &func) {
    data.name = &func.name;
    data.doc = &func.doc;
    data.memid = func.memid;
    data.invokeKinds = func.invokeKind;
    setBasicSignature(data, func);
}

void viewOfVar(MemberEntry::Data &data, const Var &var) {
    data.name = &var.name;
    data.doc = &var.doc;
    data.memid = var.memid;
    data.invokeKinds = varKinds(var);
    data.value = var.value ? &*var.value : nullptr;
    data.type = &var.type;
}

// The kept view of member `index` of type `type`, made by `make` from the member the first time.
template <class Member, class Make>
std::shared_ptr<const MemberEntry::Data> keptView(const std::shared_ptr<const LoadedLibrary> &library,
                                                  std::vector<LoadedLibrary::ViewBlock> &views, std::int32_t type,
                                                  const std::vector<Member> &members, std::size_t index, Make make) {
    if (views.empty()) views.resize(library->model.types.size());
    auto &block = views[static_cast<std::size_t>(type)];
    if (!block) block = std::make_unique<std::optional<MemberEntry::Data>[]>(members.size());
    std::optional<MemberEntry::Data> &view = block[index];
    if (!view) make(view.emplace(), members[index]);
    return std::shared_ptr<const MemberEntry::Data>(library, &*view);
}
} // namespace

std::shared_ptr<const MemberEntry::Data> funcData(const std::shared_ptr<const LoadedLibrary> &library,
                                                  std::int32_t type, std::size_t index) {
    return keptView(library, library->funcViews, type, library->model.types[static_cast<std::size_t>(type)].funcs,
                    index, viewOfFunc);
}

std::shared_ptr<const MemberEntry::Data> varData(const std::shared_ptr<const LoadedLibrary> &library, std::int32_t type,
                                                 std::size_t index) {
    return keptView(library, library->varViews, type, library->model.types[static_cast<std::size_t>(type)].vars, index,
                    viewOfVar);
}

MemberSearchList buildMemberSearch(const TypeEntry &type, MemberScope scope) {
    SearchBuilder builder(scope);
    const TypeInfo &model = type.model();
    auto interfaceOf = [&](const ImplType *impl) -> std::optional<TypeEntry> {
        if (!impl) return std::nullopt;
        try {
            auto [library, index] = type.library()->resolve(impl->ref);
            return TypeEntry(library, index);
        } catch (const Failure &) {
            return std::nullopt; // an interface of an unavailable library: nothing to list
        }
    };
    switch (model.kind) {
    case TypeKind::CoClass:
        if (auto main = interfaceOf(chooseImpl(model, false))) builder.addInterface(*main, false);
        if (auto events = interfaceOf(chooseImpl(model, true))) builder.addInterface(*events, true);
        break;
    case TypeKind::Interface:
    case TypeKind::Dispatch: builder.addInterface(type, false); break;
    case TypeKind::Module:
        builder.addModuleFunctions(type);
        builder.addVars(type, false);
        break;
    default: builder.addVars(type, false); break;
    }
    return MemberSearchList(builder.take());
}

MemberEntry memberEntryForItem(const MemberSearchItem &item, const std::shared_ptr<const LoadedLibrary> &owner,
                               LoadedLibrary::ItemEntry &kept) {
    const auto &accessors = item.accessors();
    // Data made for the item before serves again while the libraries it was made from are open;
    // once one has closed, no entry of it is left and it is made anew (or the closing reported).
    if (kept.data &&
        std::none_of(accessors.begin(), accessors.end(), [](const auto &a) { return a.library.expired(); }))
        if (auto library = kept.library.lock())
            return MemberEntry(std::move(library), std::shared_ptr<const MemberEntry::Data>(owner, &*kept.data));
    kept.data.reset();
    const auto keep = [&](std::shared_ptr<const LoadedLibrary> library) {
        kept.library = library;
        return MemberEntry(std::move(library), std::shared_ptr<const MemberEntry::Data>(owner, &*kept.data));
    };
    auto libraryOf = [&](std::size_t i) {
        auto library = accessors[i].library.lock();
        if (!library)
            throw Failure(failure::ElementNotFound, "the library of member '" + item.Name() + "' is closed",
                          "TypeLibInfo");
        return library;
    };
    const std::int32_t propertyBits = invoke::PropertyGet | invoke::PropertyPut | invoke::PropertyPutRef;
    const bool property = (item.InvokeKinds() & propertyBits) != 0 && !(item.InvokeKinds() & invoke::Event);

    if (!property) {
        const auto &first = accessors.front();
        auto library = libraryOf(0);
        std::shared_ptr<const MemberEntry::Data> view =
            first.isVar ? varData(library, first.typeIndex, static_cast<std::size_t>(first.index))
                        : funcData(library, first.typeIndex, static_cast<std::size_t>(first.index));
        // The item speaks for all its accessors: only when it says what the first one does is
        // that one's view the item's.
        if (*view->name == item.Name() && view->invokeKinds == item.InvokeKinds())
            return MemberEntry(std::move(library), std::move(view));
        // The view's texts, type and parameters stay the library's: they are pointed to, not
        // copied, and the entry keeps that library.
        MemberEntry::Data &data = kept.data.emplace();
        data.name = &(data.copies().name = item.Name());
        data.doc = view->doc;
        data.memid = view->memid;
        data.invokeKinds = item.InvokeKinds();
        data.value = view->value;
        data.type = view->type;
        data.params = view->params;
        data.optionalCount = view->optionalCount;
        return keep(std::move(library));
    }

    // The accessors' libraries, locked once each: nearly always all of them the first one's.
    const std::shared_ptr<const LoadedLibrary> first = libraryOf(0);
    const auto sharesFirst = [&](std::size_t i) {
        const auto &a = accessors[i].library, &b = accessors[0].library;
        return !a.owner_before(b) && !b.owner_before(a);
    };
    std::vector<std::shared_ptr<const LoadedLibrary>> libraries;
    for (std::size_t i = 1; i < accessors.size() && libraries.empty(); ++i)
        if (!sharesFirst(i)) {
            libraries.reserve(accessors.size());
            for (std::size_t k = 0; k < accessors.size(); ++k) libraries.push_back(k == 0 ? first : libraryOf(k));
        }
    auto libraryAt = [&](std::size_t i) -> const std::shared_ptr<const LoadedLibrary> & {
        return libraries.empty() ? first : libraries[i];
    };
    auto typeOf = [&](std::size_t i) -> const TypeInfo & {
        return libraryAt(i)->model.types[static_cast<std::size_t>(accessors[i].typeIndex)];
    };
    auto funcOf = [&](std::size_t i) -> const Func & {
        return typeOf(i).funcs[static_cast<std::size_t>(accessors[i].index)];
    };
    auto varOf = [&](std::size_t i) -> const Var & {
        return typeOf(i).vars[static_cast<std::size_t>(accessors[i].index)];
    };
    auto docOf = [&](std::size_t i) -> const std::string & {
        return accessors[i].isVar ? varOf(i).doc : funcOf(i).doc;
    };

    // A property: its type comes from the get accessor, else from the value a put accessor takes.
    std::optional<std::size_t> getter, setter;
    for (std::size_t i = 0; i < accessors.size(); ++i) {
        if (accessors[i].isVar || funcOf(i).invokeKind == invoke::PropertyGet) {
            if (!getter) getter = i;
        } else if (!setter) {
            setter = i;
        }
    }
    const std::size_t primary = getter ? *getter : *setter;
    MemberEntry::Data &data = kept.data.emplace();
    const std::string &primaryName = accessors[primary].isVar ? varOf(primary).name : funcOf(primary).name;
    data.name = primaryName == item.Name() ? &primaryName : &(data.copies().name = item.Name());
    data.memid = item.MemberId();
    data.invokeKinds = item.InvokeKinds();
    if (accessors[primary].isVar) {
        data.type = &varOf(primary).type;
    } else {
        // The accessor's own view has its Basic signature already; the library keeps it.
        const auto view = funcData(libraryAt(primary), accessors[primary].typeIndex,
                                   static_cast<std::size_t>(accessors[primary].index));
        std::size_t count = view->params.size();
        if (getter) {
            data.type = view->type;
        } else if (count > 0) {
            data.type = &view->params[count - 1].type;
            --count;
        }
        data.optionalCount = std::min<std::int16_t>(view->optionalCount, static_cast<std::int16_t>(count));
        // Into the accessor's view, which the entry's library keeps.
        data.params = view->params.first(count);
    }
    // The description of the property: the get accessor's, else the first one given. The entry
    // keeps the primary accessor's library only: another one's text is copied.
    std::optional<std::size_t> described;
    if (getter && !docOf(*getter).empty()) described = getter;
    for (std::size_t i = 0; i < accessors.size() && !described; ++i)
        if (!docOf(i).empty()) described = i;
    if (described && libraryAt(*described) == libraryAt(primary)) data.doc = &docOf(*described);
    else if (described) data.doc = &(data.copies().doc = docOf(*described));
    return keep(libraryAt(primary));
}

} // namespace qm::typelib
