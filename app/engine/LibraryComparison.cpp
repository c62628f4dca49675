/*
 * Compares two builds of a type library and lists what changed, each finding tied to a rule that
 * gives its impact. compareLibraries wraps each engine's current library in a Side, and
 * Comparer::run pairs the types by lower-case name, hands each pair to the comparison for its kind
 * and collects the findings in one list. Equality is judged on signatures that do not depend on
 * type indexes within a build, while declaration lines from the engines mainly serve the report.
 * Reader warnings are taken in first, because at the end the findings that concern types not read
 * whole are turned into CouldNotBeRead entries.
 */
#include "engine/LibraryComparison.h"

#include "common/TextHelpers.h"
#include "engine/DeclarationLines.h"
#include "engine/clsPrint.h"
#include "qm/AsciiCase.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace qm::compare {

using namespace qm::typelib;

namespace {

// One build as the comparison sees it.
struct Side {
    // A Side only refers to its engine, library and model, so all three must outlive the
    // comparison. model is the library's own model, kept beside it for short access.
    engine::clsPrint &engine;
    const TypeLibraryInfo &info;
    const Library &model;

    // The unit for turning vtable offsets into slots, and the test for whether offsets and sizes
    // of two builds may be compared. Every system but Win64 counts as 4 bytes.
    std::uint32_t pointerSize() const { return model.sysKind == SysKind::Win64 ? 8 : 4; }
};

const char *systemName(SysKind kind) {
    switch (kind) {
    case SysKind::Win16: return "Win16";
    case SysKind::Win32: return "Win32";
    case SysKind::Mac: return "Macintosh";
    case SysKind::Win64: return "Win64";
    }
    return "unknown";
}

std::string versionText(std::uint16_t major, std::uint16_t minor) {
    return std::to_string(major) + "." + std::to_string(minor);
}

std::string hexText(std::uint32_t value) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    // Runs at least once, so that zero gives "0x0". Digits come out lowest first and go in at the
    // front: 1033 gives 9, then 0, then 4, which reads "0x409".
    do {
        text.insert(text.begin(), digits[value % 16]);
        value /= 16;
    } while (value != 0);
    return "0x" + text;
}

std::string arrow(const std::string &before, const std::string &after) { return before + " -> " + after; }

// What a type reference stands for, the same for two builds that mean the same type: a local
// type by its name (names, not indexes, survive a rebuild), an imported one by its library's
// and its own identifier.
std::string refSignature(const Library &library, const TypeRef &ref) {
    // A negative index turns into a huge number here, which does no harm because ref.index itself
    // is tested before the converted value is used.
    const auto index = static_cast<std::size_t>(ref.index);
    switch (ref.where) {
    case TypeRef::Where::Local:
        if (ref.index >= 0 && index < library.types.size()) return "local:" + lowerAscii(library.types[index].name);
        break;
    case TypeRef::Where::Imported:
        if (ref.index >= 0 && index < library.importedTypes.size()) {
            const ImportedType &type = library.importedTypes[index];
            std::string from = "?";
            if (type.library >= 0 && static_cast<std::size_t>(type.library) < library.importedLibraries.size())
                from = library.importedLibraries[static_cast<std::size_t>(type.library)].guid.toString();
            // A type without an identifier is told apart by its position in the imported library,
            // written with "#" so that it cannot be taken for an identifier.
            return "import:" + from + ":" + (type.guid ? type.guid->toString() : "#" + std::to_string(type.typeIndex));
        }
        break;
    case TypeRef::Where::None: break;
    }
    return "?";
}

// Spells a type out recursively so that two descriptions can be compared as text. A pointer to the
// local record Point gives "*local:point"; an array of ten VT_I4 (3) from lower bound 0 gives
// "vt3[0:10]".
std::string typeSignature(const Library &library, const TypeDesc &desc) {
    // A function and not a value, so that the recursion runs just for the kinds that have an
    // element type.
    const auto element = [&] { return desc.element ? typeSignature(library, *desc.element) : std::string("?"); };
    switch (desc.vt) {
    case vt::Ptr: return "*" + element();
    case vt::SafeArray: return "SAFEARRAY(" + element() + ")";
    case vt::CArray: {
        std::string bounds;
        for (const ArrayBound &bound : desc.bounds)
            bounds += "[" + std::to_string(bound.lowerBound) + ":" + std::to_string(bound.elements) + "]";
        return element() + bounds;
    }
    case vt::UserDefined: return refSignature(library, desc.ref);
    default: return "vt" + std::to_string(desc.vt);
    }
}

// The name a reader knows a referenced type by, for the report.
std::string typeNameOf(const Side &side, const TypeRef &ref) {
    // Finding the real name may need the other library to be loaded. The result is for display;
    // whether two references are equal is decided by refSignature, which needs no other library.
    try {
        TypeDesc desc;
        desc.vt = vt::UserDefined;
        desc.ref = ref;
        if (auto type = TypeReference(side.info.library(), desc).TypeInfo()) return type->Name();
    } catch (const Failure &) {
        // An imported library that is not available: fall back to what the file says.
    }
    return refSignature(side.model, ref);
}

