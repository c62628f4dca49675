#pragma once
// Parses the bytes of one SLTG-format type library, the older format of many 32-bit libraries,
// into the same model as the MSFT reader. As there, only an unreadable header, block chain,
// library block or name table is fatal; one unreadable type, member or string becomes a warning
// on the model, and the rest of the library is still read.

#include "qm/Expected.h"
#include "qm/typelib/ByteReader.h"
#include "qm/typelib/Model.h"

namespace qm::typelib {

// True when the bytes start with the SLTG signature.
bool isSltgLibrary(const ByteReader &bytes);

Expected<Library> readSltgLibrary(const ByteReader &bytes);

} // namespace qm::typelib
