#pragma once
// Counts the hive saves of this process while it lives: each new hive renamed into place.

#include "qm/registry/HiveFile.h"

namespace qm::testing {

class SaveCounter {
public:
    SaveCounter() {
        qm::registry::HiveFile::onSaveStepForTesting([this](qm::registry::SaveStep step) {
            if (step == qm::registry::SaveStep::Renamed) ++saves_;
        });
    }
    ~SaveCounter() { qm::registry::HiveFile::onSaveStepForTesting({}); }
    SaveCounter(const SaveCounter &) = delete;
    SaveCounter &operator=(const SaveCounter &) = delete;

    int saves() const { return saves_; }
    void reset() { saves_ = 0; }

private:
    int saves_ = 0;
};

} // namespace qm::testing
