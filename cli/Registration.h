#pragma once
// Registering a type library for this user, as the system's registration tool records one, under
// HKEY_CURRENT_USER\Software\Classes\TypeLib (which HKEY_CLASSES_ROOT shows):
//
//   {GUID}\MAJOR.MINOR          default value: the library's description, else its name
//   {GUID}\MAJOR.MINOR\0\win32  default value: the file's absolute path ("win64" for a 64-bit library)
//   {GUID}\MAJOR.MINOR\FLAGS    default value: the library flags in decimal
//   {GUID}\MAJOR.MINOR\HELPDIR  default value: the help file's folder, else the library's
//
// The version is in hexadecimal as the registry writes it ("1.2", "a.0"); the locale subkey is
// always "0", a registration for every locale.

#include "qm/typelib/TypeLibService.h"

#include <cstdint>
#include <string>

namespace qm::cli {

struct TypeLibRegistration {
    std::string guid;    // "{...}", upper case
    std::string version; // "1.2"
    std::string name;
    std::string platform; // "win32" or "win64"
    std::string file;
    std::uint32_t flags = 0;
    std::string helpDir;

    // Relative to HKEY_CURRENT_USER.
    std::string guidKey() const;
    std::string versionKey() const;
};

// What registering `library`, opened from `file`, writes. The library must have a GUID.
TypeLibRegistration registrationOf(const qm::typelib::TypeLibraryInfo &library, const std::string &file);

// Replaces any registration of the same version as a whole, so a re-registration leaves nothing
// of the old one behind. False when the registry could not be written.
bool writeRegistration(const TypeLibRegistration &registration);

enum class RemovalResult { Removed, NotRegistered, WriteFailed };
// Removes the version key, and the GUID key when no version of the library is left.
RemovalResult removeRegistration(const TypeLibRegistration &registration);

} // namespace qm::cli
