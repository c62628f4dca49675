#pragma once
// Finds an imported type library through its registration under HKEY_CLASSES_ROOT\TypeLib, as
// automation does: the version asked for, else the newest minor version of the same major one,
// else the newest registered; its locale subkey, else "0", else the first; "win32", else "win64".
// Windows paths of a Wine prefix's registrations resolve through the prefix.

#include "qm/typelib/TypeLibService.h"

namespace qm::ui {

typelib::LibraryLocator registeredLibraryLocator();

} // namespace qm::ui
