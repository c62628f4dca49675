#pragma once
// What both of quillmark-doc's programs share: the exit statuses, the usage text, the set-up of
// the process and the calls that only read libraries and the registry (dump, catalogue,
// register, unregister). These need no page layout, fonts or PDF writer, so the program a user
// starts links none of those and starts quickly; the calls that compose declarations and
// pages (document, declarations, diff) run in the documentation engine, which it starts in its place.

#include <optional>
#include <string>
#include <vector>

namespace qm::cli {

// Exit statuses: 0 success, 1 wrong usage, 2 an input cannot be read (or the output not
// written), 3 done with reader warnings (parts of a library left out, listed on standard error).
constexpr int Success = 0, WrongUsage = 1, Unreadable = 2, ReadWithWarnings = 3;

// Error reports to standard error, file size limits as write errors, and the files being
// written removed when the process is ended by a signal.
void prepareProcess();

// Says what is wrong and shows the usage; WrongUsage.
int wrongUsage(const std::string &problem);
// Says what cannot be read or written; Unreadable.
int unreadable(const std::string &message);
// Flushes standard output; Unreadable when that fails (a full disk, a closed pipe).
int finishOutput();

// Runs `args` (the arguments after the program name) when its call is one of the reading calls
// or --help; none for any other call.
std::optional<int> runReadingCall(const std::vector<std::string> &args);

// True for the calls the documentation engine runs.
bool isEngineCall(const std::string &call);

} // namespace qm::cli
