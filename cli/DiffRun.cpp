/*
 * Runs the comparison of two type library builds from argument list to exit status.
 * parseDiffArguments turns the words after "diff" into a request, and runDiff carries it out:
 * suppressions are read, each build is resolved to a file and opened, the two engines are
 * compared, and suppressions and the optional version policy are applied. The outcome then gets
 * its status and is written in the chosen format. The report goes to standard output, while
 * warnings and reasons for failure go to standard error, so a machine-readable report stays
 * unmixed.
 */
#include "DiffRun.h"

#include "qm/TerminalText.h"

#include "DiffReport.h"
#include "DiffSuppressions.h"

#include "catalogue/RegisteredLibraries.h"
#include "engine/LibraryComparison.h"
#include "engine/clsPrint.h"
#include "qm/Failure.h"
#include "qm/typelib/TypeLibService.h"

#include <iostream>
#include <memory>

namespace qm::cli {

namespace {

// Shares one number space with the statuses in DiffRun.h (0 and 3 to 6), so it must stay different
// from all of them.
constexpr int Unreadable = 2;

// Returns the status so that runDiff can report and leave in one statement; fileOf and open call
// it for the message alone and signal failure through their own result.
int unreadable(const std::string &message) {
    std::cerr << "quillmark-doc: " << qm::terminalSafe(message) << '\n';
    return Unreadable;
}

// Splits at the first colon. Without a colon, substr takes the whole text and version stays unset,
// meaning no particular version; with a trailing colon the version is present but empty, which
// parseVersion later refuses.
std::optional<DiffInput> registeredInput(const std::string &selection) {
    const auto colon = selection.find(':');
    DiffInput input;
    input.guid = selection.substr(0, colon);
    if (colon != std::string::npos) input.version = selection.substr(colon + 1);
    const auto guid = typelib::Guid::parse(input.guid);
    if (!guid) return std::nullopt;
    // Stores the parsed form rather than the typed one, so messages and the later lookup use one
    // spelling.
    input.guid = guid->toString();
    return input;
}

std::string describe(const DiffInput &input) {
    if (!input.file.empty()) return input.file;
    return input.guid + (input.version ? " version " + *input.version : "");
}

// "1.a" as the registry writes versions: two hexadecimal parts.
std::optional<std::pair<std::uint16_t, std::uint16_t>> parseVersion(const std::string &text) {
    const auto dot = text.find('.');
    // Both parts must be present: "15", ".5" and "1." all end here.
    if (dot == std::string::npos || dot == 0 || dot + 1 == text.size()) return std::nullopt;
    // stoul throws when a part has no digits or does not fit an unsigned long; both count as no
    // version.
    try {
        std::size_t used = 0;
        const unsigned long major = std::stoul(text.substr(0, dot), &used, 16);
        // stoul stops quietly at the first character it cannot use, so the count must cover the
        // whole part. For "1g.0" it uses 1 character while the dot is at 2.
        if (used != dot) return std::nullopt;
        const unsigned long minor = std::stoul(text.substr(dot + 1), &used, 16);
        // The same check for the second part also refuses a second dot: in "1.2.3" it uses 1 of 3
        // characters. The range is tested before the casts below, since 10000 (hexadecimal) would
        // otherwise wrap to 0. "1.a" passes and gives 1 and 10.
        if (used != text.size() - dot - 1 || major > 0xFFFF || minor > 0xFFFF) return std::nullopt;
        return std::pair{static_cast<std::uint16_t>(major), static_cast<std::uint16_t>(minor)};
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

// The file that registration names for the input; nullopt after saying why not.
std::optional<std::string> fileOf(const DiffInput &input) {
    if (!input.file.empty()) return input.file;
    typelib::ImportedLibrary wanted;
    wanted.guid = *typelib::Guid::parse(input.guid);
    if (input.version) {
        const auto version = parseVersion(*input.version);
        if (!version) {
            unreadable("'" + *input.version + "' is not a version (major.minor)");
            return std::nullopt;
        }
        std::tie(wanted.majorVersion, wanted.minorVersion) = *version;
    }
    if (auto file = ui::registeredLibraryLocator()(wanted)) return file;
    unreadable("nothing is registered as " + describe(input));
    return std::nullopt;
}

// One build, opened by an engine of its own so that each composes its own declarations.
struct OpenedBuild {
    typelib::TypeInfoService service;
    std::unique_ptr<engine::clsPrint> engine;
    std::string file; // the file read, also for a registered build
};

bool open(const DiffInput &input, OpenedBuild &build) {
    const auto file = fileOf(input);
    if (!file) return false;
    build.file = *file;
    build.service.addLocator(ui::registeredLibraryLocator());
    build.engine = std::make_unique<engine::clsPrint>(build.service);
    if (!build.engine->GetTypeLibInfo(*file)) return false; // the engine has said why
    const auto &library = *build.engine->currentLibrary();
    if (input.version) {
        const auto version = parseVersion(*input.version);
        // The locator may answer with another build than the one asked for, so the version found
        // in the library itself decides. The parts are compared as numbers: "1.0a" and "1.a" ask
        // for the same build.
        if (library.model().majorVersion != version->first || library.model().minorVersion != version->second) {
            unreadable("nothing is registered as " + describe(input) + " (the nearest registered build is " + *file +
                       ")");
            return false;
        }
    }
    // What the reader had to leave out is part of the report too; standard error keeps saying it
    // for a person who reads only that.
    for (const std::string &warning : library.model().warnings)
        std::cerr << "quillmark-doc: " << qm::terminalSafe(*file + ": " + warning) << '\n';
    return true;
}

} // namespace

namespace {

// Names are matched exactly, so "JSON" is unknown.
std::optional<DiffFormat> formatNamed(const std::string &name) {
    if (name == "text") return DiffFormat::Text;
    if (name == "json") return DiffFormat::Json;
    if (name == "sarif") return DiffFormat::Sarif;
    if (name == "junit") return DiffFormat::Junit;
    if (name == "markdown") return DiffFormat::Markdown;
    return std::nullopt;
}

// The first condition that holds wins, so the order is the ranking: an incomplete comparison with
// breaks gives 5, not 4, and a violated policy gives 6 even though there are breaks too. It must
// run after suppressions are applied, as accepted findings are not to count.
int statusOf(const DiffOutcome &outcome) {
    const compare::Comparison &comparison = outcome.comparison;
    if (!comparison.complete() && !outcome.allowIncomplete) return IncompleteComparison;
    if (outcome.policy && outcome.policy->violated()) return PolicyViolated;
    if (comparison.breaks()) return BreakingChanges;
    if (comparison.count(compare::Impact::Compatible) != 0) return CompatibleChanges;
    return NoChanges;
}

void writeReport(DiffFormat format, const DiffOutcome &outcome) {
    switch (format) {
    case DiffFormat::Text: writeDiffText(outcome, std::cout); break;
    case DiffFormat::Json: writeDiffJson(outcome, std::cout); break;
    case DiffFormat::Sarif: writeDiffSarif(outcome, std::cout); break;
    case DiffFormat::Junit: writeDiffJunit(outcome, std::cout); break;
    case DiffFormat::Markdown: writeDiffMarkdown(outcome, std::cout); break;
    }
}

} // namespace

Expected<DiffRequest> parseDiffArguments(const std::vector<std::string> &args) {
    DiffRequest request;
    std::vector<DiffInput> inputs;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string &arg = args[i];
        if (arg == "--json") {
            request.format = DiffFormat::Json;
        } else if (arg == "--format") {
            if (i + 1 >= args.size()) return Error{"--format needs text, json, sarif, junit or markdown"};
            // The increment consumes the value, so the loop does not take it for an input; args[i]
            // in the next message is then the value, while arg is still the option.
            const auto format = formatNamed(args[++i]);
            if (!format) return Error{"unknown report format '" + args[i] + "' (text, json, sarif, junit, markdown)"};
            request.format = *format;
        } else if (arg == "--allow-incomplete") {
            request.allowIncomplete = true;
        } else if (arg == "--policy") {
            request.policy = true;
        } else if (arg == "--suppressions") {
            // An empty name is refused because an empty string in the request means no suppression
            // file.
            if (i + 1 >= args.size() || args[i + 1].empty()) return Error{"--suppressions needs a FILE"};
            request.suppressions = args[++i];
        } else if (arg == "--registered") {
            if (i + 1 >= args.size()) return Error{"--registered needs GUID[:VERSION]"};
            const auto input = registeredInput(args[++i]);
            if (!input) return Error{"'" + args[i] + "' is not GUID[:VERSION]"};
            inputs.push_back(*input);
        } else if (arg.starts_with("-") && arg != "-") {
            return Error{"unknown option '" + arg + "'"};
        } else {
            inputs.push_back(DiffInput{arg, "", std::nullopt});
        }
    }
    // Files and registered libraries share one list, so the two kinds can be mixed and their order
    // on the command line alone decides which is older.
    if (inputs.size() != 2) return Error{"'diff' compares exactly two builds: OLD NEW"};
    request.older = inputs[0];
    request.newer = inputs[1];
    return request;
}

int runDiff(const DiffRequest &request) {
    // The suppressions first: a mistake in them is found before the libraries are read.
    std::vector<Suppression> suppressions;
    if (!request.suppressions.empty()) {
        auto read = readSuppressions(request.suppressions);
        if (!read) return unreadable(read.error().message);
        suppressions = std::move(*read);
    }
    OpenedBuild older, newer;
    // The older build is opened first; if that fails, the newer one is not tried and only the
    // first reason is printed.
    if (!open(request.older, older) || !open(request.newer, newer)) return Unreadable;
    compare::Comparison comparison;
    try {
        comparison = compare::compareLibraries(*older.engine, *newer.engine);
    } catch (const Failure &failure) {
        return unreadable(failure.description());
    }
    DiffOutcome outcome{{describe(request.older), older.file, *older.engine->currentLibrary()},
                        {describe(request.newer), newer.file, *newer.engine->currentLibrary()},
                        std::move(comparison),
                        {},
                        {},
                        std::nullopt,
                        request.allowIncomplete,
                        0};
    // Takes the accepted changes out of the comparison in place, so the policy check, the status
    // and the report below see only what remains.
    outcome.suppressed = applySuppressions(suppressions, outcome.comparison.changes, outcome.stale);
    if (request.policy) {
        const auto &a = outcome.older.library.model(), &b = outcome.newer.library.model();
        outcome.policy = checkVersionPolicy(b.name, {a.majorVersion, a.minorVersion}, {b.majorVersion, b.minorVersion},
                                            outcome.comparison.changes);
        // A policy finding may be accepted like any other; what is left unmatched then is stale.
        std::vector<Suppression> unmatched;
        // Only suppressions that matched no change are tried on the policy findings. The leftovers
        // need a vector of their own, because applySuppressions appends to its last argument while
        // still reading its first.
        for (SuppressedChange &s : applySuppressions(outcome.stale, outcome.policy->findings, unmatched))
            outcome.suppressed.push_back(std::move(s));
        outcome.stale = std::move(unmatched);
    }
    // Set before the report is written, so that the writers receive the final status with the
    // outcome.
    outcome.status = statusOf(outcome);
    writeReport(request.format, outcome);
    std::cout.flush();
    // The flush forces buffered text out, so a full disk or closed pipe shows in the stream state
    // here and gives 2 instead of a status for a report that never arrived whole.
    if (!std::cout) return unreadable("cannot write to standard output");
    return outcome.status;
}

} // namespace qm::cli
