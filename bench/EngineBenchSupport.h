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

class EngineBenchProgram {
public:
    EngineBenchProgram(int &argc, char **argv) : application_(prepare(argc, argv), argv) {
        setErrorReporter(standardErrorReporter());
        qputenv("QUILLMARK_REGISTRY_DIR", registry_.path().toLocal8Bit());
        options::Options().LoadOptions();
        options::Options().ViewExportedFile = false;
        engine::LoadKeywords();
    }

    static int runBenchmarks(int &argc, char **argv) {
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    static int &prepare(int &argc, char **) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (const auto aliases = surface::installFontAliases(); !aliases)
            std::fprintf(stderr, "%s\n", aliases.error().message.c_str());
        return argc;
    }

    QGuiApplication application_;
    QTemporaryDir registry_;
};

} // namespace qm::bench
