#pragma once
// The web reference's style sheet: the page's layout (a sticky bar with the search, a sidebar, the
// text, the index table), dark and print variants, and one class for each font and colour the
// document's text categories use, with sizes made for a screen and colours that keep a contrast
// of at least 4.5:1 against the background of either theme.

#include <qm/surface/PageModel.h>

#include <string>
#include <vector>

namespace qm::surface::reference {

// The contrast ratio of two colours (1 to 21), as WCAG 2 defines it.
double contrastRatio(Rgb a, Rgb b);
// `color`, moved toward black (a light `background`) or white (a dark one) just far enough to
// have at least `ratio` against `background`; unchanged when it already has.
Rgb readableOn(Rgb color, Rgb background, double ratio = 4.5);

constexpr Rgb LightBackground = 0xFFFFFF;
constexpr Rgb DarkBackground = 0x221D1A; // #1a1d22, as the model stores colours (blue high)

class CategoryStyles {
public:
    // The class ("c3") of a run's font and colour; "" for the body's.
    const std::string &classOf(const TextRun &run);
    // Makes the font and colour of `run` the body's: its text needs no class.
    void setBody(const TextRun &run);
    std::string css() const;

private:
    struct Style {
        TextFont font;
        Rgb color = 0;
        std::string name;
    };
    std::vector<Style> styles_;
    std::size_t last_ = 0;
    bool hasBody_ = false;
    Style body_;
};

// The layout, themes and print rules every page shares.
const char *layoutCss();

} // namespace qm::surface::reference
