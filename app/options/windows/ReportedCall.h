#pragma once
// Runs a handler of the options dialog under its own error trace: a failure is shown with
// ES_WARNING and cleared, and the dialog carries on.

#include "common/ProcedureTrace.h"

#include <utility>

namespace qm::options::windows {

inline constexpr const char *DialogModule = "frmOptions";

template <class Action>
void runReported(const char *procedure, Action &&action) {
    runTraced(DialogModule, procedure, std::forward<Action>(action));
}

} // namespace qm::options::windows
