// Pages as plain text, the export of every format number that has no writer of its own.
#include "PlainTextExport.h"

#include <qm/surface/RtfWriter.h>

#include <QStringList>
#include <QStringView>

#include <utility>
#include <vector>

#include "OutputFile.h"

namespace qm::surface {

namespace {

// A run's text as the text export writes it, from `to` on; returns the end of what it wrote.
// Control characters, which a terminal would obey (ESC [2J clears it), are dropped as the HTML
// and RTF writers drop them; a TAB stays, a line break becomes a space (a form feed is the
// export's own page break).
char16_t *writeRunText(char16_t *to, QStringView text) {
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code == u'\n' || code == u'\r') *to++ = u' ';
        else if (code != u'\t' && (code < 0x20 || (code >= 0x7F && code <= 0x9F))) continue;
        else *to++ = code;
    }
    return to;
}

// The runs of a line as the export joins them: each run with the wrapped ends of its cell that
// later lines joined to it (empty unless the line is a row of cells).
struct LineRuns {
    std::vector<const TextRun *> runs;
    std::vector<QString> joined;

    void clear() {
        runs.clear();
        joined.clear();
    }
};

bool apart(const TextRun &previous, const TextRun &run) { return run.x - (previous.x + previous.width) > 1; }

// The text of a line of runs: runs that touch are one text; a gap between runs (table cells,
// tab stops) becomes a TAB.
QString runsText(const LineRuns &line) {
    // Written into a buffer as long as the line can be, then cut to what was written: growing the
    // string run by run checked and resized it for every run.
    qsizetype longest = 0;
    for (const TextRun *run : line.runs) longest += run->text.size() + 1;
    for (const QString &joined : line.joined) longest += joined.size();
    QString text(longest, Qt::Uninitialized);
    char16_t *const begin = reinterpret_cast<char16_t *>(text.data());
    char16_t *to = begin;
    for (std::size_t i = 0; i < line.runs.size(); ++i) {
        if (i > 0 && apart(*line.runs[i - 1], *line.runs[i])) *to++ = u'\t';
        to = writeRunText(to, line.runs[i]->text);
        if (i < line.joined.size()) to = writeRunText(to, line.joined[i]);
    }
    text.truncate(to - begin);
    return text;
}

// Whether runsText(line) holds a TAB, without writing it.
bool hasTab(const LineRuns &line) {
    for (std::size_t i = 0; i < line.runs.size(); ++i) {
        if (i > 0 && apart(*line.runs[i - 1], *line.runs[i])) return true;
        if (line.runs[i]->text.contains(u'\t')) return true;
        if (i < line.joined.size() && line.joined[i].contains(u'\t')) return true;
    }
    return false;
}

} // namespace

Expected<void> writePlainText(const std::vector<Page> &pages, const QString &path) {
    // One line per paragraph: lines that a wrap began are joined to the line above again, and a
    // code line's continuation mark is dropped with its wrap. A line made only of the wrapped
    // ends of table cells joins each to its cell in the row above, so that a cell reads as one
    // text and the row stays one row.
    QStringList out;
    // The runs of the last line written, while it may be a row of cells (runs apart, not a code
    // line's touching tokens).
    LineRuns row;
    LineRuns runs;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        if (i > 0) out << QStringLiteral("\f");
        row.clear();
        for (const std::vector<const TextRun *> &line : textLineRuns(pages[i])) {
            runs.clear();
            LineJoin join = LineJoin::None;
            bool allJoin = true;
            for (const TextRun *run : line) {
                if (runs.runs.empty() && isContinuationMark(*run)) {
                    join = LineJoin::Direct; // the mark's line continues the code line above
                    continue;
                }
                if (runs.runs.empty() && run->joinsPrevious != LineJoin::None) join = run->joinsPrevious;
                allJoin = allJoin && run->joinsPrevious != LineJoin::None;
                runs.runs.push_back(run);
            }
            if (allJoin && !runs.runs.empty() && hasTab(row)) {
                row.joined.resize(row.runs.size());
                for (const TextRun *run : runs.runs) {
                    // The cell above: the last of the row that starts at or left of this run.
                    std::size_t cell = 0;
                    for (std::size_t c = 0; c < row.runs.size(); ++c)
                        if (row.runs[c]->x <= run->x + 1) cell = c;
                    if (run->joinsPrevious == LineJoin::Space) row.joined[cell] += u' ';
                    row.joined[cell] += run->text;
                }
                out.back() = runsText(row);
                continue;
            }
            const QString text = runsText(runs);
            if (join != LineJoin::None && !out.isEmpty() && out.back() != QStringLiteral("\f")) {
                if (join == LineJoin::Space) out.back() += u' ';
                out.back() += text;
                row.clear();
            } else {
                out << text;
                std::swap(row, runs);
            }
        }
    }
    return writeOutputFile(path, out.join(u'\n').toUtf8().toStdString());
}

} // namespace qm::surface
