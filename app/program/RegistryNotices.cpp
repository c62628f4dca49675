/*
 * Collects registry problem messages under a mutex, writes each report to standard error and
 * gathers the new ones for a warning box. The installed handler fills the pending list;
 * flushRegistryNotices() empties it, from the event loop or by a direct call.
 */
#include "program/RegistryNotices.h"

#include "common/UserMessage.h"

#include "qm/registry/Registry.h"
#include "qm/TerminalText.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <iostream>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace qm::program {

namespace {

struct Notices {
    std::mutex mutex;
    std::set<std::string> told;
    std::vector<std::string> pending;
};

Notices &notices() {
    static Notices shared;
    return shared;
}

} // namespace

void flushRegistryNotices() {
    std::vector<std::string> shown;
    {
        const std::lock_guard lock(notices().mutex);
        // The swap empties the list under the lock; the box opens after its release, so a problem
        // reported meanwhile can still be stored.
        shown.swap(notices().pending);
    }
    if (shown.empty()) return;
    std::string text = "The registry that keeps Quillmark's settings and registrations reports:\n";
    for (const std::string &message : shown) text += "\n" + message;
    showMessage(text, MessageIcon::Warning);
}

void installRegistryNotices() {
    registry::Registry::instance().setProblemHandler([](const std::string &message) {
        std::cerr << "Quillmark registry: " << terminalSafe(message) << '\n';
        bool first = false;
        {
            const std::lock_guard lock(notices().mutex);
            if (!notices().told.insert(message).second) return;
            notices().pending.push_back(message);
            // Only a message that finds the list empty queues a flush: three in a row make one
            // call.
            first = notices().pending.size() == 1;
        }
        if (first && QCoreApplication::instance())
            QMetaObject::invokeMethod(QCoreApplication::instance(), &flushRegistryNotices, Qt::QueuedConnection);
    });
}

} // namespace qm::program
