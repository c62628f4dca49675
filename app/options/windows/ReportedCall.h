#pragma once
// Runs a handler of the options dialog under its own error trace: a failure is shown with
// ES_WARNING and cleared, and the dialog carries on.

#include "ProcedureTrace.h"

#include <exception>

namespace qm::options::windows {

inline constexpr const char *DialogModule = "frmOptions";

template <class Action>
void runReported(const char *procedure, Action &&action)
{
    ProcedureTrace trace(DialogModule, procedure);
    try {
        action(trace);
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

} // namespace qm::options::windows