// How a caller passes the argument. A parameter without direction flags is an input, so a build
// that writes [in] and one that leaves it out mean the same.
std::uint32_t passing(const Param &param) {
    // Optional and default flags are left out on purpose: they do not change how an argument is
    // passed, and isOptional covers them separately.
    std::uint32_t flags = param.flags & (paramflag::In | paramflag::Out | paramflag::Lcid | paramflag::RetVal);
    // No flags become In, and RetVal alone becomes In and RetVal, while Out and RetVal stay as
    // they are.
    if (!(flags & (paramflag::In | paramflag::Out))) flags |= paramflag::In;
    return flags;
}

// A parameter with a default value may be omitted by the caller just like one marked optional, so
// either flag counts.
bool isOptional(const Param &param) { return (param.flags & (paramflag::Optional | paramflag::HasDefault)) != 0; }

bool sameVariant(const std::optional<Variant> &a, const std::optional<Variant> &b) {
    if (a.has_value() != b.has_value()) return false;
    // Two absent values are equal; two present ones must agree in type as well as in value.
    return !a || (a->vt == b->vt && a->value == b->value);
}

// Whether a constant a client compiled in still has its value: two whole numbers are the same
// value whatever integer type stores them (one build's VT_I4 is another's VT_INT).
bool sameConstantValue(const std::optional<Variant> &a, const std::optional<Variant> &b) {
    const auto whole = [](const std::optional<Variant> &v) {
        return v && (std::holds_alternative<std::int64_t>(v->value) || std::holds_alternative<std::uint64_t>(v->value));
    };
    // Strings, floating-point numbers and missing values take the strict comparison, where the
    // type counts too.
    if (!whole(a) || !whole(b)) return sameVariant(a, b);
    const auto signedValue = [](const Variant &v) -> std::optional<std::int64_t> {
        if (const auto *n = std::get_if<std::int64_t>(&v.value)) return *n;
        const auto u = std::get<std::uint64_t>(v.value);
        // A number above INT64_MAX has no signed counterpart; converting it would make it negative
        // and let it equal a real negative constant.
        if (u > static_cast<std::uint64_t>(INT64_MAX)) return std::nullopt;
        return static_cast<std::int64_t>(u);
    };
    const auto x = signedValue(*a), y = signedValue(*b);
    // A signed 5 and an unsigned 5 are equal here, while a signed -1 and an unsigned 4294967295
    // are not.
    if (x && y) return *x == *y;
    // Reached when at least one value is too large for the signed form. Two such values are both
    // unsigned and compare directly; a large and a small one differ.
    return a->value == b->value;
}

// Tells apart the accessors of one property in the report, in Basic's words, since they share a
// name and may change independently. Methods get no suffix.
std::string accessorSuffix(std::int32_t invokeKind) {
    switch (invokeKind) {
    case invoke::PropertyGet: return " (Get)";
    case invoke::PropertyPut: return " (Let)";
    case invoke::PropertyPutRef: return " (Set)";
    default: return "";
    }
}

// The Basic declaration of every member the member search of a type lists, by lower-case name.
std::map<std::string, std::string> memberDeclarations(const Side &side, const std::string &typeName) {
    std::map<std::string, std::string> lines;
    try {
        const std::int32_t key = side.info.SearchKeyOfType(typeName);
        MemberSearchList all = side.info.MembersOfType(key);
        // FilterWith has to come before Remaining: the first picks out the methods, and what it
        // leaves is taken as the properties.
        const MemberSearchList methods = all.FilterWith(side.engine);
        const MemberSearchList properties = all.Remaining();
        // Methods come second, so where a property and a method share a name the method's line
        // replaces the property's.
        for (const auto *list : {&properties, &methods})
            for (const MemberSearchItem &item : list->Items()) {
                // PrototypeMember wants somewhere to put the help text; it is not used here.
                std::string help;
                try {
                    lines[lowerAscii(item.Name())] = side.engine.PrototypeMember(
                        key, item.InvokeKinds(), item.MemberId(), item.Name(), list == &methods, help);
                } catch (const Failure &) {
                    // A member that cannot be composed is still compared by its facts.
                }
            }
    } catch (const Failure &) {
    }
    // A type whose search fails gives an empty map. The comparison then goes on without lines,
    // since lineOf answers "" for a name it does not find.
    return lines;
}

std::string lineOf(const std::map<std::string, std::string> &lines, const std::string &name) {
    const auto found = lines.find(lowerAscii(name));
    return found == lines.end() ? std::string() : found->second;
}

// Indexes items by key without copying them. The pointers lead into the vector, which must stay
// alive and unchanged while the map is in use. Where two items have the same key the first is
// kept.
template <typename Item, typename Key>
std::map<std::string, const Item *> byKey(const std::vector<Item> &items, Key key) {
    std::map<std::string, const Item *> map;
    for (const Item &item : items) map.emplace(key(item), &item);
    return map;
}

// Holds the two builds and the findings of a single comparison. The order inside run matters:
// unread_ is filled by noteWarnings, read while types are paired, and read again by
// markUnreadChanges. The compare functions add findings as if both builds were complete; only the
// last step weighs them against the warnings. Findings on a paired type carry the new build's
// spelling of its name.
class Comparer {
public:
    Comparer(Side older, Side newer) : old_(older), new_(newer) {}

