// LayoutCursor::RtfText: a cover sheet saved as RTF, read by RtfReader and written with the
// cursor's own text operations, so that it wraps, breaks pages and raises page events like any
// other text.
//
// The runs of a paragraph are wrapped here, one line at a time across the runs: as much of a run
// as fits goes on the line (InlineText), and the line is ended with an empty ParagraphText, which
// also aligns it. A line that a wrap began drops the spaces it starts with.
#include <qm/surface/LayoutCursor.h>

#include <qm/surface/Fonts.h>
#include <qm/surface/LineBreaking.h>
#include <qm/surface/RtfReader.h>

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <variant>

namespace qm::surface {

namespace {

TextFont saneFont(TextFont font, const QString &fallbackFamily) {
    if (std::isnan(font.pointSize)) font.pointSize = 12;
    font.pointSize = std::clamp(font.pointSize, RtfMinPointSize, RtfMaxPointSize);
    if (font.family.trimmed().isEmpty()) font.family = fallbackFamily;
    return font;
}

// Plain text: one paragraph per line, whatever the line ends; a final line end opens no paragraph.
QStringList plainParagraphs(const QString &text) {
    QString unified = text;
    unified.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    unified.replace(u'\r', u'\n');
    if (unified.isEmpty()) return {};
    if (unified.endsWith(u'\n')) unified.chop(1);
    return unified.split(u'\n');
}

qsizetype leadingSpaces(QStringView text) {
    qsizetype count = 0;
    while (count < text.size() && text[count] == u' ') ++count;
    return count;
}

qsizetype trailingSpaces(QStringView text) {
    qsizetype count = 0;
    while (count < text.size() && text[text.size() - 1 - count] == u' ') ++count;
    return count;
}

} // namespace

void LayoutCursor::RtfText(const QString &rtf) {
    if (!document_.isDocumentOpen()) return;
    const TextStyle saved = currentStyle();
    if (!looksLikeRtf(rtf)) {
        for (const QString &line : plainParagraphs(rtf)) ParagraphText(line);
        applyStyle(saved);
        return;
    }

    const RtfDocument document = readRtf(rtf, RtfDefaults{saved.font.family, saved.color});
    const auto hasRuns = [this] { return lineHeight_ > 0; };
    // Nothing on the line yet and the line at its start: a word too long for it is split rather
    // than moved to the next line.
    const auto freshLine = [this] { return lineHeight_ == 0 && x_ <= frame_.columnLeft(column_) + indentLeft_ + 0.5; };
    // Spaces that end a line are not part of it: they would push right and centred text off.
    const auto trimLineEnd = [this] {
        Page *page = document_.openPage();
        if (!page || lineHeight_ == 0 || page->ops.size() <= lineFirstOp_) return;
        auto *run = std::get_if<TextRun>(&page->ops.back());
        if (!run) return;
        const qsizetype end = run->text.size() - trailingSpaces(run->text);
        if (end == run->text.size()) return;
        if (end == 0) {
            x_ -= run->width;
            page->ops.pop_back();
            return;
        }
        const double width = fontMetrics(run->font).horizontalAdvance(run->text.left(end));
        x_ -= run->width - width;
        run->text.truncate(end);
        run->width = width;
    };
    const auto endRtfLine = [this, &trimLineEnd](double spaceAfter) {
        trimLineEnd();
        setSpaceAfter(spaceAfter);
        ParagraphText(QString());
    };

    for (const RtfParagraph &paragraph : document.paragraphs) {
        if (!document_.isDocumentOpen()) break; // a page handler may have ended the document
        setTextAlignment(paragraph.alignment);
        setLineSpacing(paragraph.lineSpacing);
        // Nothing written in the column yet: neither a page break nor space before is wanted.
        const bool columnUsed = hasRuns() || line_ > 1;
        if (paragraph.pageBreakBefore && columnUsed) {
            if (hasRuns()) endRtfLine(0);
            breakPage_();
        } else if (paragraph.spaceBefore > 0 && columnUsed && !hasRuns()) {
            y_ += paragraph.spaceBefore;
        }

        bool wrapped = false;        // the line began at a wrap
        bool afterPageBreak = false; // nothing but a page break since the line began
        for (const RtfItem &item : paragraph.items) {
            switch (item.kind) {
            case RtfItemKind::Text: {
                setFont(saneFont(item.font, saved.font.family));
                setTextColor(item.color);
                const QFontMetricsF metrics = fontMetrics(font_);
                const MeasureText measure = [&metrics](QStringView part) {
                    return metrics.horizontalAdvance(part.toString());
                };
                QStringView rest = item.text;
                bool brokeEmpty = false; // the last line ended with nothing taken from this run
                while (!rest.isEmpty()) {
                    if (wrapped && !hasRuns()) rest = rest.mid(leadingSpaces(rest));
                    if (rest.isEmpty()) break;
                    makeRoomForLine();
                    const double room = frame_.columnRight(column_) - x_;
                    const TakenLine taken = takeLine(rest, room, freshLine() || brokeEmpty, measure);
                    if (taken.consumed == 0) {
                        endRtfLine(0);
                        wrapped = true;
                        brokeEmpty = true;
                        continue;
                    }
                    brokeEmpty = false;
                    if (taken.consumed >= rest.size()) {
                        // The run ends on this line: written whole, so that its trailing spaces
                        // still part it from the next run, unless those spaces do not fit; then
                        // they are the line's end.
                        if (measure(rest) <= room) {
                            InlineText(rest.toString());
                        } else {
                            InlineText(taken.text);
                            if (hasRuns()) {
                                endRtfLine(0);
                                wrapped = true;
                            }
                        }
                        break;
                    }
                    InlineText(taken.text);
                    rest = rest.mid(taken.consumed);
                    endRtfLine(0);
                    wrapped = true;
                }
                afterPageBreak = false;
                break;
            }
            case RtfItemKind::Tab: {
                makeRoomForLine();
                const double left = frame_.columnLeft(column_);
                const double step = document.defaultTab;
                const double next = left + (std::floor((x_ - left) / step) + 1) * step;
                if (next <= frame_.columnRight(column_)) {
                    x_ = next;
                } else if (hasRuns()) {
                    endRtfLine(0);
                    wrapped = true;
                }
                afterPageBreak = false;
                break;
            }
            case RtfItemKind::LineBreak:
                setFont(saneFont(item.font, saved.font.family));
                endRtfLine(0);
                wrapped = false;
                break;
            case RtfItemKind::PageBreak:
                if (hasRuns()) endRtfLine(0);
                breakPage_();
                wrapped = false;
                afterPageBreak = true;
                break;
            }
        }
        // A page break that ends its paragraph leaves no empty line at the top of the next page.
        if (afterPageBreak && !hasRuns()) continue;
        if (!hasRuns()) setFont(saneFont(paragraph.markFont, saved.font.family));
        endRtfLine(paragraph.spaceAfter);
    }
    applyStyle(saved);
}

} // namespace qm::surface
