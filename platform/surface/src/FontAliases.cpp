#include <qm/surface/FontAliases.h>

#include "qm/DataFolder.h"

#include <QByteArray>
#include <QFile>

#include <fontconfig/fontconfig.h>

#include <mutex>

namespace qm::surface {

QString fontAliasesFile() { return QFile::decodeName((dataFolder() / "fonts" / "quillmark-fonts.conf").c_str()); }

Expected<void> installFontAliases() {
    // Loading the rules twice would only duplicate them, but the result must be the same for
    // every caller, so the work happens once.
    static std::once_flag once;
    static Expected<void> loaded;
    std::call_once(once, [] {
        const QString file = fontAliasesFile();
        if (!QFile::exists(file)) {
            loaded = Error{QStringLiteral("font aliases not found: %1").arg(file).toStdString()};
            return;
        }
        // FcConfigGetCurrent builds the system configuration if nothing has yet; the rules are
        // appended to it, so the system's own aliases still apply to every other name.
        FcConfig *config = FcConfigGetCurrent();
        const QByteArray path = QFile::encodeName(file);
        if (!config || !FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8 *>(path.constData()), FcTrue)) {
            loaded = Error{QStringLiteral("fontconfig could not load the font aliases: %1").arg(file).toStdString()};
        }
    });
    return loaded;
}

} // namespace qm::surface
