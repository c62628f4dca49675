#pragma once
// What the progress windows show, kept apart from their widgets so that a run without a screen
// drives the same state: frmProgress with its three lines (component, class, member), two bars
// and the page count, and frmIndexProgress with its message and word lines and one bar. A
// window that shows the state sets `changed`, which runs after every change; every change also
// lets pending window messages run, which is where the Cancel buttons are seen.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

struct ProgressBar {
    std::int32_t minimum = 1;
    std::int32_t maximum = 2;
    std::int32_t value = 1;
    bool visible = false;
    std::int32_t step = 1; // the next value ShowProgress gives
};

// The bar routines for any bar (the index window's among them). Failures are cleared silently.
void StartBarProgress(ProgressBar &bar, std::int32_t count); // 1 to count + 1 (at least 2), shown at 1
void SetBarProgress(ProgressBar &bar, std::int32_t value);   // only below the maximum
void EndBarProgress(ProgressBar &bar);

class ProgressWindow {
public:
    enum Level : int { LevelComponent = 0, LevelClass = 1, LevelMember = 2 };

    bool loaded = false;
    bool visible = false;
    std::array<std::string, 3> lines; // lblComponent, lblClass, lblMember
    std::array<ProgressBar, 3> bars;  // 1 pbrClass, 2 pbrMember; 0 unused
    std::string pageText;             // lblProgressPage, "3 of 12"
    std::function<void()> changed;

    void Load();   // shown, with empty lines and hidden bars
    void Unload(); // hidden
    void UpdateStatusComponent(int level, const std::string &name);
    void StartProgress(int bar, std::int32_t count);
    void ShowProgress(int bar);
    void EndProgress(int bar);
    // The page and page count of ActivePrinter; `page` 0 does nothing, none means PreviewPage.
    void UpdateStatusPage(std::optional<std::int32_t> page = std::nullopt);
    void cmdAbort_Click(); // Cancel: the run stops

private:
    void refresh();
};

class IndexProgressWindow {
public:
    bool visible = false;
    std::string message = "Generating an index";
    std::string wordLine;
    ProgressBar bar;
    std::function<void()> changed;

    void Show();
    void Hide();
    void setMessage(const std::string &text);
    void setWordLine(const std::string &text); // lets pending window messages run
    void cmdCancel_Click();

private:
    void refresh();
};

} // namespace qm::output