    Comparison run() {
        // Both sides are read before any type is compared, so that a gap in either build is known
        // when its type comes up.
        noteWarnings(old_, false);
        noteWarnings(new_, true);
        compareLibraryFacts();
        const auto newTypes = byKey(new_.model.types, [](const TypeInfo &t) { return lowerAscii(t.name); });
        std::map<std::string, bool> matched;
        // Findings follow the old build's type order, and the types that only the new build has
        // come after them.
        for (std::size_t i = 0; i < old_.model.types.size(); ++i) {
            const TypeInfo &before = old_.model.types[i];
            const auto found = newTypes.find(lowerAscii(before.name));
            if (found == newTypes.end()) {
                add(Rule::TypeRemoved, before, "", "", "");
                continue;
            }
            // Records the lower-case name, so a type whose capitals alone changed is not reported
            // as added below.
            matched[found->first] = true;
            const TypeInfo &after = *found->second;
            // The warning goes in ahead of the type's own findings. markUnreadChanges later sees
            // that the type has its entry and does not add a second.
            noteUnreadType(after);
            compareType(static_cast<std::int32_t>(i),
                        static_cast<std::int32_t>(found->second - new_.model.types.data()), before, after);
        }
        for (const TypeInfo &after : new_.model.types)
            if (!matched.count(lowerAscii(after.name))) add(Rule::TypeAdded, after, "", "", "");
        // Has to be last: it rewrites the complete list of findings.
        markUnreadChanges();
        // Moves the findings out, so a Comparer is good for one run.
        return std::move(result_);
    }

private:
    void add(Rule rule, const TypeInfo &type, std::string member, std::string detail, std::string oldLine,
             std::string newLine = {}) {
        // Kind and name are taken from the type passed in, which is the old build's for a removed
        // type and the new build's otherwise.
        Change change = makeChange(rule, typeKindName(type), type.name, std::move(member), std::move(detail));
        change.oldLine = std::move(oldLine);
        change.newLine = std::move(newLine);
        result_.changes.push_back(std::move(change));
    }

    void addLibrary(Rule rule, std::string detail) {
        // Library findings are filed under the new build's name, also when the name itself is what
        // changed.
        result_.changes.push_back(makeChange(rule, "Library", new_.model.name, "", std::move(detail)));
    }

    // The reader words a warning about one type "type info N ...": such a type could not be read
    // whole on that side. The other warnings concern the library as a whole.
    void noteWarnings(const Side &side, bool newer) {
        static constexpr std::string_view Prefix = "type info ";
        const char *sideName = newer ? "new build: " : "old build: ";
        for (const std::string &message : side.model.warnings) {
            // Each warning is kept as the reader worded it, whether or not it can be tied to a
            // type.
            result_.warnings.push_back({newer, message});
            std::size_t index = 0, at = Prefix.size();
            // Needs a digit right after the prefix. "type info 12 ..." names type 12; a message
            // without a number there is treated as one about the library.
            const bool aboutType = message.starts_with(Prefix) && at < message.size() &&
                                   std::isdigit(static_cast<unsigned char>(message[at]));
            // Reads the decimal number digit by digit: for "12" the index becomes 1 and then 1 *
            // 10 + 2 = 12.
            while (aboutType && at < message.size() && std::isdigit(static_cast<unsigned char>(message[at])))
                index = index * 10 + static_cast<std::size_t>(message[at++] - '0');
            // A number beyond the type list names no type that could be marked, so that warning
            // goes to the library as well.
            if (aboutType && index < side.model.types.size()) {
                const std::string entry = sideName + message;
                const auto mark = [&](const std::string &name) {
                    // Several warnings on one type, from either build, are joined with "; " under
                    // its lower-case name.
                    std::string &text = unread_[lowerAscii(name)];
                    text += (text.empty() ? "" : "; ") + entry;
                };
                mark(side.model.types[index].name);
                // A type whose name could not be read has the reader's stand-in name; the other
                // build's type at the same place is then most likely the same one.
                const Side &other = newer ? old_ : new_;
                if (side.model.types[index].name == "Type" + std::to_string(index) && index < other.model.types.size())
                    mark(other.model.types[index].name);
            } else {
                addLibrary(Rule::CouldNotBeRead, sideName + message);
            }
        }
    }

    void noteUnreadType(const TypeInfo &type) {
        const auto found = unread_.find(lowerAscii(type.name));
        if (found != unread_.end()) add(Rule::CouldNotBeRead, type, "", found->second, "");
    }

