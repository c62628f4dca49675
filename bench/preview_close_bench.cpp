// What a user waits for when a large preview ends: the program's own window hierarchy (as its
// main builds it) previews a generated library of mshtml.tlb's size (benchlarge, some 380 pages),
// then (1) the preview window is closed and the time until the main window has painted again is
// taken, and (2) the main window is closed and the windows and their objects are destroyed, as
// the program does at exit. Each iteration previews afresh and only the close is timed.
// QT_QPA_PLATFORM picks the screen (offscreen unless set; xcb under Xvfb with a window manager
// measures what a user's display does).

#include "EngineBenchSupport.h"
#include "common/ProcedureTrace.h"
#include "mainwindow/ComponentTreeView.h"
#include "mainwindow/frmMain.h"
#include "options/OptionModel.h"
#include "output/windows/frmPreview.h"
#include "program/ProgramWindows.h"

#include "qm/registry/Registry.h"
#include "qm/surface/FontAliases.h"
#include "qm/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTreeWidgetItem>

#include <cstdio>
#include <memory>
#include <string>

namespace {

const std::string LibraryId = "{7E57B000-0000-4000-8000-000000000000}";
const std::string Library = QM_SOURCE_DIR "/bench/data/benchlarge.tlb";

// Registers the library in the benchmark's own registry, so that the main window's tree lists it.
void registerLibrary() {
    using namespace qm::registry;
    Registry &registry = Registry::instance();
    const std::string key = "TypeLib\\" + LibraryId + "\\1.0";
    registry.createKey(Root::ClassesRoot, key + "\\0\\win32");
    registry.setValue(Root::ClassesRoot, key, "", Value::string("Benchmark Library"));
    registry.setValue(Root::ClassesRoot, key + "\\0\\win32", "", Value::string(Library));
}

// Counts the paint events a widget receives.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget &widget) { widget.installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

// The program started, the library ticked in its tree and previewed to its last page.
std::unique_ptr<qm::program::ProgramWindows> previewedProgram() {
    auto program = std::make_unique<qm::program::ProgramWindows>(qm::ui::MainWindowSettings{0, false});
    qm::ui::frmMain &main = program->mainWindow();
    QTreeWidgetItem *branch = main.trwObjects()->itemOf("TypeLibraries");
    if (branch == nullptr || branch->childCount() != 1) return nullptr;
    branch->setExpanded(true);
    branch->child(0)->setCheckState(0, Qt::Checked);
    main.tbMain_ButtonClick(QStringLiteral("Preview"));
    QApplication::processEvents();
    return program;
}

double seconds(const QElapsedTimer &clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e9; }

// Closing the preview window until the main window has painted again; "whole" is the close with
// everything it does after that paint (the options saved).
void BM_ClosePreviewUntilMainPaints(benchmark::State &state) {
    int pages = 0;
    double whole = 0;
    for (auto _ : state) {
        auto program = previewedProgram();
        if (!program) {
            state.SkipWithError("the library is not listed in the main window's tree");
            return;
        }
        pages = program->surfaces().preview().PageCount();
        PaintCounter counter(program->mainWindow());
        double untilPaint = -1;
        QElapsedTimer clock;
        clock.start();
        program->previewWindow().close();
        if (counter.paints > 0) untilPaint = seconds(clock);
        while (counter.paints == 0 && clock.elapsed() < 10000) QApplication::processEvents(QEventLoop::AllEvents, 10);
        if (untilPaint < 0) untilPaint = seconds(clock);
        QApplication::processEvents();
        whole += seconds(clock);
        state.SetIterationTime(untilPaint);
        program.reset();
    }
    state.counters["pages"] = pages;
    state.counters["whole_close_ms"] = benchmark::Counter(whole * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ClosePreviewUntilMainPaints)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The shut-down at exit after a preview that was closed: the main window closed (its placement
// and options saved, every other window closed) and the windows with their objects destroyed.
void BM_ShutDownAfterPreview(benchmark::State &state) {
    double closing = 0;
    for (auto _ : state) {
        auto program = previewedProgram();
        if (!program) {
            state.SkipWithError("the library is not listed in the main window's tree");
            return;
        }
        program->previewWindow().close();
        QApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        program->mainWindow().close();
        closing += seconds(clock);
        program.reset();
        QApplication::processEvents();
        state.SetIterationTime(seconds(clock));
    }
    state.counters["main_close_ms"] = benchmark::Counter(closing * 1000, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ShutDownAfterPreview)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char **argv) {
    QApplication application(qm::bench::prepareBenchProgram(argc), argv);
    qm::setErrorReporter(qm::standardErrorReporter());
    QTemporaryDir registryFolder;
    qputenv("QUILLMARK_REGISTRY_DIR", registryFolder.path().toLocal8Bit());
    auto location = qm::registry::RegistryLocation::fromEnvironment();
    location.winePrefix.reset(); // the machine's own libraries stay out of the tree
    qm::registry::Registry::setInstance(std::make_unique<qm::registry::Registry>(location));
    registerLibrary();
    qm::options::Options().LoadOptions();
    qm::options::Options().PrintIndex = false;
    qm::options::Options().ViewExportedFile = false;
    qm::options::Options().CoverSheetFileName = " ";

    return qm::bench::runBenchmarks(argc, argv);
}
