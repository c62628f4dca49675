#pragma once
// Printer set-up: the options applied to a rendering surface in one fixed order before any
// document is written, and the named text styles through which every text category gets its font.
// Everything here writes to ActivePrinter (RunState.h), which InitialisePrinter sets.

#include <cstdint>
#include <string>

namespace qm::surface {
class Surface;
}

namespace qm::output {

// Applies the options to `surface` and makes it the ActivePrinter. A printer name the surface
// refuses falls back to the default printer; any other failure is reported and ends the set-up.
void InitialisePrinter(surface::Surface &surface);

// The text font of ActivePrinter; black whatever `color` when printing in monochrome. Failures
// are cleared silently.
void SetFont(const std::string &name, double size, std::int32_t color, bool bold, bool italic, bool underline);
// The text font of a font category ("Keyword Text" and so on); `flag` is accepted and not used.
void SetFonts(const std::string &category, bool flag = false);
// Stores the category's font as the named style of that name, and all fourteen in their order.
void DefineTextStyle(const std::string &category);
void DefineTextStyles();
// Switches to the category's style; a style not defined changes nothing.
void ApplyTextStyle(const std::string &category);

// Shows the print dialog of ActivePrinter; true, with the page range chosen, when the user
// confirmed. `windowHandle` names the window the dialog belongs to and is not needed here.
bool GetPrintParameters(std::intptr_t windowHandle, std::int32_t &firstPage, std::int32_t &lastPage);

// The line spacing in percent for the option's value (1 single, 2 one and a half, 3 double,
// 4 half); single for any other value.
int lineSpacingPercent(std::int32_t option);

// The control name of the options dialog's sample surface, which keeps its own zoom.
inline constexpr const char *SampleSurfaceName = "Vp";

} // namespace qm::output
