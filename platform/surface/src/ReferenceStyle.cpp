/*
 * Turns the fonts and colours met in the text into CSS classes and joins them to a fixed layout.
 * setBody names the style that needs no class, classOf hands out class names while the text is
 * written, and css writes a rule for each style collected so far, so it has to come after the last
 * text. Each colour is written twice, for the light and the dark theme, moved by readableOn as far
 * as its contrast needs. Colours are numbers with red in the lowest byte.
 */
#include "ReferenceStyle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace qm::surface::reference {

namespace {

// The code blocks' backgrounds: text on them must be as readable as on the page.
constexpr Rgb LightCode = 0xF6F4F3; // #f3f4f6
// Both constants repeat the --code values in layoutCss, as LightBackground and DarkBackground
// repeat --bg. Change one without the other and the contrast is computed against a colour the page
// does not show.
constexpr Rgb DarkCode = 0x2E2723;  // #23272e

// One channel as linear light from 0 to 1, by the curve WCAG's luminance uses; `shift` is 0 for
// red, 8 for green, 16 for blue.
double channel(Rgb rgb, int shift) {
    const double c = static_cast<double>((rgb >> shift) & 0xFFu) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(Rgb rgb) { return 0.2126 * channel(rgb, 0) + 0.7152 * channel(rgb, 8) + 0.0722 * channel(rgb, 16); }

Rgb mix(Rgb from, Rgb to, double t) {
    Rgb out = 0;
    // For t from 0 to 1 each result stays within 0 to 255, so no channel spills into the next. A
    // channel of 200 moved toward 0 by 0.05 becomes 190.
    for (int shift = 0; shift <= 16; shift += 8) {
        const double a = (from >> shift) & 0xFFu, b = (to >> shift) & 0xFFu;
        out |= static_cast<Rgb>(std::lround(a + (b - a) * t)) << shift;
    }
    return out;
}

std::string cssColor(Rgb rgb) {
    // Room for the hash sign, six digits and the terminating zero. Red sits lowest, so 0x221D1A
    // prints as "#1a1d22".
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "#%02x%02x%02x", rgb & 0xFFu, (rgb >> 8) & 0xFFu, (rgb >> 16) & 0xFFu);
    return buffer;
}

// Readable on the page and on a code block of one theme: moved until it is on both, as the one
// it shows least well on changes while it moves. A little above the limit, as browsers round.
Rgb themed(Rgb color, bool dark) {
    // Both light backgrounds push toward black and both dark ones toward white, so a later pass
    // does not undo what an earlier one gained.
    const Rgb page = dark ? DarkBackground : LightBackground;
    const Rgb code = dark ? DarkCode : LightCode;
    Rgb readable = color;
    for (int round = 0; round < 4; ++round) readable = readableOn(readableOn(readable, page, 4.6), code, 4.6);
    return readable;
}

std::string family(const QString &name) {
    QString clean = name;
    // The name goes between single quotes in CSS that the one-file page holds in a style element;
    // a quote, a backslash or an angle bracket left in it could end the string or the element
    // early.
    clean.remove(QChar(u'"')).remove(QChar(u'\'')).remove(QChar(u'\\')).remove(QChar(u';'));
    clean.remove(QChar(u'{')).remove(QChar(u'}')).remove(QChar(u'<')).remove(QChar(u'>')).remove(QChar(u'&'));
    const QString lower = clean.toLower();
    const char *generic = "sans-serif";
    // The order of the tests matters: "DejaVu Sans Mono" is caught here as monospace, while "MS
    // Sans Serif" fails the serif test because of its "sans" and stays sans-serif.
    if (lower.contains(QLatin1String("courier")) || lower.contains(QLatin1String("mono")) ||
        lower.contains(QLatin1String("consol")))
        generic = "monospace";
    else if ((lower.contains(QLatin1String("times")) || lower.contains(QLatin1String("serif")) ||
              lower.contains(QLatin1String("georgia")) || lower.contains(QLatin1String("roman"))) &&
             !lower.contains(QLatin1String("sans")))
        generic = "serif";
    else if (lower.contains(QLatin1String("comic"))) generic = "cursive";
    return "'" + clean.toUtf8().toStdString() + "'," + generic;
}

std::string number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3g", value);
    return buffer;
}

} // namespace

