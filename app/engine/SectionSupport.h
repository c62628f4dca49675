#pragma once
// What the section writers of a chapter share: the progress bars they drive, how they learn of a
// Cancel, where a line lands, and how a section's failure is reported.

#include "common/ProcedureTrace.h"
#include "output/ProgressWindow.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <algorithm>
#include <exception>

namespace qm::engine::sections {

constexpr int ClassBar = output::ProgressWindow::LevelClass;
constexpr int MemberBar = output::ProgressWindow::LevelMember;

inline bool cancelled() { return output::run().CancelRequested != 0; }

// Writes with `print` and answers the page its first text went to: a line that no longer fits
// moves to the next column or page before any of it is written.
template <typename Print>
int pageOfPrinted(surface::Surface &surface, Print &&print) {
    const int before = surface.PageCount();
    const std::size_t written = before > 0 ? surface.page(before).ops.size() : 0;
    print();
    if (before == 0 || surface.page(before).ops.size() > written) return before;
    return std::min(surface.PageCount(), before + 1);
}

// Reports a section's failure; `recover` puts the progress window right for the next section.
template <typename Recover>
void reportSectionFailure(const ProcedureTrace &trace, const std::exception &failure, Recover &&recover) {
    if (const auto *ours = dynamic_cast<const Failure *>(&failure)) trace.ShowError(*ours);
    else trace.ShowError(failure);
    recover();
}

} // namespace qm::engine::sections
