#pragma once
// From a path to the model of the type library it holds: a .tlb/.olb file as it stands, or the
// TYPELIB resource of a PE file (.dll, .ocx, .exe), the first by default, the Nth with the usual
// "file\N" suffix.

#include "qm/Expected.h"
#include "qm/typelib/Model.h"

#include <cstdint>
#include <span>
#include <string>

namespace qm::typelib {

struct LibraryPath {
    std::string file;
    std::uint32_t resource = 1;
};

// "C:/x/lib.dll\3" → {"C:/x/lib.dll", 3}, unless a file by the whole name exists.
LibraryPath splitResourceSuffix(const std::string &path);

// The message of the error does not name the file; the caller puts the name in front.
Expected<Library> readLibraryFile(const LibraryPath &path);

// Parses bytes already in memory (a whole .tlb, or a whole PE file).
Expected<Library> readLibraryBytes(std::span<const std::uint8_t> bytes, std::uint32_t resource = 1);

} // namespace qm::typelib