double contrastRatio(Rgb a, Rgb b) {
    const double la = luminance(a), lb = luminance(b);
    // The lighter colour goes on top, so the order of the arguments makes no difference; black on
    // white gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

Rgb readableOn(Rgb color, Rgb background, double ratio) {
    if (contrastRatio(color, background) >= ratio) return color;
    // At a luminance of 0.18 black and white contrast about equally: 0.23 / 0.05 = 4.6 for black,
    // 1.05 / 0.23 = 4.57 for white. Above it black has more room, below it white.
    const Rgb toward = luminance(background) > 0.18 ? 0x000000 : 0xFFFFFF;
    // Steps of 5 %, and the first that suffices is taken. Step 20 is plain black or white, which
    // is returned even when it falls short, as with a ratio of 10 on a mid grey.
    for (int step = 1; step <= 20; ++step) {
        const Rgb moved = mix(color, toward, step / 20.0);
        if (contrastRatio(moved, background) >= ratio) return moved;
    }
    return toward;
}

const std::string &CategoryStyles::classOf(const TextRun &run) {
    static const std::string none;
    if (hasBody_ && body_.color == run.color && body_.font == run.font) return none;
    if (last_ < styles_.size() && styles_[last_].color == run.color && styles_[last_].font == run.font)
        return styles_[last_].name;
    for (std::size_t i = 0; i < styles_.size(); ++i)
        if (styles_[i].color == run.color && styles_[i].font == run.font) return styles_[last_ = i].name;
    // The name is the style's place in the list: "c0", "c1" and so on. Adding a style may move the
    // list in memory, so a reference returned earlier must not be used after this; a name needed
    // for longer has to be copied.
    styles_.push_back(Style{run.font, run.color, "c" + std::to_string(styles_.size())});
    last_ = styles_.size() - 1;
    return styles_.back().name;
}

// Belongs before the first classOf: a style that already has a class keeps its rule, and text
// written with it keeps the class.
void CategoryStyles::setBody(const TextRun &run) {
    body_ = Style{run.font, run.color, {}};
    hasBody_ = true;
}

std::string CategoryStyles::css() const {
    const double bodyPoints = hasBody_ && body_.font.pointSize > 0 ? body_.font.pointSize : 10.0;
    const auto declarations = [&](const Style &style, bool withSize) {
        std::string out = "font-family:" + family(style.font.family);
        if (withSize) {
            // Sizes relative to the page's 16 px (rem, so that a category inside another does not
            // shrink twice): a category twice the body's size is not shown twice as large on a
            // screen (headings have sizes of their own), and none is smaller than 14 px.
            const double ratio = std::clamp(style.font.pointSize / bodyPoints, 0.875, 1.125);
            // A text of 8 points on a body of 10 gives 0.8, raised to 0.875rem or 14 px; 20 points
            // give 2, cut to 1.125rem or 18 px. A ratio within 0.01 of 1 writes no size.
            if (std::abs(ratio - 1.0) > 0.01) out += ";font-size:" + number(ratio) + "rem";
        }
        out += style.font.bold ? ";font-weight:bold" : ";font-weight:normal";
        // Every property set either way: a category inside the body's text must not inherit the
        // body's italics.
        out += style.font.italic ? ";font-style:italic" : ";font-style:normal";
        if (style.font.underline) out += ";text-decoration:underline";
        else if (style.font.strikethrough) out += ";text-decoration:line-through";
        return out;
    };
    // The categories follow the layout, yet layout rules such as "main h1[class]" outrank a single
    // class and so keep the headings' sizes.
    std::string out = layoutCss();
    std::string dark;
    // The body's category is the text's, not the bar's, the contents' or the index's: those keep
    // the page's own colours.
    if (hasBody_) {
        out += "main{font-family:" + family(body_.font.family) + "}\nmain p,main pre,main h4{" +
               declarations(body_, false) + ";color:" + cssColor(themed(body_.color, false)) + "}\n";
        dark += "main p,main pre,main h4{color:" + cssColor(themed(body_.color, true)) + "}\n";
    }
    for (const Style &style : styles_) {
        out += "." + style.name + "{" + declarations(style, true) + ";color:" + cssColor(themed(style.color, false)) +
               "}\n";
        dark += "." + style.name + "{color:" + cssColor(themed(style.color, true)) + "}\n";
    }
    // The dark colours use the same selectors as the light ones and win by coming later.
    out += "@media screen and (prefers-color-scheme:dark){\n" + dark + "}\n";
    out += "@media print{main,main *{color:#000!important}}\n";
    return out;
}

// Some sizes hang together: the bar is 3.25rem high, the sidebar starts right below it, and the
// scroll padding of 4.5rem keeps a heading reached by a link from hiding under it. Up to a width
// of 800 px the sidebar shows only while the body has the class "menu".
const char *layoutCss() {
    return R"css(:root{--bg:#fff;--fg:#1b1b1b;--muted:#595959;--side:#f5f6f8;--line:#d5d9df;--mark:#dce6fa;--code:#f3f4f6}
@media screen and (prefers-color-scheme:dark){:root{--bg:#1a1d22;--fg:#e4e6e9;--muted:#a9afb8;--side:#20242a;--line:#3b4048;--mark:#2e3d58;--code:#23272e}}
*{box-sizing:border-box}
html{scroll-padding-top:4.5rem}
body{margin:0;background:var(--bg);color:var(--fg);font-size:16px;line-height:1.5}
#bar{position:sticky;top:0;z-index:3;display:flex;gap:.75rem;align-items:center;height:3.25rem;padding:0 1rem;background:var(--bg);color:var(--fg);border-bottom:1px solid var(--line);font-family:sans-serif}
#bar .home{font-weight:bold;white-space:nowrap;overflow:hidden;text-overflow:ellipsis;max-width:22rem;text-decoration:none}
#search{position:relative;flex:1;max-width:36rem;margin:0}
#q{width:100%;font:inherit;font-size:1rem;padding:.3rem .5rem;border:1px solid var(--line);border-radius:4px;background:var(--bg);color:var(--fg)}
#results{position:absolute;left:0;right:0;top:100%;margin:.25rem 0 0;padding:0;list-style:none;background:var(--bg);color:var(--fg);border:1px solid var(--line);box-shadow:0 4px 14px rgba(0,0,0,.25);max-height:70vh;overflow-y:auto}
#results[hidden]{display:none}
#results li{padding:.3rem .6rem}
#results li.on{background:var(--mark)}
#results a{text-decoration:none;display:block}
#results .k,#results .more{color:var(--muted);font-size:.875rem}
#bar button,#bar .top{font:inherit;font-size:.95rem;color:var(--fg);background:var(--side);border:1px solid var(--line);border-radius:4px;padding:.25rem .6rem;text-decoration:none;white-space:nowrap}
#menu{display:none}
.layout{display:flex;align-items:flex-start}
#side{position:sticky;top:3.25rem;flex:0 0 18rem;width:18rem;height:calc(100vh - 3.25rem);overflow-y:auto;padding:.75rem .5rem 2rem .75rem;background:var(--side);color:var(--fg);font-size:15px;line-height:1.4;border-right:1px solid var(--line)}
#side ul{list-style:none;margin:0;padding:0 0 0 .8rem}
#side>ul{padding:0}
#side summary{cursor:pointer;font-weight:bold;font-family:sans-serif}
#side a{color:var(--fg);text-decoration:none;display:block;overflow:hidden;text-overflow:ellipsis;white-space:nowrap;padding:0 .25rem;font-weight:normal}
#side a[aria-current]{background:var(--mark);font-weight:bold}
main{flex:1;min-width:0;max-width:75rem;padding:.5rem 2rem 4rem}
main h1,main h1[class]{font-size:2rem}
main h2,main h2[class]{font-size:1.55rem;border-bottom:1px solid var(--line);padding-bottom:.2em}
main h3,main h3[class]{font-size:1.3rem;margin-top:2em}
main h4,main h4[class]{font-size:1.05rem;margin:1.1em 0 .25em}
h1,h2,h3,h4{line-height:1.25;margin:1.4em 0 .5em;overflow-wrap:anywhere}
a{color:inherit;text-decoration:underline;text-decoration-thickness:1px;text-underline-offset:2px}
a.p,.m>h4::after{margin-left:.35em;color:var(--muted);text-decoration:none;font-weight:normal;font-style:normal;font-size:max(.85em,14px)}
.m>h4::after{content:"#";cursor:pointer}
.kind,.path,.path a{color:var(--muted);font-size:.875rem;font-weight:normal;font-style:normal;font-family:sans-serif}
.kind{margin-right:.45em;text-transform:uppercase;letter-spacing:.04em}
p{margin:.3em 0;overflow-wrap:anywhere}
pre{margin:.35em 0;padding:.45em .7em;background:var(--code);border-radius:4px;white-space:pre-wrap;overflow-wrap:anywhere;font-family:inherit;font-size:inherit}
code{font-family:inherit}
.m{margin:0 0 .9em}
.xref{margin:1.2em 0 0;padding:.5em .8em;border-left:3px solid var(--line)}
.xref dt{font-weight:bold;font-family:sans-serif;font-size:.9rem;color:var(--muted)}
.xref dd{margin:0 0 .5em}
.index{border-collapse:collapse;width:100%}
.index th,.index td{text-align:left;padding:.1em 1em .1em 0;vertical-align:top;overflow-wrap:anywhere}
.index th{border-bottom:1px solid var(--line);font-family:sans-serif}
.contents ul,ul.types{list-style:none;margin:.15em 0;padding-left:1.25rem}
.contents>ul{padding-left:0}
@media (min-width:1024px){.index td{white-space:nowrap}}
@media (max-width:800px){#side{display:none;position:fixed;top:3.25rem;left:0;z-index:2;width:85vw;height:calc(100vh - 3.25rem)}
body.menu #side{display:block}#menu{display:inline-block}main{padding:.5rem 1rem 3rem}#bar{padding:0 .5rem;gap:.5rem}#bar .home{display:none}}
@media print{#bar,#side{display:none}main{padding:0;max-width:none}body{background:#fff;color:#000}
.m,pre,tr,.xref{break-inside:avoid}h2,h3,h4{break-after:avoid}a{text-decoration:none}a.p,.m>h4::after{display:none}pre{background:none;padding:0}}
)css";
}

} // namespace qm::surface::reference
