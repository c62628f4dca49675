/*
 * Holds the program's run state and the pointer to the one in force, which scopes redirect and put
 * back.
 */
#include "output/RunState.h"

#include "options/OptionModel.h"

namespace qm::output {

namespace {

RunState programState;
RunState *current = &programState;

} // namespace

RunState &run() { return *current; }

RunStateScope::RunStateScope() : previous_(current) { current = &state_; }

RunStateScope::~RunStateScope() { current = previous_; }

std::int32_t ReaderPageNumber(std::int32_t page) {
    // With 2 cover sheet pages, page 3 reads as 1.
    return options::Options().CountCoverSheetPages ? page : page - run().CoverSheetPages;
}

} // namespace qm::output