    // What differs in a type that a side could not read whole may be what the reader left out:
    // each such member is named once as not read, with what it looked like.
    void markUnreadChanges() {
        // Without unread types the findings stand as they are.
        if (unread_.empty()) return;
        std::vector<Change> kept;
        std::map<std::string, bool> named; // type, and type/member, already said
        // Collected in a pass of its own, so that a type's existing entry is known wherever it
        // stands in the list.
        for (const Change &change : result_.changes)
            if (change.rule == Rule::CouldNotBeRead) named[lowerAscii(change.typeName)] = true;
        for (Change &change : result_.changes) {
            // Library facts do not depend on how well a single type was read, so they are kept
            // unchanged.
            if (change.rule == Rule::CouldNotBeRead || change.typeKind == "Library") {
                kept.push_back(std::move(change));
                continue;
            }
            if (!unread_.count(lowerAscii(change.typeName))) {
                // Another type's change that names one not read whole (an implemented interface, a
                // parameter's type) may be only that type's gap too.
                if (!mentionsUnread(change)) {
                    kept.push_back(std::move(change));
                    continue;
                }
                // Built anew through makeChange, so that the impact becomes that of
                // CouldNotBeRead. The original finding survives in the text, for instance as "seen
                // as ..." with its detail in brackets.
                Change unread =
                    makeChange(Rule::CouldNotBeRead, change.typeKind, change.typeName, change.memberName,
                               "seen as " + change.what + (change.detail.empty() ? "" : " (" + change.detail + ")"));
                unread.oldLine = std::move(change.oldLine);
                unread.newLine = std::move(change.newLine);
                kept.push_back(std::move(unread));
                continue;
            }
            // Findings about the type itself, such as changed flags or a changed base, are folded
            // into its one CouldNotBeRead entry.
            if (change.memberName.empty()) {
                // A type only one side has gets its entry here; the others have theirs already.
                if (named.emplace(lowerAscii(change.typeName), true).second)
                    kept.push_back(makeChange(Rule::CouldNotBeRead, change.typeKind, change.typeName, "",
                                              unread_[lowerAscii(change.typeName)]));
                continue;
            }
            // The first finding for a member stands for all of them. The slash keeps these names
            // apart from the plain type names in the same map.
            if (!named.emplace(lowerAscii(change.typeName) + "/" + lowerAscii(change.memberName), true).second)
                continue;
            Change unread = makeChange(Rule::CouldNotBeRead, change.typeKind, change.typeName, change.memberName,
                                       "seen as " + change.what);
            // The declarations stay with the entry, so that a reader can judge the member from
            // what was read on each side.
            unread.oldLine = std::move(change.oldLine);
            unread.newLine = std::move(change.newLine);
            kept.push_back(std::move(unread));
        }
        result_.changes = std::move(kept);
    }

    // Whether a word of the change's member, values or declarations is the name of a type that
    // was not read whole.
    bool mentionsUnread(const Change &change) const {
        for (const std::string *text : {&change.memberName, &change.detail, &change.oldLine, &change.newLine}) {
            std::string word;
            // Goes one step past the end and takes a blank there, which closes a word that ends
            // the text. In "local:Point" the words tried are "local" and "point".
            for (std::size_t i = 0; i <= text->size(); ++i) {
                const char c = i < text->size() ? (*text)[i] : ' ';
                // The cast is needed because isalnum is undefined for negative values, which a
                // plain char may have.
                if (std::isalnum(static_cast<unsigned char>(c)) || c == '_') {
                    word += lowerAscii(c);
                } else if (!word.empty()) {
                    if (unread_.count(word)) return true;
                    word.clear();
                }
            }
        }
        return false;
    }

    void compareLibraryFacts() {
        const Library &a = old_.model, &b = new_.model;
        // Each fact is tested on its own, so one rebuild can give several library findings. Text
        // is compared exactly here, capitals included.
        if (a.guid != b.guid) addLibrary(Rule::LibraryIdentifierChanged, arrow(a.guid.toString(), b.guid.toString()));
        if (a.name != b.name) addLibrary(Rule::LibraryRenamed, arrow(a.name, b.name));
        if (a.majorVersion != b.majorVersion || a.minorVersion != b.minorVersion)
            addLibrary(Rule::VersionChanged,
                       arrow(versionText(a.majorVersion, a.minorVersion), versionText(b.majorVersion, b.minorVersion)));
        if (a.lcid != b.lcid) addLibrary(Rule::LocaleChanged, arrow(hexText(a.lcid), hexText(b.lcid)));
        if (a.sysKind != b.sysKind)
            addLibrary(Rule::TargetSystemChanged, arrow(systemName(a.sysKind), systemName(b.sysKind)));
        if (a.helpFile != b.helpFile) addLibrary(Rule::HelpFileChanged, arrow(a.helpFile, b.helpFile));
        if (a.doc != b.doc) addLibrary(Rule::DescriptionChanged, arrow(a.doc, b.doc));
    }

    void compareType(std::int32_t oldIndex, std::int32_t newIndex, const TypeInfo &a, const TypeInfo &b) {
        // Compares the words and not the kinds: an Interface and a dual Dispatch are both
        // "Interface" and go on to be compared member by member. A Dispatch type that loses its
        // Dual flag turns from "Interface" into "Dispinterface" and is reported as KindChanged.
        if (typeKindName(a) != typeKindName(b)) {
            add(Rule::KindChanged, b, "", arrow(typeKindName(a), typeKindName(b)), "");
            // Members of different kinds of type have no common ground, so nothing further is
            // compared.
            return;
        }
        if (a.guid != b.guid) {
            // Only what is looked up by identifier at run time breaks with it.
            const Rule rule = a.kind == TypeKind::CoClass ? Rule::ClassIdentifierChanged
                              : (a.kind == TypeKind::Interface || a.kind == TypeKind::Dispatch)
                                  ? Rule::InterfaceIdentifierChanged
                              : a.kind == TypeKind::Record ? Rule::RecordIdentifierChanged
                                                           : Rule::TypeIdentifierChanged;
            add(rule, b, "", arrow(a.guid.toString(), b.guid.toString()), "");
        }
        if (a.doc != b.doc) add(Rule::DescriptionChanged, b, "", arrow(a.doc, b.doc), "");
        compareTypeFlags(a, b);
        // Chosen by the old build's kind, since existing clients were built against that one.
        switch (a.kind) {
        case TypeKind::Enum: compareConstants(oldIndex, newIndex, a, b); break;
        case TypeKind::Record:
        case TypeKind::Union: compareFields(oldIndex, newIndex, a, b); break;
        case TypeKind::Interface:
        case TypeKind::Dispatch:
            compareBase(a, b);
            compareFunctions(a, b);
            break;
        case TypeKind::CoClass: compareImplementations(a, b); break;
        case TypeKind::Module:
            // A module holds both functions and constants, so it goes through two of the
            // comparisons.
            if (a.dllName != b.dllName) add(Rule::ModuleFileChanged, b, "", arrow(a.dllName, b.dllName), "");
            compareFunctions(a, b);
            compareConstants(oldIndex, newIndex, a, b);
            break;
        case TypeKind::Alias:
            // Compared by signature, so a renumbering of the types in a rebuild does not count as
            // a change.
            if (typeSignature(old_.model, a.aliased) != typeSignature(new_.model, b.aliased))
                add(Rule::AliasedTypeChanged, b, "", "", "");
            break;
        }
    }

