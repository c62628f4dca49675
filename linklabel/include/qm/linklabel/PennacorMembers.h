#pragma once
// The one record of Pennacor's automation members and events with their dispatch identifiers.
// The type library (pennacor.idl) and the automation object both follow it; a property's name
// here is also its Qt property name on the widget.

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::linklabel {

enum class MemberKind {
    Property,       // get and put (let)
    ObjectProperty, // get and put by reference (set): Font, Picture
    ReadOnlyProperty,
    Method,
};

struct Member {
    std::string_view name;
    std::int32_t dispatchId;
    MemberKind kind;
};

// _Pennacor, in the order of its table.
inline constexpr std::array<Member, 15> pennacorMembers{{
    {"BackColor", 0x68030025, MemberKind::Property},
    {"BackStyle", 0x68030024, MemberKind::Property},
    {"Caption", -518, MemberKind::Property}, // the standard caption id
    {"ForeColor", 0x68030023, MemberKind::Property},
    {"Enabled", 0x68030022, MemberKind::Property},
    {"Font", -512, MemberKind::ObjectProperty}, // the standard font id
    {"Hover", 0x68030021, MemberKind::Property},
    {"LinkColor", 0x68030020, MemberKind::Property},
    {"Picture", 0x6803001F, MemberKind::ObjectProperty},
    {"Style", 0x6803001E, MemberKind::Property},
    {"URL", 0x6803001D, MemberKind::Property},
    {"ScaleHeight", 0x6803001C, MemberKind::ReadOnlyProperty},
    {"ScaleWidth", 0x6803001B, MemberKind::ReadOnlyProperty},
    {"HyperJump", 0x60030034, MemberKind::Method},
    {"Refresh", 0x60030035, MemberKind::Method},
}};

struct Event {
    std::string_view name;
    std::int32_t dispatchId;
};

// __Pennacor. Each is a Qt signal of the widget with the same name.
inline constexpr std::array<Event, 4> pennacorEvents{{
    {"Click", 1},
    {"HyperJump", 2},
    {"Change", 3},
    {"Resize", 4},
}};

constexpr const Member *findMember(std::int32_t dispatchId) {
    for (const Member &member : pennacorMembers)
        if (member.dispatchId == dispatchId) return &member;
    return nullptr;
}

} // namespace qm::linklabel
