#pragma once
// The type libraries that a PE32 or PE32+ file (.dll, .ocx, .exe) carries as "TYPELIB"
// resources, found without loading the image: only the headers, the section table and the
// resource directory are read. Use looksLikePe to choose between this and reading the file as a
// type library itself; then typeLibResources and selectTypeLib give the bytes for the MSFT
// reader.
//
// Error messages name the structure and its offset in the file ("resource directory at 0x418:
// ..."), behind the `what` of the file's ByteReader; the caller adds which file it was.

#include "qm/Expected.h"
#include "qm/typelib/ByteReader.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qm::typelib::pe {

// True when the file starts as a PE image does: "MZ", and an e_lfanew that points inside the
// file at "PE\0\0". Cheap; says nothing about the rest of the headers.
bool looksLikePe(const ByteReader &file);

// One TYPELIB resource, the first language of its name. `data` views the bytes of the file
// that it was found in, so it must not outlive them.
struct TypeLibResource {
    std::uint32_t id = 0; // the resource number; 0 when the resource is named
    std::string name;     // UTF-8; only when named, not numbered
    ByteReader data;
};

// Every resource of type "TYPELIB" (the type name compared without regard to case): numbered
// ones by ascending number, then named ones in directory order. A PE file without any gives an
// empty list; malformed headers or a malformed resource directory give an error.
Expected<std::vector<TypeLibResource>> typeLibResources(const ByteReader &file);

// The resource numbered `number` (a path written "file.dll\2" asks for 2). Callers pass 1 when
// the user asked for no number; 1 then falls back to the first resource, whatever its number,
// so that a file whose only library is numbered otherwise still opens.
Expected<ByteReader> selectTypeLib(const std::vector<TypeLibResource> &resources, std::uint32_t number);

} // namespace qm::typelib::pe
