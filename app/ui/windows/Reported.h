#pragma once
// The error handlers of the main window's procedures: runReported (the error-trace convention,
// from ProcedureTrace.h) and runQuietly.

#include "ProcedureTrace.h"

#include <exception>
#include <utility>

namespace qm::ui {

using qm::runReported;

// Swallows any failure: for steps that are attempted on their own and skipped when they fail.
template <class Body>
void runQuietly(Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

} // namespace qm::ui
