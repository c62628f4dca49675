#pragma once
// What the surface tests share: reading the text runs and lines back out of a page.

#include <qm/surface/PageModel.h>
#include <qm/surface/Surface.h>

#include <QString>
#include <QStringList>

#include <variant>
#include <vector>

namespace qm::surface::testing {

inline std::vector<TextRun> textRuns(const Page &page)
{
    std::vector<TextRun> runs;
    for (const DrawOp &op : page.ops)
        if (const auto *run = std::get_if<TextRun>(&op)) runs.push_back(*run);
    return runs;
}

inline std::vector<LineOp> lines(const Page &page)
{
    std::vector<LineOp> found;
    for (const DrawOp &op : page.ops)
        if (const auto *line = std::get_if<LineOp>(&op)) found.push_back(*line);
    return found;
}

// Text of every run on every page, joined by single spaces, to compare with what was written.
inline QString allText(const Surface &surface)
{
    QStringList parts;
    for (const Page &page : surface.pages())
        for (const TextRun &run : textRuns(page)) parts << run.text;
    return parts.join(u' ');
}

} // namespace qm::surface::testing
