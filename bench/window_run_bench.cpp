// A preview run in the window against the same run without one: the generated library of 250
// classes documented with no window, then with the preview window shown in each zoom mode, so
// that what the event-loop yields, the progress updates and the preview painting cost shows as
// the difference. QT_QPA_PLATFORM picks the screen (offscreen unless set; xcb under Xvfb with a
// window manager measures what a user's display does).

#include "ComponentTree.h"
#include "KeywordTable.h"
#include "OptionModel.h"
#include "OutputSurfaces.h"
#include "PreviewPageView.h"
#include "PreviewWindow.h"
#include "ProcedureTrace.h"
#include "clsPrint.h"
#include "frmPreview.h"

#include "qm/surface/FontAliases.h"
#include "qm/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>
#include <QTemporaryDir>

#include <memory>
#include <string>

namespace {

const std::string Library = QM_SOURCE_DIR "/bench/data/bench250.tlb";

// One preview run of the library; with a zoom mode, in a shown preview window in that mode.
int previewRun(int zoomMode)
{
    qm::output::OutputSurfaces surfaces;
    qm::output::PreviewWindow model(surfaces.preview());
    std::unique_ptr<qm::output::frmPreview> window;
    if (zoomMode >= 0) {
        qm::options::Options.ZoomMode = zoomMode;
        qm::options::Options.Zoom = 50;
        window = std::make_unique<qm::output::frmPreview>(model);
        window->resize(1200, 900);
    }
    qm::typelib::TypeInfoService service;
    service.setSearchPath({QM_SOURCE_DIR "/data/typelib"});
    qm::engine::clsPrint engine(service);
    engine.setPreviewWindow(&model);
    qm::ui::ComponentNodes nodes;
    qm::ui::LoadComponentTree(nodes);
    engine.ProcessObjects(nodes, true, {Library});
    QApplication::processEvents(); // the last paint belongs to the run as a user sees it
    return surfaces.preview().PageCount();
}

void BM_HeadlessRun(benchmark::State &state)
{
    int pages = 0;
    for (auto _ : state) pages = previewRun(-1);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowRun(benchmark::State &state)
{
    const int mode = static_cast<int>(state.range(0));
    state.SetLabel(qm::output::frmPreview::ZoomModeNames[mode]);
    int pages = 0;
    for (auto _ : state) pages = previewRun(mode);
    state.counters["pages"] = pages;
}
BENCHMARK(BM_WindowRun)->DenseRange(0, qm::output::PreviewPageView::ModeCount - 1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qm::surface::installFontAliases();
    QApplication application(argc, argv);
    qm::setErrorReporter(qm::standardErrorReporter());
    QTemporaryDir registry;
    qputenv("QUILLMARK_REGISTRY_DIR", registry.path().toLocal8Bit());
    qm::options::Options.LoadOptions();
    qm::options::Options.ViewExportedFile = false;
    qm::options::Options.CoverSheetFileName = " ";
    qm::engine::LoadKeywords();

    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
