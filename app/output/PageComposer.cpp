#include "output/PageComposer.h"

#include "common/ProcedureTrace.h"
#include "options/OptionModel.h"
#include "output/PrinterSetup.h"
#include "output/RunState.h"

#include "qm/surface/Surface.h"

#include <cmath>
#include <exception>

namespace qm::output {

namespace {

constexpr std::int32_t ColorModeMonochrome = 1;
constexpr double HeadingIndentStep = 180;

// Half-way counts round to even, as every whole-number conversion of the program does.
long roundHalfEven(double value) { return std::lrint(value); }

// A split point that does not fall between the halves of a surrogate pair.
qsizetype safeSplit(const QString &text, qsizetype count) {
    if (count > 0 && count < text.size() && text[count].isLowSurrogate()) ++count;
    return count;
}

} // namespace

void NewPageOrColumn(surface::Surface &surface, bool forcePage) {
    if (surface.CurrentLine() < 2 && surface.CurrentColumn() < 2) return;
    surface.setCurrentLine(1);
    if (!forcePage && surface.Columns() > 1 && surface.CurrentColumn() < surface.Columns()) surface.BreakColumn();
    else surface.BreakPage();
}

void PageComposer::NewPageOrColumn(std::int16_t forcePage) {
    try {
        if (run().ActivePrinter) output::NewPageOrColumn(*run().ActivePrinter, forcePage != 0);
    } catch (const std::exception &) {
        // The run goes on where it is.
    }
}

void PageComposer::PrintParagraph(const std::string &text) {
    if (run().CancelRequested == CancelFlagSet || !run().ActivePrinter) return;
    try {
        surface::Surface &surface = *run().ActivePrinter;
        const QString paragraph = QString::fromStdString(text);
        surface.MeasureParagraphText(paragraph);
        const double y = surface.CurrentY();
        const double h = surface.MeasuredHeight() * 2;
        if (y + h > surface.PageHeight() - surface.MarginBottom()) {
            NewPageOrColumn(0);
            surface.LoadTextArea();
            surface.setCurrentX(surface.RectLeft());
        }
        surface.ParagraphText(paragraph);
    } catch (const std::exception &) {
        // The paragraph is lost, the run is not.
    }
}

void PageComposer::PrintHeading(std::int16_t level, const std::string &text, int outline) {
    ProcedureTrace trace("clsPrint", "PrintHeading");
    runReported(trace, [&] {
        ApplyTextStyle("Heading " + std::to_string(level) + " Text");
        if (!run().ActivePrinter) throw Failure(91, "Object variable or With block variable not set");
        surface::Surface &surface = *run().ActivePrinter;
        surface.LoadTextArea();
        if (options::Options().ColorMode == ColorModeMonochrome) surface.setTextColor(0);
        surface.setCurrentY(surface.CurrentY() + surface.MeasureHeight(QStringLiteral("Tg")) / 2);
        surface.setCurrentX(surface.RectLeft() + (level * HeadingIndentStep - HeadingIndentStep));
        surface.setOutlineLevel(outline > 0 ? outline : level);
        PrintParagraph(text);
        surface.setOutlineLevel(0); // also when the paragraph wrote nothing
        surface.setIndentLeft(level * HeadingIndentStep);
    });
}

void PageComposer::startContinuationLine(surface::Surface &surface) const {
    // The mark belongs to no link: only the wrapped word's own pieces lead anywhere.
    const QString link = surface.Link();
    surface.setLink(QString());
    struct RestoreLink {
        surface::Surface &surface;
        QString link;
        ~RestoreLink() { surface.setLink(link); }
    } restore{surface, link};
    surface.ParagraphText(QString());
    surface.LoadTextArea();
    surface.ContinueParagraph();
    if (!ContinuationMarks) return;
    const QString mark(QChar{ContinuationMark});
    surface.setCurrentX(surface.RectLeft() + HangingIndent - surface.MeasureWidth(mark));

    const surface::TextFont saved = surface.font();
    const surface::Rgb savedColor = surface.TextColor();
    surface::TextFont markFont = saved;
    markFont.family = QString::fromLatin1(ContinuationMarkFont);
    markFont.pointSize = ContinuationMarkSize;
    markFont.italic = false;
    markFont.underline = false;
    markFont.strikethrough = false;
    surface.setFont(markFont);
    surface.setTextColor(0);
    surface.InlineText(mark);

    surface::TextFont restored = saved;
    restored.pointSize = static_cast<double>(roundHalfEven(saved.pointSize));
    surface.setFont(restored);
    surface.setTextColor(savedColor);
    surface.setCurrentX(surface.CurrentX() + surface.MeasureWidth(QStringLiteral(" ")) + surface.MeasureWidth(mark));
}

void PageComposer::DrawText(const std::string &text) {
    if (text.empty() || run().CancelRequested != 0 || !run().ActivePrinter) return;
    try {
        surface::Surface &surface = *run().ActivePrinter;
        QString rest = QString::fromStdString(text);
        // One pass per output line: the loop ends because every pass writes at least one
        // character or moves to a fresh line, and a fresh line always takes one.
        bool freshLine = false;
        while (!rest.isEmpty()) {
            surface.LoadTextArea();
            const double lineWidth = surface.RectRight() - surface.RectLeft();
            const double usable = lineWidth - HangingIndent;
            const double remaining = surface.RectRight() - surface.CurrentX();
            const double width = surface.MeasureWidth(rest);
            if (width <= remaining) {
                surface.InlineText(rest);
                return;
            }
            if (width < usable) {
                startContinuationLine(surface);
                surface.InlineText(rest);
                return;
            }
            const double wWidth = surface.MeasureWidth(QStringLiteral("W"));
            long count = wWidth > 0 ? roundHalfEven(remaining / wWidth) : 0;
            if (count < 1) {
                if (!freshLine) {
                    startContinuationLine(surface);
                    freshLine = true;
                    continue;
                }
                count = 1; // a column narrower than one "W" still takes a character per line
            }
            const qsizetype split = safeSplit(rest, std::min<qsizetype>(count, rest.size()));
            surface.InlineText(rest.left(split));
            rest.remove(0, split);
            freshLine = false;
        }
    } catch (const std::exception &) {
        // What was written stays; the rest of the token is dropped.
    }
}

} // namespace qm::output