    // The type flags a client depends on, each with the rule for losing it and for gaining it.
    // Which kinds of type a flag is judged on follows what it means there: creation, aggregation
    // and licensing are a class's; dual, oleautomation and extensibility an interface's;
    // restricted and hidden any type's a Basic client uses by name.
    void compareTypeFlags(const TypeInfo &a, const TypeInfo &b) {
        enum Applies : std::uint8_t { Classes, Interfaces, Both };
        struct FlagRule {
            std::uint32_t flag;
            Applies applies;
            Rule lost, gained;
        };
        static constexpr FlagRule Rules[] = {
            {typeflag::CanCreate, Classes, Rule::MadeNonCreatable, Rule::MadeCreatable},
            {typeflag::Aggregatable, Classes, Rule::NoLongerAggregatable, Rule::MadeAggregatable},
            {typeflag::Licensed, Classes, Rule::NoLongerLicensed, Rule::MadeLicensed},
            {typeflag::Restricted, Both, Rule::NoLongerRestricted, Rule::MadeRestricted},
            {typeflag::Hidden, Both, Rule::NoLongerHidden, Rule::MadeHidden},
            {typeflag::Dual, Interfaces, Rule::NoLongerDual, Rule::MadeDual},
            {typeflag::OleAutomation, Interfaces, Rule::NoLongerOleAutomation, Rule::MadeOleAutomation},
            {typeflag::Nonextensible, Interfaces, Rule::NoLongerNonExtensible, Rule::MadeNonExtensible},
        };
        const bool isClass = a.kind == TypeKind::CoClass;
        const bool isInterface = a.kind == TypeKind::Interface || a.kind == TypeKind::Dispatch;
        for (const FlagRule &rule : Rules) {
            // Both means classes and interfaces; for the other kinds of type no row applies and
            // nothing is added.
            const bool applies = rule.applies == Both      ? (isClass || isInterface)
                                 : rule.applies == Classes ? isClass
                                                           : isInterface;
            if (!applies) continue;
            const bool before = (a.flags & rule.flag) != 0, after = (b.flags & rule.flag) != 0;
            // Only a flag that flips is reported. A class that had CanCreate and lacks it now gets
            // MadeNonCreatable; the opposite gives MadeCreatable.
            if (before != after) add(before ? rule.lost : rule.gained, b, "", "", "");
        }
    }

    // Enumeration members and module constants, by name.
    void compareConstants(std::int32_t oldIndex, std::int32_t newIndex, const TypeInfo &a, const TypeInfo &b) {
        // Composes the lines for the report. The inner handler gives up a single constant and the
        // outer one the rest of the list; a constant without a line is still compared by its
        // value.
        const auto lines = [](const Side &side, std::int32_t index) {
            std::map<std::string, std::string> out;
            try {
                for (const MemberEntry &member : side.info.typeAt(index).MemberList()) try {
                        out[lowerAscii(member.Name())] = TrimSpaces(engine::enumMemberLine(member));
                    } catch (const Failure &) {
                    }
            } catch (const Failure &) {
            }
            return out;
        };
        const auto oldLines = lines(old_, oldIndex), newLines = lines(new_, newIndex);
        const auto newVars = byKey(b.vars, [](const Var &v) { return lowerAscii(v.name); });
        // A constant gets one finding at most, the weightiest first: removed, then a changed
        // value, then a declaration that reads differently although the value is the same.
        for (const Var &before : a.vars) {
            const auto found = newVars.find(lowerAscii(before.name));
            const std::string oldLine = lineOf(oldLines, before.name);
            if (found == newVars.end()) {
                add(Rule::MemberRemoved, b, before.name, "", oldLine);
            } else if (!sameConstantValue(before.value, found->second->value)) {
                add(Rule::ValueChanged, b, before.name, "", oldLine, lineOf(newLines, before.name));
            } else if (const std::string newLine = lineOf(newLines, before.name); newLine != oldLine) {
                add(Rule::DeclarationChanged, b, before.name, "", oldLine, newLine);
            }
        }
        // The reverse lookup finds the constants that are new; those in both builds were dealt
        // with above.
        const auto oldVars = byKey(a.vars, [](const Var &v) { return lowerAscii(v.name); });
        for (const Var &after : b.vars)
            if (!oldVars.count(lowerAscii(after.name)))
                add(Rule::MemberAdded, b, after.name, "", "", lineOf(newLines, after.name));
    }

