/*
 * Keeps the title and version in function-local statics, built on first use, so that they can be
 * read or set even while other globals are still being initialised.
 */
#include "common/AppInfo.h"

#include <utility>

#if !defined(QM_VERSION_MAJOR) || !defined(QM_VERSION_MINOR)
#error "QM_VERSION_MAJOR and QM_VERSION_MINOR must give the program's version"
#endif

namespace qm {
namespace {

std::string &title() {
    static std::string text = "Quillmark";
    return text;
}

std::string &version() {
    static std::string text = std::to_string(QM_VERSION_MAJOR) + "." + std::to_string(QM_VERSION_MINOR);
    return text;
}

} // namespace

const std::string &AppTitle() { return title(); }
// A copy, unlike AppTitle, whose reference shows later changes.
std::string AppVersion() { return version(); }

void SetAppTitle(std::string text) { title() = std::move(text); }
void SetAppVersion(std::string text) { version() = std::move(text); }

} // namespace qm
