#include "Calls.h"

#include "qm/TerminalText.h"

#include "CatalogueText.h"
#include "DumpJson.h"
#include "JsonWriter.h"
#include "LargeText.h"
#include "Registration.h"

#include "catalogue/Catalogue.h"
#include "catalogue/RegisteredLibraries.h"
#include "common/ProcedureTrace.h"
#include "qm/AtomicFile.h"
#include "qm/Failure.h"
#include "qm/registry/Registry.h"
#include "qm/typelib/TypeLibService.h"

#include <algorithm>
#include <csignal>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace qm::cli {

namespace {

constexpr std::string_view Usage =
    "Usage:\n"
    "  quillmark-doc dump FILE            print the type library as read, as JSON\n"
    "  quillmark-doc declarations FILE    print every declaration line the document paints\n"
    "  quillmark-doc catalogue            list the registered type libraries and controls\n"
    "  quillmark-doc register FILE        register a type library for this user\n"
    "  quillmark-doc unregister FILE      remove a type library from this user's registry\n"
    "  quillmark-doc document [FILE...] [--registered GUID[:VERSION]...]\n"
    "                [--since EARLIER] --format pdf|rtf|html|html-site|html-paged|html-pages|txt -o OUT\n"
    "                                     a whole document run, exported\n"
    "  quillmark-doc diff OLD NEW [--format text|json|sarif|junit|markdown] [--json]\n"
    "                [--suppressions FILE] [--policy] [--allow-incomplete]\n"
    "                                     compare two builds of a library; OLD and NEW are\n"
    "                                     each FILE or --registered GUID[:VERSION]\n"
    "  quillmark-doc --help               show this text\n"
    "\n"
    "Exit status: 0 success, 1 wrong usage, 2 an input cannot be read or the output not written,\n"
    "3 done, but a library was read with warnings or an error was reported while the output was\n"
    "composed (parts of it are missing; they are listed);\n"
    "diff: 0 nothing changed, 3 only compatible changes, 4 a change breaks compiled clients,\n"
    "5 compared, but a side could not be read whole (unless --allow-incomplete), 6 with --policy,\n"
    "a break without a new major version; 1 wrong usage, 2 a build or the suppression file\n"
    "cannot be read. Suppressed findings do not count.\n";

} // namespace

// With SIGXFSZ ignored, a write past the limit fails with EFBIG instead, which finishOutput then
// sees as a failed stream.
void prepareProcess() {
    // The headless command has no screen for error reports: they go to standard error, whether
    // or not the error-trace library is registered on this machine.
    qm::setErrorReporter(qm::standardErrorReporter());
    // Past a file size limit a write should fail with its reason, not end the program unseen.
    std::signal(SIGXFSZ, SIG_IGN);
    qm::removeTemporariesOnTermination();
}

int wrongUsage(const std::string &problem) {
    std::cerr << "quillmark-doc: " << qm::terminalSafe(problem) << "\n\n" << Usage;
    return WrongUsage;
}

int unreadable(const std::string &message) {
    std::cerr << "quillmark-doc: " << qm::terminalSafe(message) << '\n';
    return Unreadable;
}

// The flush comes before the test because buffered text may fail only when it is really written,
// for example on a full disk. A stream stays failed once a write has failed, so this one test at
// the end also catches earlier losses.
int finishOutput() {
    std::cout.flush();
    return std::cout ? Success : unreadable("cannot write to standard output");
}

