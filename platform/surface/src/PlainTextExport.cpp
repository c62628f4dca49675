// Pages as plain text, the export of every format number that has no writer of its own.
#include "PlainTextExport.h"

#include <qm/surface/RtfWriter.h>

#include <QStringList>

#include "OutputFile.h"

namespace qm::surface {

namespace {

// A run's text as the text export writes it: control characters, which a terminal would obey
// (ESC [2J clears it), are dropped as the HTML and RTF writers drop them; a TAB stays, a line
// break becomes a space (a form feed is the export's own page break).
QString plainTextOf(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\t') out += c;
        else if (code == u'\n' || code == u'\r') out += u' ';
        else if (code < 0x20 || (code >= 0x7F && code <= 0x9F)) continue;
        else out += c;
    }
    return out;
}

// The text of a line of runs: runs that touch are one text; a gap between runs (table cells,
// tab stops) becomes a TAB.
QString runsText(const std::vector<TextRun> &runs)
{
    QString text;
    const TextRun *previous = nullptr;
    for (const TextRun &run : runs) {
        if (previous && run.x - (previous->x + previous->width) > 1) text += u'\t';
        text += plainTextOf(run.text);
        previous = &run;
    }
    return text;
}

} // namespace

Expected<void> writePlainText(const std::vector<Page> &pages, const QString &path)
{
    // One line per paragraph: lines that a wrap began are joined to the line above again, and a
    // code line's continuation mark is dropped with its wrap. A line made only of the wrapped
    // ends of table cells joins each to its cell in the row above, so that a cell reads as one
    // text and the row stays one row.
    QStringList out;
    // The runs of the last line written, while it may be a row of cells (runs apart, not a code
    // line's touching tokens).
    std::vector<TextRun> row;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) out << QStringLiteral("\f");
        row.clear();
        for (const std::vector<TextRun> &line : textLines(pages[i])) {
            std::vector<TextRun> runs;
            LineJoin join = LineJoin::None;
            bool allJoin = true;
            for (const TextRun &run : line) {
                if (runs.empty() && isContinuationMark(run)) {
                    join = LineJoin::Direct; // the mark's line continues the code line above
                    continue;
                }
                if (runs.empty() && run.joinsPrevious != LineJoin::None) join = run.joinsPrevious;
                allJoin = allJoin && run.joinsPrevious != LineJoin::None;
                runs.push_back(run);
            }
            if (allJoin && !runs.empty() && runsText(row).contains(u'\t')) {
                for (const TextRun &run : runs) {
                    // The cell above: the last of the row that starts at or left of this run.
                    std::size_t cell = 0;
                    for (std::size_t c = 0; c < row.size(); ++c)
                        if (row[c].x <= run.x + 1) cell = c;
                    row[cell].text += (run.joinsPrevious == LineJoin::Space ? QStringLiteral(" ") : QString()) + run.text;
                }
                out.back() = runsText(row);
                continue;
            }
            const QString text = runsText(runs);
            if (join != LineJoin::None && !out.isEmpty() && out.back() != QStringLiteral("\f")) {
                out.back() += (join == LineJoin::Space ? QStringLiteral(" ") : QString()) + text;
                row.clear();
            } else {
                out << text;
                row = std::move(runs);
            }
        }
    }
    return writeOutputFile(path, out.join(u'\n').toUtf8().toStdString());
}

} // namespace qm::surface
