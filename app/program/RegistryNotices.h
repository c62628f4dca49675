#pragma once
// Registry problems (a hive set aside as damaged, a save that failed) reach the window's user as
// well as standard error: each distinct message once a run, in one message box for those told
// together. They are shown when the event loop next runs, since a problem is told while the
// hive's lock is held and a modal box there would keep other programs waiting for it; what is
// still unshown once the event loop has ended (a save on closing) flushRegistryNotices() shows.

namespace qm::program {

void installRegistryNotices();
void flushRegistryNotices();

} // namespace qm::program
