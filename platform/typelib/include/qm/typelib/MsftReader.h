#pragma once
// Parses the bytes of one MSFT-format type library into the immutable model. Only an unreadable
// header or segment directory is fatal; one unreadable type, member or string becomes a warning
// on the model and a placeholder, and the rest of the library is still read.

#include "qm/Expected.h"
#include "qm/typelib/ByteReader.h"
#include "qm/typelib/Model.h"

namespace qm::typelib {

Expected<Library> readMsftLibrary(const ByteReader &bytes);

} // namespace qm::typelib
