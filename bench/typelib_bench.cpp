// How fast a whole library is read through the type information service, composed into
// declarations and dumped as JSON. Run: build/bench/typelib_bench; the largest fixture always,
// Wine's mshtml.tlb (tens of thousands of members) when it is installed.

#include "DumpJson.h"
#include "JsonWriter.h"
#include "LargeText.h"
#include "common/ProcedureTrace.h"
#include "common/UserMessage.h"
#include "engine/DeclarationLines.h"
#include "engine/clsPrint.h"
#include "qm/typelib/TypeLibService.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace qm::typelib;

const std::string Prototypes = QM_FIXTURE_DIR "/typelib/prototypes.tlb";
const std::string WineMshtml = "/usr/lib/x86_64-linux-gnu/wine/x86_64-windows/mshtml.tlb";
const std::vector<std::string> SearchPath = {QM_SOURCE_DIR "/data/typelib"};

struct Tally {
    std::int64_t types = 0;
    std::int64_t members = 0; // declared members and member search items alike
    std::int64_t parameters = 0;
    std::int64_t failures = 0; // references that could not be followed
};

void follow(const TypeReference &type, Tally &tally) {
    benchmark::DoNotOptimize(type.VarType());
    benchmark::DoNotOptimize(type.BasicTypeName());
    try {
        // The name's characters: Google Benchmark 1.8 deprecates DoNotOptimize of a const reference.
        if (auto entry = type.TypeInfo()) benchmark::DoNotOptimize(entry->Name().data());
    } catch (const qm::Failure &) {
        ++tally.failures;
    }
}

void members(const std::vector<MemberEntry> &list, Tally &tally) {
    for (const MemberEntry &member : list) {
        ++tally.members;
        follow(member.ValueType(), tally);
        for (const ParameterEntry &parameter : member.ParameterList().Items()) {
            ++tally.parameters;
            follow(parameter.ValueType(), tally);
            benchmark::DoNotOptimize(parameter.DefaultValue());
        }
    }
}

// Everything a document asks of a library: each type's own members, and each type's member
// search with every item looked up by id.
Tally walk(const TypeLibraryInfo &library) {
    Tally tally;
    const auto typeCount = static_cast<std::int32_t>(library.model().types.size());
    for (std::int32_t index = 0; index < typeCount; ++index) {
        ++tally.types;
        const TypeEntry type = library.typeAt(index);
        members(type.MemberList(), tally);
        std::vector<MemberEntry> found;
        for (const MemberSearchItem &item : library.MembersOfType(index + 1).Items())
            found.push_back(library.MemberById(index + 1, item.MemberId(), item.InvokeKinds()));
        members(found, tally);
    }
    return tally;
}

bool available(benchmark::State &state, const std::string &path) {
    if (std::filesystem::is_regular_file(path)) return true;
    state.SkipWithError(("not installed: " + path).c_str());
    return false;
}

void report(benchmark::State &state, const Tally &perLibrary) {
    const auto iterations = static_cast<double>(state.iterations());
    state.SetItemsProcessed(state.iterations() * perLibrary.members);
    state.counters["members/s"] =
        benchmark::Counter(iterations * static_cast<double>(perLibrary.members), benchmark::Counter::kIsRate);
    state.counters["members"] = static_cast<double>(perLibrary.members);
    state.counters["types"] = static_cast<double>(perLibrary.types);
    state.counters["parameters"] = static_cast<double>(perLibrary.parameters);
    state.counters["unresolved"] = static_cast<double>(perLibrary.failures);
}

// Opening alone: reading the file into the model.
void OpenLibrary(benchmark::State &state, const std::string &path) {
    if (!available(state, path)) return;
    for (auto _ : state) {
        TypeInfoService service;
        service.setSearchPath(SearchPath);
        benchmark::DoNotOptimize(service.OpenLibraryFile(path).model().types.size());
    }
}

// Opening, then every type, member and parameter through the service.
void WalkLibrary(benchmark::State &state, const std::string &path) {
    if (!available(state, path)) return;
    Tally tally;
    for (auto _ : state) {
        TypeInfoService service;
        service.setSearchPath(SearchPath);
        tally = walk(service.OpenLibraryFile(path));
    }
    report(state, tally);
}

// Opening, then every declaration line the document writes, composed by the engine.
void ComposeDeclarations(benchmark::State &state, const std::string &path) {
    if (!available(state, path)) return;
    // Error reports and messages are counted, not printed.
    std::int64_t reports = 0;
    const qm::ErrorReporter previousReporter = qm::setErrorReporter([&](const qm::ErrorReport &) { ++reports; });
    const qm::MessagePresenter previousPresenter = qm::setMessagePresenter([&](const qm::UserMessage &) { ++reports; });
    Tally tally;
    std::int64_t lines = 0;
    for (auto _ : state) {
        TypeInfoService service;
        service.setSearchPath(SearchPath);
        qm::engine::clsPrint engine(service);
        if (!engine.GetTypeLibInfo(path)) {
            state.SkipWithError(("cannot open " + path).c_str());
            break;
        }
        lines = static_cast<std::int64_t>(qm::engine::libraryDeclarations(engine).size());
        benchmark::DoNotOptimize(lines);
        if (tally.types == 0) {
            // The members the document declares: the member searches of the listed types.
            state.PauseTiming();
            const TypeLibraryInfo &library = *engine.currentLibrary();
            for (const TypeListEntry &entry :
                 library.ListTypes(listfilter::Classes | listfilter::Enumerations | listfilter::Records)) {
                ++tally.types;
                tally.members += library.MembersOfType(entry.SearchKey).Count();
            }
            state.ResumeTiming();
        }
    }
    qm::setErrorReporter(previousReporter);
    qm::setMessagePresenter(previousPresenter);
    report(state, tally);
    state.counters["lines"] = static_cast<double>(lines);
    state.counters["reports"] = benchmark::Counter(static_cast<double>(reports), benchmark::Counter::kAvgIterations);
}

// Opening, then the library as `quillmark-doc dump` writes it: JSON composed in memory, into
// `room` bytes made first (none: the text grows as it is written).
void composeDump(benchmark::State &state, const std::string &path, std::size_t room) {
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::string text;
        if (room > 0) qm::cli::reserveLargeText(text, room);
        TypeInfoService service;
        service.setSearchPath(SearchPath);
        qm::cli::JsonWriter json(text);
        qm::cli::dumpLibrary(service.OpenLibraryFile(path), json);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(bytes));
    state.counters["json_MB"] = static_cast<double>(bytes) / 1e6;
}

void DumpLibrary(benchmark::State &state, const std::string &path) {
    if (available(state, path)) composeDump(state, path, 0);
}

// Reading and composing as `quillmark-doc dump` does, room for the text made first as it makes
// it: the part of the command that is neither process start-up nor writing the text out.
void DumpCommand(benchmark::State &state, const std::string &path) {
    if (available(state, path))
        composeDump(state, path, static_cast<std::size_t>(std::filesystem::file_size(path)) * 16);
}

BENCHMARK_CAPTURE(OpenLibrary, prototypes, Prototypes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(OpenLibrary, mshtml, WineMshtml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(WalkLibrary, prototypes, Prototypes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WalkLibrary, mshtml, WineMshtml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(ComposeDeclarations, prototypes, Prototypes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(ComposeDeclarations, mshtml, WineMshtml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DumpLibrary, prototypes, Prototypes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DumpLibrary, mshtml, WineMshtml)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(DumpCommand, prototypes, Prototypes)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(DumpCommand, mshtml, WineMshtml)->Unit(benchmark::kMillisecond);

} // namespace