namespace {

int dump(const std::string &file) {
    // Composed in memory first, so that a failure leaves no half-written JSON on the output.
    std::string text;
    // The JSON runs to about ten times the library's size: room made at once spares growing the
    // text step by step, each step copying it and touching fresh memory.
    std::error_code sizeError;
    // A library of 1 MiB gets room for 16 MiB; from 16 MiB upwards the room stays at 256 MiB, and
    // longer text still grows as needed. If the size cannot be read, nothing is reserved and
    // opening the file below is left to report the problem.
    if (const auto size = std::filesystem::file_size(file, sizeError); !sizeError)
        qm::cli::reserveLargeText(
            text, static_cast<std::size_t>(std::min<std::uintmax_t>(size * 16, std::uintmax_t{256} << 20)));
    try {
        qm::typelib::TypeInfoService service;
        service.addLocator(qm::ui::registeredLibraryLocator());
        const auto library = service.OpenLibraryFile(file);
        qm::cli::JsonWriter json(text);
        qm::cli::dumpLibrary(library, json);
    } catch (const qm::Failure &failure) {
        return unreadable(failure.description());
    } catch (const std::exception &error) {
        // The text of a standard exception need not name the file, so the path is put in front.
        return unreadable(file + ": " + error.what());
    }
    std::cout << text << '\n';
    return finishOutput();
}

// A hive that cannot be parsed is moved aside and reported; the user should hear of it.
void reportRegistryProblems() {
    qm::registry::Registry::instance().setProblemHandler(
        [](const std::string &message) { std::cerr << "quillmark-doc: " << qm::terminalSafe(message) << '\n'; });
}

int catalogue() {
    reportRegistryProblems();
    // writeCatalogue reads both shared lists, so both calls have to come before it.
    qm::ui::TypeLibraryList = qm::ui::GetTypeLibraries();
    qm::ui::GetControls();
    qm::cli::writeCatalogue(qm::ui::TypeLibraryList, qm::ui::ControlList, std::cout);
    return finishOutput();
}

// What registering the file means, read from the library itself; nullopt after saying why not.
std::optional<qm::cli::TypeLibRegistration> registrationFor(const std::string &file) {
    try {
        qm::typelib::TypeInfoService service;
        service.addLocator(qm::ui::registeredLibraryLocator());
        const auto library = service.OpenLibraryFile(file);
        // Without this check, a library with a null GUID would go on to registrationOf with
        // nothing to identify it.
        if (library.model().guid.isNull()) {
            unreadable(file + ": the library has no identifier (GUID) to be registered by");
            return std::nullopt;
        }
        return qm::cli::registrationOf(library, file);
    } catch (const qm::Failure &failure) {
        unreadable(failure.description());
    } catch (const std::exception &error) {
        unreadable(file + ": " + error.what());
    }
    return std::nullopt;
}

// Says why when the user hive cannot be written at all; a save that failed has told its reason to
// the problem handler already.
int cannotWriteRegistry(const std::string &file) {
    const qm::registry::Registry &registry = qm::registry::Registry::instance();
    const auto refusal = registry.writeRefusal(qm::registry::Root::CurrentUser);
    return unreadable("cannot write the registration of " + file + " to the user's registry" +
                      (refusal ? ": " + *refusal : " (" + registry.location().userHive.string() + ")"));
}

int registerLibrary(const std::string &file) {
    const auto registration = registrationFor(file);
    if (!registration) return Unreadable;
    reportRegistryProblems();
    return qm::cli::writeRegistration(*registration) ? Success : cannotWriteRegistry(file);
}

int unregisterLibrary(const std::string &file) {
    const auto registration = registrationFor(file);
    if (!registration) return Unreadable;
    reportRegistryProblems();
    switch (qm::cli::removeRegistration(*registration)) {
    case qm::cli::RemovalResult::Removed: return Success;
    case qm::cli::RemovalResult::NotRegistered:
        std::cerr << "quillmark-doc: "
                  << qm::terminalSafe(file + " (" + registration->guid + " version " + registration->version +
                                      ") is not registered for this user; nothing to remove")
                  << '\n';
        return Success;
    case qm::cli::RemovalResult::WriteFailed: break;
    }
    return cannotWriteRegistry(file);
}

} // namespace

// Needs at least one argument, since front() of an empty vector is undefined. The program's name
// is not among them: "dump a.tlb" arrives as two entries. The result is nullopt both for engine
// calls and for unknown words; isEngineCall tells them apart.
std::optional<int> runReadingCall(const std::vector<std::string> &args) {
    const std::string &call = args.front();
    if (call == "--help" || call == "-h") {
        std::cout << Usage;
        return finishOutput();
    }
    if (call == "dump") {
        if (args.size() != 2) return wrongUsage("'dump' takes exactly one FILE");
        return dump(args[1]);
    }
    if (call == "catalogue") {
        if (args.size() != 1) return wrongUsage("'catalogue' takes no FILE");
        return catalogue();
    }
    if (call == "register" || call == "unregister") {
        if (args.size() != 2) return wrongUsage("'" + call + "' takes exactly one FILE");
        return call == "register" ? registerLibrary(args[1]) : unregisterLibrary(args[1]);
    }
    return std::nullopt;
}

bool isEngineCall(const std::string &call) { return call == "document" || call == "declarations" || call == "diff"; }

} // namespace qm::cli
