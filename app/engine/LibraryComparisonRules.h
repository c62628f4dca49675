#pragma once
// Every kind of finding a comparison of two builds can make, with its stable identifier, its
// class and the reasons a reader of the report needs: one table, which the reports, the
// suppression files and the manual's rule pages all name. An identifier is never reused or
// renumbered: scripts and suppression files outlive releases.

#include <cstdint>
#include <span>
#include <string_view>

namespace qm::compare {

// What a finding means for a release. Unread findings say that a side could not be read whole,
// so nothing can be said there; policy findings judge the new build's version number.
enum class Impact : std::uint8_t { Compatible, Breaking, Unread, PolicyNote, PolicyError };

enum class Rule : std::uint8_t {
    // Breaking
    LibraryIdentifierChanged,
    KindChanged,
    TypeRemoved,
    InterfaceIdentifierChanged,
    ClassIdentifierChanged,
    RecordIdentifierChanged,
    MemberRemoved,
    VtableSlotChanged,
    MemberInsertedBeforeOthers,
    MemberIdChanged,
    ResultTypeChanged,
    ParameterRetyped,
    ParameterAdded,
    ParameterRemoved,
    ValueChanged,
    RecordLayoutChanged,
    DefaultInterfaceReplaced,
    DefaultEventInterfaceReplaced,
    InterfaceNoLongerImplemented,
    EventInterfaceRemoved,
    BaseInterfaceChanged,
    ModuleFileChanged,
    AliasedTypeChanged,
    MadeNonCreatable,
    MadeRestricted,
    NoLongerDual,
    NoLongerOleAutomation,
    MadeNonExtensible,
    NoLongerAggregatable,
    MadeLicensed,
    // Compatible
    LibraryRenamed,
    VersionChanged,
    LocaleChanged,
    TargetSystemChanged,
    HelpFileChanged,
    DescriptionChanged,
    TypeAdded,
    MemberAdded,
    InterfaceAdded,
    EventInterfaceAdded,
    TypeIdentifierChanged,
    VtableMemberIdChanged,
    OptionalParameterAppended,
    ParameterRenamed,
    FieldRenamed,
    OptionalOrDefaultChanged,
    DeclarationChanged,
    MadeCreatable,
    NoLongerRestricted,
    MadeDual,
    MadeOleAutomation,
    MadeHidden,
    NoLongerHidden,
    NoLongerNonExtensible,
    MadeAggregatable,
    NoLongerLicensed,
    // A side read with warnings
    CouldNotBeRead,
    // Version policy
    BreakWithoutNewMajorVersion,
    AdditionWithoutNewMinorVersion,
};

struct RuleInfo {
    Rule rule;
    std::string_view id;   // "QM-B010": B breaking, C compatible, I incomplete read, P version policy
    std::string_view name; // "member-id-changed"
    Impact impact;
    std::string_view what;   // the finding as the reports word it, "member id changed"
    std::string_view why;    // what it does to a client compiled against the old build
    std::string_view advice; // what to do about it
};

// The whole table, in the order of the enumeration.
std::span<const RuleInfo> comparisonRules();
const RuleInfo &ruleInfo(Rule rule);
// By identifier or name, without regard to case; nullptr when there is none.
const RuleInfo *findRule(std::string_view idOrName);

// "break", "compatible", "unread", "note", "error".
const char *impactName(Impact impact);

} // namespace qm::compare
