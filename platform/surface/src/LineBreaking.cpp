#include <qm/surface/LineBreaking.h>

#include <vector>

namespace qm::surface {

namespace {

qsizetype skipSpaces(QStringView text, qsizetype from) {
    while (from < text.size() && text[from] == u' ') ++from;
    return from;
}

QString withoutTrailingSpaces(QStringView text) {
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.left(end).toString();
}

} // namespace

TakenLine takeLine(QStringView rest, double available, bool fresh, const MeasureText &measure) {
    // Candidate breaks are the ends of words: before each run of spaces, and the end of the text.
    // Leading spaces belong to the first word, so an indented line keeps its indent. A line breaks
    // after the last candidate whose start measures no more than `available`; widths grow with
    // every word, so that is the candidate before the first one that does not fit.
    //
    // Measuring the start of the line at every candidate shaped a long line once per word. The
    // words' own widths (which a measuring font keeps) add up to nearly the width of the line, so
    // their sum says which candidate to measure first, and exact measures step from there.
    std::vector<qsizetype> ends;
    qsizetype scanned = 0; // where the search for the next word end goes on
    double estimate = 0;   // the words' own widths up to the last candidate found
    auto findNext = [&] {
        const qsizetype start = skipSpaces(rest, scanned);
        if (start >= rest.size()) return false;
        qsizetype wordEnd = start;
        while (wordEnd < rest.size() && rest[wordEnd] != u' ') ++wordEnd;
        estimate += measure(rest.mid(scanned, wordEnd - scanned));
        ends.push_back(wordEnd);
        scanned = wordEnd;
        return true;
    };
    qsizetype best = -1; // index of the candidate thought to be the break
    while (findNext() && estimate <= available) best = static_cast<qsizetype>(ends.size()) - 1;
    if (ends.empty()) {
        // Only spaces: they fit or not, but either way the input is used up.
        return {QString(), rest.size()};
    }
    const auto fits = [&](qsizetype candidate) {
        return measure(rest.left(ends[static_cast<std::size_t>(candidate)])) <= available;
    };
    if (best >= 0 && !fits(best)) {
        do --best;
        while (best >= 0 && !fits(best));
    } else {
        while ((best + 1 < static_cast<qsizetype>(ends.size()) || findNext()) && fits(best + 1)) ++best;
    }
    if (best >= 0) {
        const qsizetype bestEnd = ends[static_cast<std::size_t>(best)];
        return {withoutTrailingSpaces(rest.left(bestEnd)), skipSpaces(rest, bestEnd)};
    }
    if (!fresh) return {};

    qsizetype count = 1;
    const qsizetype wordStart = skipSpaces(rest, 0);
    while (wordStart + count < rest.size() && rest[wordStart + count] != u' ' &&
           measure(rest.left(wordStart + count + 1)) <= available)
        ++count;
    const qsizetype end = wordStart + count;
    return {rest.left(end).toString(), end};
}

} // namespace qm::surface
