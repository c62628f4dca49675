#pragma once
// The text formats hives are kept in. We write registry-editor export files ("Windows Registry
// Editor Version 5.00", UTF-16LE with a byte order mark, as registry editors write them) and read
// those, REGEDIT4 files and UTF-8 files; and we read the files Wine keeps its registry in
// (system.reg, user.reg: "WINE REGISTRY Version 2").

#include "qm/Expected.h"
#include "qm/registry/RegistryTree.h"

#include <span>
#include <string>

namespace qm::registry {

// A parsed file: the keys under the root the file names (an export file names it in each
// section, "[HKEY_CURRENT_USER\Software\...]": the root name itself removed). A section under
// another root is an error by default, as in a hive's own file, whose next save would lose it;
// an export of several roots is read one root at a time with OtherRoots::Skipped. Errors name
// the line: "line 12: value line outside a key section".
enum class OtherRoots { Refused, Skipped };
Expected<Key> parseExportFile(std::span<const std::uint8_t> bytes, std::string_view root,
                              OtherRoots otherRoots = OtherRoots::Refused);

// The whole hive as an export file under `root` ("HKEY_CURRENT_USER"), UTF-16LE with BOM.
std::vector<std::uint8_t> writeExportFile(const Key &hive, std::string_view root);

// A Wine registry file; its key paths are relative to the hive the file stands for. With
// `onlyUnder` ("Software\Classes\TypeLib", plain names: isPlainKeyName), only the sections at or
// below that key are read; the others are passed over unread, faults and all, as a lookup of
// one kind of class in a prefix's 1.7 MB system.reg needs a tenth of it.
Expected<Key> parseWineRegistryFile(std::span<const std::uint8_t> bytes, std::string_view onlyUnder = {});

// A key name of letters, digits and "._-{}" only, which Wine's files write as it is.
bool isPlainKeyName(std::string_view name);

} // namespace qm::registry
