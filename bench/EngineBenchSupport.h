#pragma once
// What the engine benchmarks share: a program as quillmark-doc starts it (offscreen GUI
// application with our font aliases, reports to standard error, the options a new user has from
// a registry of the benchmark's own, the keyword table), and Google Benchmark's own main.

#include "common/ProcedureTrace.h"
#include "engine/KeywordTable.h"
#include "options/OptionModel.h"

#include "qm/surface/FontAliases.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>

namespace qm::bench {

// The platform and fonts every benchmark program runs with: offscreen unless QT_QPA_PLATFORM
// names another, and our font aliases. Called before the application is made; gives back argc
// for the application's constructor.
inline int &prepareBenchProgram(int &argc) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    if (const auto aliases = surface::installFontAliases(); !aliases)
        std::fprintf(stderr, "%s\n", aliases.error().message.c_str());
    return argc;
}

// Google Benchmark's own main.
inline int runBenchmarks(int &argc, char **argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// `Application` is QGuiApplication for the engine alone, QApplication where windows are shown.
template <class Application = QGuiApplication>
class EngineBenchProgram {
public:
    EngineBenchProgram(int &argc, char **argv) : application_(prepareBenchProgram(argc), argv) {
        setErrorReporter(standardErrorReporter());
        qputenv("QUILLMARK_REGISTRY_DIR", registry_.path().toLocal8Bit());
        options::Options().LoadOptions();
        options::Options().ViewExportedFile = false;
        engine::LoadKeywords();
    }

    static int runBenchmarks(int &argc, char **argv) { return bench::runBenchmarks(argc, argv); }

private:
    Application application_;
    QTemporaryDir registry_;
};

} // namespace qm::bench
