/*
 * Keeps title and version in function-local statics, built on first use, so code running before
 * main can already read or set them.
 */
#include "common/AppInfo.h"

#include <utility>

namespace qm {
namespace {

std::string &title() {
    static std::string text = "Quillmark";
    return text;
}

std::string &version() {
    static std::string text = "0.1";
    return text;
}

} // namespace

const std::string &AppTitle() { return title(); }
std::string AppVersion() { return version(); }

void SetAppTitle(std::string text) { title() = std::move(text); }
void SetAppVersion(std::string text) { version() = std::move(text); }

} // namespace qm
