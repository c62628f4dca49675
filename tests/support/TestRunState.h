#pragma once
// A fresh run state in force for a test, whose run lets pending events run at every point it
// reaches rather than by the clock: a Cancel click or a timer a test sets up is then seen at the
// first such point, however fast the machine is.

#include "output/EventPump.h"
#include "output/RunState.h"

namespace qm::testing {

class TestRunState {
public:
    TestRunState() { output::run().Events.setPace(output::EventPump::Pace::EveryCall); }

private:
    output::RunStateScope scope_;
};

} // namespace qm::testing