    // Record and union fields, in order: their position is their layout.
    void compareFields(std::int32_t oldIndex, std::int32_t newIndex, const TypeInfo &a, const TypeInfo &b) {
        // The handler surrounds the whole loop on purpose. Lines are matched to fields by
        // position, so leaving out one failed line would shift all that follow; stopping there
        // keeps the earlier ones aligned.
        const auto fieldLines = [](const Side &side, std::int32_t index) {
            std::vector<std::string> out;
            try {
                for (const MemberEntry &field : side.info.typeAt(index).MemberList())
                    out.push_back(TrimSpaces(engine::recordFieldLine(side.engine, field)));
            } catch (const Failure &) {
            }
            return out;
        };
        const auto oldLines = fieldLines(old_, oldIndex), newLines = fieldLines(new_, newIndex);
        const auto lineAt = [](const std::vector<std::string> &lines, std::size_t i) {
            return i < lines.size() ? lines[i] : std::string();
        };
        // Offsets and sizes belong to one target system; across systems only order and types count.
        const bool samePlatform = old_.pointerSize() == new_.pointerSize();
        bool layoutChanged = false;
        // Fields are paired by position and not by name. If a, b becomes a, x, b with fields of
        // one type, the second is reported as renamed from b to x and the third as added.
        const std::size_t common = std::min(a.vars.size(), b.vars.size());
        for (std::size_t i = 0; i < common; ++i) {
            const Var &before = a.vars[i], &after = b.vars[i];
            // Holds the first difference found, the type before the offset, so a field gives a
            // single layout finding. A type change is reported across systems too, an offset
            // change only when the pointer sizes agree.
            std::string detail;
            if (typeSignature(old_.model, before.type) != typeSignature(new_.model, after.type))
                detail = "type of field " + std::to_string(i + 1) + " changed";
            else if (samePlatform && before.instanceOffset != after.instanceOffset)
                detail =
                    "offset " + std::to_string(before.instanceOffset) + " -> " + std::to_string(after.instanceOffset);
            if (!detail.empty()) {
                layoutChanged = true;
                add(Rule::RecordLayoutChanged, b, after.name, detail, lineAt(oldLines, i), lineAt(newLines, i));
            } else if (lowerAscii(before.name) != lowerAscii(after.name)) {
                // Same type and place under another name: code that uses the name is affected, but
                // the layout is not, so layoutChanged stays as it was.
                add(Rule::FieldRenamed, b, after.name, arrow(before.name, after.name), lineAt(oldLines, i),
                    lineAt(newLines, i));
            }
        }
        // Of this loop and the next at most one does anything, since common is the length of the
        // shorter list.
        for (std::size_t i = common; i < a.vars.size(); ++i) {
            layoutChanged = true;
            add(Rule::RecordLayoutChanged, b, a.vars[i].name, "field removed", lineAt(oldLines, i));
        }
        for (std::size_t i = common; i < b.vars.size(); ++i) {
            layoutChanged = true;
            add(Rule::RecordLayoutChanged, b, b.vars[i].name, "field added", "", lineAt(newLines, i));
        }
        // The size is mentioned just when no field explains it, as when the padding at the end
        // differs; otherwise it would repeat the finding above.
        if (!layoutChanged && samePlatform && a.size != b.size)
            add(Rule::RecordLayoutChanged, b, "", "size " + std::to_string(a.size) + " -> " + std::to_string(b.size),
                "");
    }

    // An interface's base is the first entry of its implemented-types list.
    void compareBase(const TypeInfo &a, const TypeInfo &b) {
        // An interface without a base gives an empty text, which equals that of another without
        // one and differs from every signature.
        const auto base = [](const Side &side, const TypeInfo &type) {
            return type.impls.empty()
                       ? std::string()
                       : typeSignature(side.model, TypeDesc{vt::UserDefined, {}, {}, type.impls.front().ref});
        };
        if (base(old_, a) == base(new_, b)) return;
        // Names are looked up only after a difference is certain, since they serve the report
        // alone.
        const auto name = [](const Side &side, const TypeInfo &type) {
            return type.impls.empty() ? std::string("(none)") : typeNameOf(side, type.impls.front().ref);
        };
        add(Rule::BaseInterfaceChanged, b, "", arrow(name(old_, a), name(new_, b)), "");
    }

