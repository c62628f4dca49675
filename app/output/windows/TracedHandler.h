#pragma once
// Runs an event handler under its own error trace: any failure is reported with ShowError and
// the handler returns normally, as every procedure of the program does.

#include "ProcedureTrace.h"

#include "qm/Failure.h"

#include <exception>

namespace qm::output {

template <class Body>
void runTraced(const char *module, const char *procedure, Body &&body)
{
    ProcedureTrace trace(module, procedure);
    try {
        body(trace);
    } catch (const Failure &failure) {
        trace.ShowError(failure);
    } catch (const std::exception &failure) {
        trace.ShowError(failure);
    }
}

} // namespace qm::output
