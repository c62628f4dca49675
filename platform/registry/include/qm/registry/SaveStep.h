#pragma once
// The steps of saving a hive, in order, so that tests can stop a writer between any two of them.

namespace qm::registry {

enum class SaveStep {
    TemporaryCreated, // the new file exists beside the hive, empty
    HalfWritten,      // half of the new hive is in it
    Written,          // all of it, not yet flushed
    Flushed,          // flushed and closed, not yet renamed over the hive
    Renamed,          // in place of the hive, the folder flushed
};

} // namespace qm::registry
