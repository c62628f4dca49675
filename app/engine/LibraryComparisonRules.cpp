/*
 * Holds, as compile-time data, one row of texts and a class for each kind of finding that a
 * comparison of two library builds can report, and answers lookups in it. The rows stand in the
 * order of the Rule enumeration, so ruleInfo turns a rule straight into an index, while findRule
 * scans the rows for text given as an identifier or a name. Two static_asserts hold the table and
 * the enumeration together, and a mismatch stops the build. Callers get a span, reference or
 * pointer into this one constant array, which lives as long as the program.
 */
#include "engine/LibraryComparisonRules.h"

#include "qm/AsciiCase.h"

#include <algorithm>
#include <array>

namespace qm::compare {

namespace {

using enum Rule;
// Shorthands for the impact column of the rows below. Unread, PolicyError and PolicyNote occur in
// one row each and are spelled out there.
constexpr Impact B = Impact::Breaking, C = Impact::Compatible;

// The advice of both QM-B002 and QM-B003, so an edit here changes what both rules say. The two
// ways out follow from what compiled clients hold on to: the identifier and the major version of
// the library.
constexpr std::string_view KeepOld = "Keep the old item beside the new one, or give the library a new identifier "
                                     "and a new major version so that old clients keep the old build.";
// The advice of the rows where a call's shape or a base interface changes, QM-B011 to QM-B014 and
// QM-B021. In COM an interface identifier stands for one fixed set of slots and signatures, so a
// changed signature needs an identifier of its own.
constexpr std::string_view NewInterface =
    "Leave the published interface as it was and add a new interface (a new identifier) with the change.";
// This speaks of compiled clients only: library-renamed and parameter-renamed carry it although
// source code that uses the old name must change. Rows such as type-added and made-creatable
// advise a step of the minor version instead.
constexpr std::string_view Nothing = "Nothing: compiled clients are not affected.";

// A row's fields follow RuleInfo: rule, id, name, impact, what, why, advice. Five of the seven are
// string_views, so two texts in the wrong order still compile. Some changes have a breaking and a
// compatible row: a member added in the middle moves slots (QM-B009), one at the end does not
// (QM-C008); a changed member id breaks late-bound calls (QM-B010) but not those of a vtable-only
// interface (QM-C012); an added parameter breaks callers (QM-B013) unless it is optional and
// appended on a dispinterface (QM-C013).
constexpr std::array Rules = std::to_array<RuleInfo>({
    {LibraryIdentifierChanged, "QM-B001", "library-identifier-changed", B, "library identifier changed",
     "Clients find the library and its types through its identifier; they no longer find this build.",
     "Keep the library's identifier for every build that should serve existing clients."},
    {KindChanged, "QM-B002", "kind-changed", B, "kind changed",
     "A type that became another kind (a record an enumeration, an interface a dispinterface) is called in "
     "another way than the client was compiled for.",
     KeepOld},
    {TypeRemoved, "QM-B003", "type-removed", B, "type removed",
     "A client that uses the type finds nothing under its name or identifier.", KeepOld},
    {InterfaceIdentifierChanged, "QM-B004", "interface-identifier-changed", B, "interface identifier changed",
     "QueryInterface asks for the old identifier and fails.",
     "Keep the interface's identifier; publish changed interfaces under a new name and identifier."},
    {ClassIdentifierChanged, "QM-B005", "class-identifier-changed", B, "class identifier changed",
     "New and CoCreateInstance ask for the old class identifier, which nothing serves any more.",
     "Keep the class identifier for every compatible build."},
    {RecordIdentifierChanged, "QM-B006", "record-identifier-changed", B, "type identifier changed",
     "Records passed in variants are found by their identifier; the old one no longer names the record.",
     "Keep the record's identifier."},
    {MemberRemoved, "QM-B007", "member-removed", B, "member removed",
     "A compiled call to the member reaches nothing (late-bound) or another member's slot (early-bound).",
     "Keep the member; mark it hidden if it should no longer be shown."},
    {VtableSlotChanged, "QM-B008", "vtable-slot-changed", B, "vtable slot changed",
     "Early-bound clients call through the slot they were compiled with and reach another member.",
     "Keep the order of an interface's members; add new members at the end only."},
    {MemberInsertedBeforeOthers, "QM-B009", "member-inserted-before-others", B, "member inserted before others",
     "The new member takes a slot that an existing member had: every member after it moves.",
     "Move the new member to the end of the interface."},
    {MemberIdChanged, "QM-B010", "member-id-changed", B, "member id changed",
     "Late-bound clients (dispinterfaces, dual interfaces) call by member id; the old id reaches another member "
     "or none.",
     "Give the member its old id back."},
    {ResultTypeChanged, "QM-B011", "result-type-changed", B, "result type changed",
     "The caller reads a result of the type it was compiled for.", NewInterface},
    {ParameterRetyped, "QM-B012", "parameter-retyped", B, "parameter retyped",
     "The call's stack or marshalling no longer match what the caller passes.", NewInterface},
    {ParameterAdded, "QM-B013", "parameter-added", B, "parameter added",
     "Compiled callers pass fewer arguments than the member now takes.", NewInterface},
    {ParameterRemoved, "QM-B014", "parameter-removed", B, "parameter removed",
     "Compiled callers pass more arguments than the member now takes.", NewInterface},
    {ValueChanged, "QM-B015", "value-changed", B, "value changed",
     "Compiled clients hold the old value of the enumeration member or constant.",
     "Keep published values; add a member with the new value instead."},
    {RecordLayoutChanged, "QM-B016", "record-layout-changed", B, "record layout changed",
     "A field's type, its offset, a field added or removed, or the record's size: clients read and write the "
     "record as they were compiled.",
     "Keep the published record and add a new one with the new layout."},
    {DefaultInterfaceReplaced, "QM-B017", "default-interface-replaced", B, "default interface replaced",
     "New and a variable declared As the class bind to the default interface; it is now another one.",
     "Keep the class's default interface."},
    {DefaultEventInterfaceReplaced, "QM-B018", "default-event-interface-replaced", B,
     "default event interface replaced", "WithEvents clients sink the old event interface and get no events.",
     "Keep the class's default source interface."},
    {InterfaceNoLongerImplemented, "QM-B019", "interface-no-longer-implemented", B, "interface no longer implemented",
     "QueryInterface for it fails on the class's objects.", "Keep implementing the interface."},
    {EventInterfaceRemoved, "QM-B020", "event-interface-removed", B, "event interface removed",
     "Clients that connect to the class's source interface find no connection point for it.",
     "Keep the source interface on the class."},
    {BaseInterfaceChanged, "QM-B021", "base-interface-changed", B, "base interface changed",
     "The inherited members fill the first slots: another base moves every slot after them.", NewInterface},
    {ModuleFileChanged, "QM-B022", "module-file-changed", B, "module file changed",
     "Declared functions are loaded from the DLL the client was compiled with.",
     "Keep the DLL's name, or keep a DLL of the old name that forwards."},
    {AliasedTypeChanged, "QM-B023", "aliased-type-changed", B, "aliased type changed",
     "Everything declared with the alias changes its type with it.", "Add a new alias instead."},
    {MadeNonCreatable, "QM-B024", "made-non-creatable", B, "made non-creatable",
     "A compiled client's New and CreateObject fail for the class.", "Keep the class creatable."},
    {MadeRestricted, "QM-B025", "made-restricted", B, "made restricted",
     "A Basic client may no longer use the type; its code no longer compiles and macros fail.",
     "Mark the type hidden instead, which only hides it."},
    {NoLongerDual, "QM-B026", "no-longer-dual", B, "no longer dual",
     "Early-bound clients lose the interface's vtable and fail.", "Keep the interface dual."},
    {NoLongerOleAutomation, "QM-B027", "no-longer-oleautomation", B, "no longer oleautomation",
     "Without the flag the standard marshaller no longer carries the interface between apartments and "
     "processes.",
     "Keep the interface oleautomation."},
    {MadeNonExtensible, "QM-B028", "made-non-extensible", B, "made non-extensible",
     "Late-bound clients that call members added at run time are refused; compilers now check those calls.",
     "Leave the interface extensible while clients may rely on members added at run time."},
    {NoLongerAggregatable, "QM-B029", "no-longer-aggregatable", B, "no longer aggregatable",
     "Clients that aggregate the class's objects fail to create them.", "Keep the class aggregatable."},
    {MadeLicensed, "QM-B030", "made-licensed", B, "made licensed",
     "Creation now needs a license key that existing clients do not pass.",
     "License a new class, or give existing clients their key."},

    {LibraryRenamed, "QM-C001", "library-renamed", C, "library renamed",
     "Clients refer to the library by identifier, not by name; source code that names it must change.", Nothing},
    {VersionChanged, "QM-C002", "version-changed", C, "version changed",
     "The version number tells builds apart; clients load the highest minor version of their major version.",
     "Check the new number with --policy."},
    {LocaleChanged, "QM-C003", "locale-changed", C, "locale changed",
     "Only which registration the library is found under for a locale.", Nothing},
    {TargetSystemChanged, "QM-C004", "target-system-changed", C, "target system changed",
     "A build for another system; slots and offsets are compared per system.", Nothing},
    {HelpFileChanged, "QM-C005", "help-file-changed", C, "help file changed", "Only documentation changes.", Nothing},
    {DescriptionChanged, "QM-C006", "description-changed", C, "description changed", "Only documentation changes.",
     Nothing},
    {TypeAdded, "QM-C007", "type-added", C, "type added", "Old clients do not know the new type.",
     "Step the minor version."},
    {MemberAdded, "QM-C008", "member-added", C, "member added",
     "Appended after every existing slot: old clients never call it.", "Step the minor version."},
    {InterfaceAdded, "QM-C009", "interface-added", C, "interface added", "Old clients never ask the class for it.",
     "Step the minor version."},
    {EventInterfaceAdded, "QM-C010", "event-interface-added", C, "event interface added",
     "Old clients never connect to it.", "Step the minor version."},
    {TypeIdentifierChanged, "QM-C011", "type-identifier-changed", C, "type identifier changed",
     "Enumerations, aliases, unions and modules are not looked up by identifier at run time.", Nothing},
    {VtableMemberIdChanged, "QM-C012", "vtable-member-id-changed", C, "member id changed",
     "Callers of a vtable-only interface call by slot, not by member id.", Nothing},
    {OptionalParameterAppended, "QM-C013", "optional-parameter-appended", C, "optional parameter appended",
     "On a dispinterface a late-bound caller that passes fewer arguments still works.", "Step the minor version."},
    {ParameterRenamed, "QM-C014", "parameter-renamed", C, "parameter renamed",
     "Compiled callers pass arguments by position; Basic source with named arguments must change.", Nothing},
    {FieldRenamed, "QM-C015", "field-renamed", C, "field renamed",
     "The layout is the same; only source code that names the field must change.", Nothing},
    {OptionalOrDefaultChanged, "QM-C016", "optional-or-default-value-changed", C, "optional or default value changed",
     "Compiled callers pass every argument; only callers compiled from now on see the new default.", Nothing},
    {DeclarationChanged, "QM-C017", "declaration-changed", C, "declaration changed",
     "The declaration reads differently but the call is the same.", Nothing},
    {MadeCreatable, "QM-C018", "made-creatable", C, "made creatable", "Clients may now create the class.",
     "Step the minor version."},
    {NoLongerRestricted, "QM-C019", "no-longer-restricted", C, "no longer restricted",
     "Basic clients may now use the type.", Nothing},
    {MadeDual, "QM-C020", "made-dual", C, "made dual", "Clients gain a vtable; late-bound calls stay the same.",
     Nothing},
    {MadeOleAutomation, "QM-C021", "made-oleautomation", C, "made oleautomation",
     "The standard marshaller now carries the interface.", Nothing},
    {MadeHidden, "QM-C022", "made-hidden", C, "made hidden", "Only what object browsers show changes.", Nothing},
    {NoLongerHidden, "QM-C023", "no-longer-hidden", C, "no longer hidden", "Only what object browsers show changes.",
     Nothing},
    {NoLongerNonExtensible, "QM-C024", "no-longer-non-extensible", C, "no longer non-extensible",
     "Late-bound calls to members added at run time are now accepted.", Nothing},
    {MadeAggregatable, "QM-C025", "made-aggregatable", C, "made aggregatable",
     "Clients may now aggregate the class's objects.", Nothing},
    {NoLongerLicensed, "QM-C026", "no-longer-licensed", C, "no longer licensed",
     "Creation needs no license key any more.", Nothing},

    {CouldNotBeRead, "QM-I001", "could-not-be-read", Impact::Unread, "could not be read",
     "The reader had to leave part of a build out: whether it changed cannot be said, and nothing there is "
     "reported as removed or changed.",
     "Read the warnings; repair or rebuild the file, or accept the gap with --allow-incomplete."},

    {BreakWithoutNewMajorVersion, "QM-P001", "break-without-new-major-version", Impact::PolicyError,
     "a break without a new major version",
     "The registry's loader gives a client the highest minor version of the major version it was compiled "
     "against: a break under the same major version reaches every such client silently.",
     "Step the major version (the suggested version says to which), or undo the break."},
    {AdditionWithoutNewMinorVersion, "QM-P002", "addition-without-new-minor-version", Impact::PolicyNote,
     "an addition without a new minor version",
     "Clients compiled against the new build may use what it adds; with the same version number an older build "
     "registered under it cannot be told apart.",
     "Step the minor version."},
});

// The array takes its length from the rows, so a forgotten or extra row shows up here: the last
// enumerator has the value 58, which asks for 59 rows (30 breaking, 26 compatible, 1 unread, 2
// policy). The last rule is named in this line, so a rule appended after it has to take its place
// here and needs a row at the table's end.
static_assert(Rules.size() == static_cast<std::size_t>(AdditionWithoutNewMinorVersion) + 1,
              "one row per rule, in the order of the enumeration");

// Catches what the count cannot: with the rows of VtableSlotChanged and MemberInsertedBeforeOthers
// swapped there are still 59, but at i = 7 the row holds the value 8 and the answer is false.
// Being constexpr, it can run inside a static_assert. Only the rule field is compared, not the
// number in the id, so a new rule can stand in the middle of its group and still take the next
// free number.
constexpr bool inEnumerationOrder() {
    // The cast is needed because Rule is a scoped enumeration, which does not convert to an
    // integer by itself. No enumerator sets its own value, so the values run from 0 without gaps
    // and can equal the positions.
    for (std::size_t i = 0; i < Rules.size(); ++i)
        if (static_cast<std::size_t>(Rules[i].rule) != i) return false;
    // Together with the count this means that each rule has exactly one row: a repeated or missing
    // rule would put a wrong value at some position.
    return true;
}
// Without this a misplaced row would compile, and ruleInfo would answer with another rule's texts
// and impact. A rule inserted into the enumeration therefore needs its row at the same place in
// the table.
static_assert(inEnumerationOrder(), "ruleInfo looks rows up by the enumeration's value");

} // namespace

// The array converts to a span without copying a row, so a caller may keep the result for the
// whole run. A row's place in it is the value of its rule.
std::span<const RuleInfo> comparisonRules() { return Rules; }

// The value is used as an index as it is, so the argument has to be one of the enumerators. Places
// count from 0 over the whole table and ids from 1 within their letter: MemberIdChanged, value 9,
// gives QM-B010, and LibraryRenamed, value 30, gives QM-C001.
const RuleInfo &ruleInfo(Rule rule) { return Rules[static_cast<std::size_t>(rule)]; }

// Either form leads to the same row: "qm-b010" and "Member-ID-Changed" both find MemberIdChanged.
// The pointer goes into the table, so the caller does not own it and has to test it for nullptr
// before use.
const RuleInfo *findRule(std::string_view idOrName) {
    // The rows are ordered by rule value, not by text, so they are scanned from the first. The
    // first match wins; the static_asserts do not compare ids or names, so keep new ones unique.
    const auto found = std::find_if(Rules.begin(), Rules.end(), [&](const RuleInfo &info) {
        // The wording in `what` is not searched, because it does not single out a rule: QM-B010
        // and QM-C012 both read "member id changed". Their names, member-id-changed and
        // vtable-member-id-changed, differ.
        return equalsIgnoringAsciiCase(info.id, idOrName) || equalsIgnoringAsciiCase(info.name, idOrName);
    });
    // The end iterator must not be dereferenced, so the case without a match is answered first. An
    // iterator of std::array need not be a plain pointer, and &* makes one of it.
    return found == Rules.end() ? nullptr : &*found;
}

// The words differ from the enumerators: Breaking gives "break", and the two policy impacts lose
// their prefix. They are string literals, so the pointer stays valid and must not be freed.
const char *impactName(Impact impact) {
    // There is no default label, so a compiler that checks switches over enumerations can warn
    // when an Impact is added without a word here.
    switch (impact) {
    case Impact::Breaking: return "break";
    case Impact::Compatible: return "compatible";
    case Impact::Unread: return "unread";
    case Impact::PolicyNote: return "note";
    case Impact::PolicyError: return "error";
    }
    // Reached only with a value that is none of the enumerators; the function still gives a word
    // then, not a null pointer.
    return "compatible";
}

} // namespace qm::compare
