#pragma once
// The one error handler of a procedure: runs its body and shows any failure through its trace
// with ES_WARNING, so that the caller goes on as if the call had succeeded.

#include "ProcedureTrace.h"

#include <exception>
#include <utility>

namespace qm::ui {

template <class Body>
void runReported(ProcedureTrace &trace, Body &&body) {
    try {
        std::forward<Body>(body)();
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

// Swallows any failure: for steps that are attempted on their own and skipped when they fail.
template <class Body>
void runQuietly(Body &&body) noexcept {
    try {
        std::forward<Body>(body)();
    } catch (...) {
    }
}

} // namespace qm::ui
