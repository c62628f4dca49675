#pragma once
// The fontconfig aliases that Quillmark ships (data/fonts/quillmark-fonts.conf): the Windows font
// names its documents use resolve to metric-compatible free fonts, so that layout and every
// output use the same face on any Linux machine.

#include <qm/Expected.h>

#include <QString>

namespace qm::surface {

// The aliases file: fonts/quillmark-fonts.conf in the data folder (qm/DataFolder.h).
QString fontAliasesFile();

// Loads the aliases into the process's current fontconfig configuration. Call it before the
// first QFont is resolved (ideally before QGuiApplication exists): Qt caches what it resolved.
// Loads once per process; later calls return the first result. The reason when the file is
// missing or fontconfig rejects it.
Expected<void> installFontAliases();

} // namespace qm::surface
