// A preview run in the window against the same run without one: the generated library of 250
// classes documented with no window, then with the preview window shown in each zoom mode, so
// that what the event-loop yields, the progress updates and the preview painting cost shows as
// the difference. QT_QPA_PLATFORM picks the screen (offscreen unless set; xcb under Xvfb with a
// window manager measures what a user's display does).

#include "catalogue/ComponentTree.h"
#include "EngineBenchSupport.h"
#include "engine/clsPrint.h"
#include "options/OptionModel.h"
#include "output/OutputSurfaces.h"
#include "output/PreviewFind.h"
#include "output/PreviewWindow.h"
#include "output/windows/PreviewPageView.h"
#include "output/windows/frmPreview.h"

#include "qm/surface/Surface.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QComboBox>

#include <memory>
#include <string>

namespace {

const std::string Library = QM_SOURCE_DIR "/bench/data/bench250.tlb";

// The preview window's model with the engine over it, and with a zoom mode, the preview window
// shown in that mode; made once, so that the runs measure the run and not the window's making.
class PreviewRuns {
public:
    explicit PreviewRuns(int zoomMode) {
        service_.setSearchPath({QM_SOURCE_DIR "/data/typelib"});
        engine_.setPreviewWindow(&model_);
        qm::ui::LoadComponentTree(nodes_);
        if (zoomMode < 0) return;
        qm::options::Options().ZoomMode = zoomMode;
        qm::options::Options().Zoom = 50;
        window_ = std::make_unique<qm::output::frmPreview>(model_);
        window_->resize(1200, 900);
    }
    // One preview run of `library`; the pages it wrote.
    int run(const std::string &library = Library) {
        engine_.ProcessObjects(nodes_, true, {library});
        QApplication::processEvents(); // the last paint belongs to the run as a user sees it
        return surfaces_.preview().PageCount();
    }
    const qm::surface::Surface &surface() { return surfaces_.preview(); }

private:
    qm::output::OutputSurfaces surfaces_;
    qm::output::PreviewWindow model_{surfaces_.preview()};
    qm::typelib::TypeInfoService service_;
    qm::engine::clsPrint engine_{service_};
    qm::ui::ComponentNodes nodes_;
    std::unique_ptr<qm::output::frmPreview> window_;
};

void BM_HeadlessRun(benchmark::State &state) {
    PreviewRuns runs(-1);
    int pages = 0;
    for (auto _ : state) pages = runs.run();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_HeadlessRun)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_WindowRun(benchmark::State &state) {
    const int mode = static_cast<int>(state.range(0));
    state.SetLabel(qm::output::frmPreview::ZoomModeNames[mode]);
    PreviewRuns runs(mode);
    runs.run(); // shows the window
    int pages = 0;
    for (auto _ : state) pages = runs.run();
    state.counters["pages"] = pages;
}
BENCHMARK(BM_WindowRun)
    ->DenseRange(0, qm::output::PreviewPageView::ModeCount - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The preview's find over a document of some 1 900 pages (500 classes): a name found once near
// its end, and a word found on nearly every page. Each search reads every page's text afresh,
// which is what Enter costs after the text was changed.
void BM_FindInDocument(benchmark::State &state) {
    static const char *const Texts[] = {"Thing480", "Property"};
    const QString text = QString::fromLatin1(Texts[state.range(0)]);
    state.SetLabel(text.toStdString());
    PreviewRuns runs(-1);
    const int pages = runs.run(QM_SOURCE_DIR "/bench/data/bench500.tlb");
    std::size_t hits = 0;
    for (auto _ : state) {
        hits = qm::output::findInPages(runs.surface().pages(), text).size();
        benchmark::DoNotOptimize(hits);
    }
    state.counters["pages"] = pages;
    state.counters["hits"] = static_cast<double>(hits);
}
BENCHMARK(BM_FindInDocument)->DenseRange(0, 1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char **argv) {
    qm::bench::EngineBenchProgram<QApplication> program(argc, argv);
    qm::options::Options().CoverSheetFileName = " ";
    return program.runBenchmarks(argc, argv);
}
