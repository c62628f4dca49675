// The option model over its settings store: a load (every option read, each read first probing
// which root can be written) and a save (every option written), as start-up and the options
// dialog's OK run them, on a registry of the benchmark's own in a temporary folder. A save of
// unchanged options saves no file; a save after a change saves one.

#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"

#include "qm/registry/Registry.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>

namespace {

void BM_LoadOptions(benchmark::State &state) {
    for (auto _ : state) qm::options::Options().LoadOptions();
}
BENCHMARK(BM_LoadOptions)->Unit(benchmark::kMillisecond);

void BM_SaveOptions(benchmark::State &state) {
    for (auto _ : state) qm::options::Options().SaveOptions();
}
BENCHMARK(BM_SaveOptions)->Unit(benchmark::kMillisecond);

// As OK in the options dialog after a change: every round changes one option, so every round saves.
void BM_SaveChangedOptions(benchmark::State &state) {
    for (auto _ : state) {
        qm::options::Options().Columns = qm::options::Options().Columns == 2 ? 3 : 2;
        qm::options::Options().SaveOptions();
    }
}
BENCHMARK(BM_SaveChangedOptions)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
    // The default placement of the main window asks the screen's size.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    qm::setErrorReporter(qm::standardErrorReporter());
    QTemporaryDir registry;
    qputenv("QUILLMARK_REGISTRY_DIR", registry.path().toLocal8Bit());
    qm::registry::Registry::setInstance(
        std::make_unique<qm::registry::Registry>(qm::registry::RegistryLocation::fromEnvironment()));

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