    void compareFunctions(const TypeInfo &a, const TypeInfo &b) {
        // Clients compiled against an interface with a vtable call through its slots; those of a
        // dispatch-capable one (a dispinterface or a dual interface) also by member id.
        const bool vtable = a.kind == TypeKind::Interface || (a.flags & typeflag::Dual);
        const bool dispatch = a.kind == TypeKind::Dispatch;
        // Matters for appended optional parameters: they are judged mildly only when no client can
        // call through a vtable.
        const bool lateBoundOnly = dispatch && !vtable;
        // Each side is searched under its own spelling of the type's name, which may differ in
        // capitals.
        const auto oldLines = memberDeclarations(old_, a.name), newLines = memberDeclarations(new_, b.name);
        // The invoke kind is part of the key because the accessors of a property share its name
        // and must be paired Get with Get and Let with Let.
        const auto key = [](const Func &f) { return lowerAscii(f.name) + "/" + std::to_string(f.invokeKind); };
        // Offsets are divided by the build's pointer size, so a 32-bit and a 64-bit build can be
        // compared: offset 28 by 4 and offset 56 by 8 are both slot 7.
        const auto slot = [](const Side &side, const Func &f) {
            return static_cast<std::int64_t>(f.vtableOffset) / static_cast<std::int64_t>(side.pointerSize());
        };

        // Starts below the first slot, so that in an interface that had no functions a new one
        // counts as added at the end.
        std::int64_t lastOldSlot = -1;
        for (const Func &f : a.funcs) lastOldSlot = std::max(lastOldSlot, slot(old_, f));

        const auto newFuncs = byKey(b.funcs, key);
        for (const Func &before : a.funcs) {
            const std::string member = before.name + accessorSuffix(before.invokeKind);
            // Looked up without the accessor suffix, because a property has one declaration line
            // for all its accessors.
            const std::string oldLine = lineOf(oldLines, before.name);
            const auto found = newFuncs.find(key(before));
            if (found == newFuncs.end()) {
                add(Rule::MemberRemoved, b, member, "", oldLine);
                continue;
            }
            const Func &after = *found->second;
            const std::string newLine = lineOf(newLines, after.name);
            // Files a finding under this member with both lines attached. compareParameters gets
            // it as an argument and so needs to know nothing about the member.
            const auto report = [&](Rule rule, std::string detail) {
                add(rule, b, member, std::move(detail), oldLine, newLine);
            };
            // Remembers how many findings there were, so that the last test can tell whether this
            // function added one.
            const std::size_t before_count = result_.changes.size();
            if (vtable && slot(old_, before) != slot(new_, after))
                report(Rule::VtableSlotChanged,
                       "slot " + std::to_string(slot(old_, before)) + " -> " + std::to_string(slot(new_, after)));
            // The same difference falls under two rules: the member id matters more to a
            // dispinterface's callers than to those who go through slots.
            if (before.memid != after.memid)
                report(dispatch ? Rule::MemberIdChanged : Rule::VtableMemberIdChanged,
                       arrow(hexText(static_cast<std::uint32_t>(before.memid)),
                             hexText(static_cast<std::uint32_t>(after.memid))));
            if (typeSignature(old_.model, before.result) != typeSignature(new_.model, after.result))
                report(Rule::ResultTypeChanged, "");
            compareParameters(before, after, lateBoundOnly, report);
            // A changed line alone is reported just when no closer reason was found, so that one
            // change is not told twice.
            if (result_.changes.size() == before_count && oldLine != newLine) report(Rule::DeclarationChanged, "");
        }
        const auto oldFuncs = byKey(a.funcs, key);
        for (const Func &after : b.funcs) {
            if (oldFuncs.count(key(after))) continue;
            const std::string member = after.name + accessorSuffix(after.invokeKind);
            const std::string newLine = lineOf(newLines, after.name);
            // If the old slots ended at 9, a new function in slot 8 sits among those that clients
            // already call, while one in slot 10 merely extends the table.
            if (vtable && slot(new_, after) <= lastOldSlot)
                add(Rule::MemberInsertedBeforeOthers, b, member, "slot " + std::to_string(slot(new_, after)), "",
                    newLine);
            else add(Rule::MemberAdded, b, member, "", "", newLine);
        }
    }

    // Pairs parameters by position, as a call passes them, and reports each kind of change at most
    // once for the function, with the names joined. Type and passing direction come first: a
    // retyped parameter is not also listed as renamed.
    template <typename Report>
    void compareParameters(const Func &before, const Func &after, bool lateBoundOnly, Report &report) {
        const auto &p = before.params, &q = after.params;
        const std::size_t common = std::min(p.size(), q.size());
        std::vector<std::string> retyped, renamed;
        bool defaultsChanged = false;
        for (std::size_t i = 0; i < common; ++i) {
            if (typeSignature(old_.model, p[i].type) != typeSignature(new_.model, q[i].type) ||
                passing(p[i]) != passing(q[i]))
                retyped.push_back(q[i].name.empty() ? "#" + std::to_string(i + 1) : q[i].name);
            else if (lowerAscii(p[i].name) != lowerAscii(q[i].name)) renamed.push_back(arrow(p[i].name, q[i].name));
            // Tested apart from the type and the name, so a parameter can be retyped and have a
            // new default as well. An absent default and a present one count as different.
            if (isOptional(p[i]) != isOptional(q[i]) || !sameVariant(p[i].defaultValue, q[i].defaultValue))
                defaultsChanged = true;
        }
        const auto join = [](const std::vector<std::string> &names) {
            std::string text;
            for (const std::string &name : names) text += (text.empty() ? "" : ", ") + name;
            return text;
        };
        // Names come from the new build; a parameter without one is shown by its place, the second
        // as "#2".
        if (!retyped.empty()) report(Rule::ParameterRetyped, join(retyped));
        if (q.size() > p.size()) {
            // A late-bound caller that passes fewer arguments still works when the new ones are optional.
            const bool allOptional = std::all_of(q.begin() + static_cast<std::ptrdiff_t>(common), q.end(),
                                                 [](const Param &x) { return isOptional(x); });
            std::vector<std::string> added;
            for (std::size_t i = common; i < q.size(); ++i) added.push_back(q[i].name);
            if (lateBoundOnly && allOptional) report(Rule::OptionalParameterAppended, join(added));
            else report(Rule::ParameterAdded, join(added));
        }
        // What is missing is always taken from the end, since the pairing goes by position.
        if (q.size() < p.size()) {
            std::vector<std::string> removed;
            for (std::size_t i = common; i < p.size(); ++i) removed.push_back(p[i].name);
            report(Rule::ParameterRemoved, join(removed));
        }
        if (!renamed.empty()) report(Rule::ParameterRenamed, join(renamed));
        if (defaultsChanged) report(Rule::OptionalOrDefaultChanged, "");
    }

