// The documentation engine of quillmark-doc: every call, the ones that compose declarations
// and pages among them (document, declarations, diff). quillmark-doc starts it in its own place for those calls, so
// that the reading calls need not load Qt's painting, printing and PDF libraries.

#include "Calls.h"

#include "common/ProcedureTrace.h"
#include "qm/TerminalText.h"
#include "DiffRun.h"
#include "DocumentRun.h"
#include "DumpJson.h"

#include "catalogue/RegisteredLibraries.h"
#include "engine/DeclarationLines.h"
#include "engine/clsPrint.h"
#include "qm/Failure.h"
#include "qm/typelib/TypeLibService.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

using namespace qm::cli;

int declarations(const std::string &file) {
    std::vector<qm::engine::DeclarationLine> lines;
    qm::typelib::TypeInfoService service;
    service.addLocator(qm::ui::registeredLibraryLocator());
    qm::engine::clsPrint engine(service);
    try {
        if (!engine.GetTypeLibInfo(file)) return Unreadable; // the engine has said why
        lines = qm::engine::libraryDeclarations(engine);
    } catch (const qm::Failure &failure) {
        return unreadable(failure.description());
    } catch (const std::exception &error) {
        return unreadable(file + ": " + error.what());
    }
    qm::cli::writeDeclarationLines(lines, std::cout);
    const int written = finishOutput();
    if (written != Success) return written;
    for (const std::string &warning : engine.readWarnings())
        std::cerr << "quillmark-doc: warning: " << qm::terminalSafe(warning) << '\n';
    // A member that could not be composed is missing from the lines, as a part the reader left out.
    const bool incomplete = !engine.readWarnings().empty() || qm::standardErrorReportCount() > 0;
    return incomplete ? ReadWithWarnings : Success;
}

} // namespace

int main(int argc, char *argv[]) {
    prepareProcess();
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty()) return wrongUsage("no call given");
    if (const auto done = runReadingCall(args)) return *done;
    const std::string &call = args.front();
    if (call == "declarations") {
        if (args.size() != 2) return wrongUsage("'declarations' takes exactly one FILE");
        return declarations(args[1]);
    }
    if (call == "document") {
        const auto parsed = parseDocumentArguments({args.begin() + 1, args.end()});
        if (!parsed) return wrongUsage(parsed.error().message);
        return runDocument(*parsed, argc, argv);
    }
    if (call == "diff") {
        const auto parsed = parseDiffArguments({args.begin() + 1, args.end()});
        if (!parsed) return wrongUsage(parsed.error().message);
        return runDiff(*parsed);
    }
    return wrongUsage("unknown call '" + call + "'");
}
