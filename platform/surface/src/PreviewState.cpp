/*
 * Keeps the preview's zoom and page within their limits. A user's change is clamped, dropped when
 * it changes nothing, offered to the before-callback, which may cancel it, and only then stored
 * and announced by the after-callback. setZoom and the two limit setters store without asking or
 * announcing.
 */
#include <qm/surface/PreviewState.h>

#include <algorithm>

namespace qm::surface {

// Clamped again on reading, since the document may have fewer pages by now; without pages it is 1.
int PreviewState::PreviewPage() const { return std::clamp(previewPage_, 1, std::max(1, document_.PageCount())); }

bool PreviewState::userZoom(int percent) {
    const int wanted = std::clamp(percent, zoomMin_, zoomMax_);
    if (wanted == zoom_) return false;
    bool cancel = false;
    if (beforeUserZoom_) beforeUserZoom_(cancel);
    if (cancel) return false;
    zoom_ = wanted;
    if (afterUserZoom_) afterUserZoom_();
    return true;
}

bool PreviewState::userPage(int page) {
    const int wanted = std::clamp(page, 1, std::max(1, document_.PageCount()));
    if (wanted == PreviewPage()) return false;
    bool cancel = false;
    if (beforeUserPage_) beforeUserPage_(cancel);
    if (cancel) return false;
    previewPage_ = wanted;
    if (afterUserPage_) afterUserPage_();
    return true;
}

void PreviewState::setZoom(int percent) { zoom_ = std::clamp(percent, zoomMin_, zoomMax_); }

// A minimum above the maximum pulls the maximum up with it, so the clamp in setZoom has a valid
// range.
void PreviewState::setZoomMin(int percent) {
    zoomMin_ = std::max(1, percent);
    zoomMax_ = std::max(zoomMax_, zoomMin_);
    setZoom(zoom_);
}

void PreviewState::setZoomMax(int percent) {
    zoomMax_ = std::max(1, percent);
    zoomMin_ = std::min(zoomMin_, zoomMax_);
    setZoom(zoom_);
}

} // namespace qm::surface