    void compareImplementations(const TypeInfo &a, const TypeInfo &b) {
        // Finds the interface that stands for the class in one direction, implemented or source:
        // the one flagged as default, or the first listed when none is flagged. The result is null
        // if the class has none.
        const auto chosen = [](const TypeInfo &type, bool source) -> const ImplType * {
            const ImplType *first = nullptr;
            for (const ImplType &impl : type.impls) {
                if (((impl.flags & impltypeflag::Source) != 0) != source) continue;
                if (impl.flags & impltypeflag::Default) return &impl;
                if (!first) first = &impl;
            }
            return first;
        };
        // One round for the implemented interfaces and one for the events. A class without any on
        // both sides gives two empty texts and no finding.
        for (const bool source : {false, true}) {
            const ImplType *x = chosen(a, source), *y = chosen(b, source);
            const std::string sx = x ? refSignature(old_.model, x->ref) : "",
                              sy = y ? refSignature(new_.model, y->ref) : "";
            if (sx == sy) continue;
            add(source ? Rule::DefaultEventInterfaceReplaced : Rule::DefaultInterfaceReplaced, b, "",
                arrow(x ? typeNameOf(old_, x->ref) : "(none)", y ? typeNameOf(new_, y->ref) : "(none)"), "");
        }
        // Lists a class's interfaces by signature, so that moving one to another place in the list
        // is no change.
        const auto signatures = [](const Side &side, const TypeInfo &type) {
            std::map<std::string, const ImplType *> out;
            for (const ImplType &impl : type.impls) out.emplace(refSignature(side.model, impl.ref), &impl);
            return out;
        };
        const auto oldImpls = signatures(old_, a), newImpls = signatures(new_, b);
        const auto isSource = [](const ImplType *impl) { return (impl->flags & impltypeflag::Source) != 0; };
        // A class that exchanges its only interface IA for IB gives three findings: the default
        // replaced, IA no longer implemented and IB added.
        for (const auto &[signature, impl] : oldImpls)
            if (!newImpls.count(signature))
                add(isSource(impl) ? Rule::EventInterfaceRemoved : Rule::InterfaceNoLongerImplemented, b,
                    typeNameOf(old_, impl->ref), "", "");
        for (const auto &[signature, impl] : newImpls)
            if (!oldImpls.count(signature))
                add(isSource(impl) ? Rule::EventInterfaceAdded : Rule::InterfaceAdded, b, typeNameOf(new_, impl->ref),
                    "", "");
    }

    Side old_, new_;
    // Findings pile up here in the order they are made, until markUnreadChanges rewrites the list
    // and run hands it over.
    Comparison result_;
    std::map<std::string, std::string> unread_; // lower-case type name -> the warnings about it
};

} // namespace

// Besides naming the kind in the report, these words decide in compareType whether two types are
// compared at all, so a new word for one kind changes what counts as KindChanged.
std::string typeKindName(const TypeInfo &type) {
    switch (type.kind) {
    case TypeKind::Enum: return "Enum";
    case TypeKind::Record: return "Type";
    case TypeKind::Union: return "Union";
    case TypeKind::Module: return "Module";
    case TypeKind::Interface: return "Interface";
    // A dual interface is described as a dispatch type but has a vtable, so it is shown as an
    // ordinary interface.
    case TypeKind::Dispatch: return (type.flags & typeflag::Dual) ? "Interface" : "Dispinterface";
    case TypeKind::CoClass: return "Class";
    case TypeKind::Alias: return "Alias";
    }
    return "Type";
}

bool Comparison::breaks() const { return count(Impact::Breaking) != 0; }

std::size_t Comparison::count(Impact impact) const {
    return static_cast<std::size_t>(
        std::count_if(changes.begin(), changes.end(), [impact](const Change &c) { return c.impact == impact; }));
}

Change makeChange(Rule rule, std::string typeKind, std::string typeName, std::string memberName, std::string detail) {
    // Impact and wording come from the rule's entry alone, so findings under the same rule are
    // rated alike. The declaration lines stay empty for the caller to fill in.
    const RuleInfo &info = ruleInfo(rule);
    Change change;
    change.rule = rule;
    change.impact = info.impact;
    change.what = std::string(info.what);
    change.typeKind = std::move(typeKind);
    change.typeName = std::move(typeName);
    change.memberName = std::move(memberName);
    change.detail = std::move(detail);
    return change;
}

Comparison compareLibraries(engine::clsPrint &oldEngine, engine::clsPrint &newEngine) {
    // Both engines must have a current library at this point, since the results are dereferenced
    // at once, and both must keep it until run has returned.
    const TypeLibraryInfo &a = *oldEngine.currentLibrary(), &b = *newEngine.currentLibrary();
    return Comparer({oldEngine, a, a.model()}, {newEngine, b, b.model()}).run();
}

} // namespace qm::compare
