#include <qm/surface/LineBreaking.h>

namespace qm::surface {

namespace {

qsizetype skipSpaces(QStringView text, qsizetype from)
{
    while (from < text.size() && text[from] == u' ') ++from;
    return from;
}

QString withoutTrailingSpaces(QStringView text)
{
    qsizetype end = text.size();
    while (end > 0 && text[end - 1] == u' ') --end;
    return text.left(end).toString();
}

} // namespace

TakenLine takeLine(QStringView rest, double available, bool fresh, const MeasureText &measure)
{
    // Candidate breaks are the ends of words: before each run of spaces, and the end of the text.
    // Leading spaces belong to the first word, so an indented line keeps its indent.
    qsizetype bestEnd = -1;
    qsizetype position = skipSpaces(rest, 0);
    while (position < rest.size()) {
        qsizetype wordEnd = position;
        while (wordEnd < rest.size() && rest[wordEnd] != u' ') ++wordEnd;
        if (measure(rest.left(wordEnd)) > available) break;
        bestEnd = wordEnd;
        position = skipSpaces(rest, wordEnd);
    }
    if (position >= rest.size() && bestEnd < 0) {
        // Only spaces: they fit or not, but either way the input is used up.
        return {QString(), rest.size()};
    }
    if (bestEnd >= 0) return {withoutTrailingSpaces(rest.left(bestEnd)), skipSpaces(rest, bestEnd)};
    if (!fresh) return {};

    qsizetype count = 1;
    const qsizetype wordStart = skipSpaces(rest, 0);
    while (wordStart + count < rest.size() && rest[wordStart + count] != u' '
           && measure(rest.left(wordStart + count + 1)) <= available)
        ++count;
    const qsizetype end = wordStart + count;
    return {rest.left(end).toString(), end};
}

} // namespace qm::surface
