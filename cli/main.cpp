// quillmark-doc: the headless command over the documentation engine. The calls that only read
// (dump, catalogue, register, unregister) run here; for the ones that compose declarations and
// pages the engine program takes this process's place. Exit statuses: Calls.h.

#include "Calls.h"
#include "EngineStart.h"

#include <string>
#include <vector>

int main(int argc, char *argv[]) {
    qm::cli::prepareProcess();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return qm::cli::wrongUsage("no call given");
    if (const auto done = qm::cli::runReadingCall(args)) return *done;
    if (qm::cli::isEngineCall(args.front())) return qm::cli::startEngine(argv);
    return qm::cli::wrongUsage("unknown call '" + args.front() + "'");
}
