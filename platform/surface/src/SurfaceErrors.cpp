/*
 * Stores an error's code and text before calling the handler, if set.
 */
#include <qm/surface/SurfaceErrors.h>

namespace qm::surface {

void ErrorReporting::reportError(int code, const QString &description) {
    errorCode_ = code;
    errorDescription_ = description;
    if (onError_) onError_();
}

} // namespace qm::surface
