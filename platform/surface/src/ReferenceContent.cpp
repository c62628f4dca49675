/*
 * Rebuilds a structured Content from laid-out pages. Pages are read in order and split into lines;
 * a line first begins the places and blocks of the navigation targets on it, then its text goes
 * into a paragraph or an index row, or is dropped, as the current mode says. That mode, the
 * current library, chapter and type, and the open paragraph carry over from line to line and from
 * page to page, so the order of reading matters. Kinds and cross references are worked out at the
 * end, since they look up places and index rows that may come later in the document.
 */
#include "ReferenceContent.h"

#include "PageExtras.h"

#include <qm/surface/RtfWriter.h>

#include <algorithm>
#include <array>

namespace qm::surface::reference {

namespace {

// A gap wider than this between two runs of a line (twips) is a tab or a table's cell edge: the
// text keeps a space there.
constexpr double GapTwips = 30.0;

// Position plays no part, so two runs on either side of a wide gap can still become one piece.
bool sameStyle(const TextRun &a, const TextRun &b) { return a.color == b.color && a.font == b.font; }

// Members have level 0 but sit below types (3), so they sort as 4.
int rank(int level) { return level == 0 ? 4 : level; }

// The part after the last slash picks the row: "core/enums" at level 3 gives "Enum", at level 0
// "Constant". A key without a slash is compared whole, as lastIndexOf gives -1 and mid then starts
// at 0.
QString fallbackKind(const QString &chapterKey, int level) {
    const QString section = chapterKey.mid(chapterKey.lastIndexOf(u'/') + 1);
    static const std::array<std::array<const char *, 3>, 6> kinds{{{"enums", "Enum", "Constant"},
                                                                   {"types", "Type", "Field"},
                                                                   {"aliases", "Alias", "Alias"},
                                                                   {"classes", "Class", "Member"},
                                                                   {"interfaces", "Interface", "Member"},
                                                                   {"modules", "Module", "Member"}}};
    for (const auto &[name, type, member] : kinds)
        if (section == QLatin1String(name)) return QLatin1String(level == 3 ? type : member);
    // No row fits the section, so the level alone decides.
    return QLatin1String(level == 1 ? "Library" : level == 2 ? "Chapter" : "Member");
}

class Builder {
public:
    // Serves one call per Builder: the content is moved out at the end, and a member is not moved
    // by a plain return.
    Content build(const std::vector<Page> &pages) {
        for (const Page &page : pages) readPage(page);
        finish();
        return std::move(content_);
    }

private:
    // Normal collects paragraphs, Index collects table rows, Skip drops the text. Only targets of
    // level 1 and 2 change the mode.
    enum class Mode { Normal, Index, Skip };

    // Walks rules and lines side by side. The rule iterator only moves forward, so both lists must
    // come in reading order: by column, then down the page. A rule in column 0 lies before any
    // line of column 1, whatever its height.
    void readPage(const Page &page) {
        const std::vector<HorizontalRule> rules = horizontalRules(page);
        auto rule = rules.begin();
        for (const std::vector<const TextRun *> &line : textLineRuns(page)) {
            const int column = columnAt(page.geometry, line.front()->x);
            for (; rule != rules.end() &&
                   (rule->column < column || (rule->column == column && rule->y < line.front()->baseline));
                 ++rule)
                boundary_ = true;
            readLine(page, line);
        }
        // Rules below the last line still count, for the first line of the next page.
        if (rule != rules.end()) boundary_ = true;
    }

    void readLine(const Page &page, const std::vector<const TextRun *> &line) {
        std::vector<const NavTarget *> targets;
        // A run names its targets as a range of the page's list: firstTarget 5 with targetCount 2
        // means entries 5 and 6. A negative firstTarget means none, and an index past the list's
        // end is passed over.
        for (const TextRun *run : line)
            for (std::int32_t i = run->firstTarget; run->firstTarget >= 0 && i < run->firstTarget + run->targetCount;
                 ++i)
                if (static_cast<std::size_t>(i) < page.targets.size())
                    targets.push_back(&page.targets[static_cast<std::size_t>(i)]);
        // Outer places must begin before inner ones, because begin() takes the parent from the
        // places begun so far. Levels 0, 3, 2 on one line are begun as 2, 3, 0; targets of equal
        // level keep their order.
        std::stable_sort(targets.begin(), targets.end(),
                         [](const NavTarget *a, const NavTarget *b) { return rank(a->level) < rank(b->level); });
        const bool blank =
            std::all_of(line.begin(), line.end(), [](const TextRun *run) { return run->text.trimmed().isEmpty(); });
        // A blank line that carries a target goes on, as it still has a place to begin.
        if (blank && targets.empty()) {
            boundary_ = true;
            return;
        }
        for (const NavTarget *target : targets) begin(*target);
        if (mode_ == Mode::Skip) return;
        if (mode_ == Mode::Index) {
            // A line with targets in Index mode has begun its block above; its text is not read as
            // a row.
            if (targets.empty()) indexLine(line);
            return;
        }
        const TextRun *first = firstText(line);
        // The boundary is not asked here, so a paragraph that wraps across a page goes on even
        // when a rule lies between its halves. Without targets the line is not blank, so `first`
        // is set.
        const bool continues = targets.empty() && paragraph_ && first && first->joinsPrevious != LineJoin::None;
        if (!continues) {
            // A heading's line goes to the block its targets began; a member's lines go to its
            // block until a blank line or a rule ends it (a code line's member has one line).
            const bool memberGoesOn =
                member_ && !boundary_ && !(codeChapter_ && !content_.blocks.back().paragraphs.empty());
            // A block made here keeps the defaults, Text and no place, so member_ turns false with
            // it. A line with no target that follows a code line's member therefore gets a Text
            // block of its own.
            Block *into = (!targets.empty() && opened_) || memberGoesOn ? &content_.blocks.back()
                                                                        : &content_.blocks.emplace_back();
            // Taken anew each time, since adding a paragraph may move the earlier ones in memory.
            paragraph_ = &into->paragraphs.emplace_back();
            member_ = into->kind == BlockKind::Member;
        }
        append(*paragraph_, line, continues);
        opened_ = false;
        boundary_ = false;
    }

    // The run that says how the line joins the one above: a wrapped code line begins with its
    // continuation mark, and the mark carries the join.
    static const TextRun *firstText(const std::vector<const TextRun *> &line) {
        // Only empty text is passed over; a run of spaces counts and its join decides.
        for (const TextRun *run : line)
            if (!run->text.isEmpty()) return run;
        return nullptr;
    }

    // A target begins its block; a member's block takes the lines that follow until a blank line.
    void begin(const NavTarget &target) {
        // The index is read before the entry is added, so it is the new entry's own.
        const int placeIndex = static_cast<int>(content_.places.size());
        Place &place = content_.places.emplace_back();
        place.target = &target;
        // emplace keeps the first entry, so when a key comes twice, lookups find the earlier
        // place.
        content_.placeOf.emplace(target.key, placeIndex);
        BlockKind kind = BlockKind::Member;
        switch (target.level) {
        case 1:
            // The "contents" target still gets a place but no block, and its lines are dropped
            // until a level 2 target or another level 1 target sets a new mode.
            mode_ = target.key == QLatin1String("contents") ? Mode::Skip : Mode::Normal;
            library_ = placeIndex;
            // Cleared so that what follows is not hung under a chapter or type of the library
            // before.
            chapter_ = type_ = -1;
            kind = BlockKind::Library;
            break;
        case 2:
            mode_ = target.key.endsWith(QLatin1String("/index")) ? Mode::Index : Mode::Normal;
            codeChapter_ = isCodeChapter(target.key);
            place.parent = library_;
            chapter_ = placeIndex;
            type_ = -1;
            kind = mode_ == Mode::Index ? BlockKind::Index : BlockKind::Chapter;
            // Each index has its own header line, from which the columns are read again.
            columns_.clear();
            break;
        case 3:
            place.parent = chapter_;
            type_ = placeIndex;
            kind = BlockKind::Type;
            break;
        // Level 0 ends up here. A member outside any type hangs under its chapter.
        default: place.parent = type_ >= 0 ? type_ : chapter_; break;
        }
        // The place keeps block -1, which says that it has no block.
        if (mode_ == Mode::Skip) return;
        place.block = static_cast<int>(content_.blocks.size());
        Block &block = content_.blocks.emplace_back();
        block.kind = kind;
        block.place = placeIndex;
        opened_ = true;
        member_ = false;
        // With no open paragraph, the next line cannot be joined to text of the block before.
        paragraph_ = nullptr;
    }

    // The runs of a line into a paragraph: printed wraps joined again, continuation marks and
    // empty runs left out, a wide gap kept as one space, neighbours of one style and link as one
    // piece.
    static void append(Paragraph &paragraph, const std::vector<const TextRun *> &line, bool continues) {
        // -1 means that no run of this line has been taken yet; gaps are measured only within a
        // line.
        double end = -1;
        bool joinPending = continues;
        const TextRun *joining = firstText(line);
        for (const TextRun *run : line) {
            if (isContinuationMark(*run) || run->text.isEmpty()) continue;
            QString text = run->text;
            if (joinPending) {
                // Only a Space join adds a space: "long" and "name" become "long name", while a
                // Direct join makes "qual" and "ified" into "qualified". `joining` is set whenever
                // a join is pending, because readLine found the same run first.
                if (joining->joinsPrevious == LineJoin::Space && !paragraph.pieces.empty() &&
                    !paragraph.pieces.back().text.endsWith(u' '))
                    text.prepend(u' ');
                // Only the first run kept can join the line above; the later ones go by their
                // gaps.
                joinPending = false;
            } else if (end >= 0 && run->x - end > GapTwips && !paragraph.pieces.empty() &&
                       !paragraph.pieces.back().text.endsWith(u' ') && !text.startsWith(u' ')) {
                // With the last run ending at 1000, a run at 1040 gets a space (40 > 30) and one
                // at 1030 does not.
                text.prepend(u' ');
            }
            end = run->x + run->width;
            if (!paragraph.pieces.empty()) {
                Piece &last = paragraph.pieces.back();
                // This also reaches across a joined wrap, so a link broken over two lines is one
                // piece again. The piece keeps the style of its first run.
                if (last.link == run->link && sameStyle(*last.style, *run)) {
                    last.text += text;
                    continue;
                }
            }
            paragraph.pieces.push_back(Piece{text, run, run->link});
        }
    }

    // The index's rows: the header line says where its columns begin; a row whose name or class
    // wrapped goes on in the lines below without a page number.
    void indexLine(const std::vector<const TextRun *> &line) {
        // Lines above the header are ignored, since without the columns no text can be placed.
        if (columns_.empty()) {
            if (line.front()->text.trimmed() != QLatin1String("Page #")) return;
            for (const TextRun *run : line)
                if (!run->text.trimmed().isEmpty()) columns_.push_back(run->x);
            return;
        }
        QString link;
        for (const TextRun *run : line)
            if (!run->link.isEmpty()) link = run->link;
        if (link.isEmpty()) return;
        // The last column that begins no more than GapTwips right of x. With columns at 0, 600 and
        // 3000, x = 580 falls in column 1 and x = 560 in column 0; anything further left is column
        // 0 too.
        const auto columnOf = [&](double x) {
            std::size_t column = 0;
            for (std::size_t i = 0; i < columns_.size(); ++i)
                if (columns_[i] - GapTwips <= x) column = i;
            return column;
        };
        std::vector<IndexRow> &rows = content_.blocks.back().rows;
        // A wrapped line has the same link and starts right of the page numbers, so it adds to the
        // row above. A line that starts in column 0 is a new row even when its link repeats.
        const bool newRow = rows.empty() || rows.back().key != link || columnOf(line.front()->x) == 0;
        if (newRow) rows.push_back(IndexRow{{}, {}, {}, link});
        IndexRow &row = rows.back();
        // Wrapped parts are put together without a space. Column 0, the page number, is dropped.
        for (const TextRun *run : line) {
            switch (columnOf(run->x)) {
            case 1: row.name += run->text.trimmed(); break;
            case 2: row.kind += run->text.trimmed(); break;
            case 3: row.container += run->text.trimmed(); break;
            default: break;
            }
        }
    }

    void finish() {
        std::unordered_map<QString, QString> indexKinds;
        // When several rows share a key, the kind of the first one stands.
        for (const Block &block : content_.blocks)
            for (const IndexRow &row : block.rows) indexKinds.emplace(row.key, row.kind);
        for (Place &place : content_.places) {
            const auto found = indexKinds.find(place.target->key);
            if (found != indexKinds.end() && !found->second.isEmpty()) place.kind = found->second;
            else {
                // Climbs from the place to its chapter, whose key names the section. A library has
                // no parent and stands for itself.
                const Place *chapter = &place;
                while (chapter->parent >= 0 && chapter->target->level != 2)
                    chapter = &content_.places[static_cast<std::size_t>(chapter->parent)];
                place.kind = fallbackKind(chapter->target->key, place.target->level);
            }
        }
        findReferences();
    }

    bool isType(const QString &key) const {
        const Place *place = content_.find(key);
        return place && place->target->level == 3;
    }

    // Comparing with the last entry is enough, because the references of one place are gathered in
    // one stretch. A member with two parameters of one type is listed once for it.
    void refer(std::vector<int> &list, int place) {
        if (list.empty() || list.back() != place) list.push_back(place);
    }

    // What refers to each type: the classes that list it after "Implements:", the members whose
    // declaration gives it as their type (after the parameter list) or a parameter's (inside it).
    void findReferences() {
        int type = -1;
        bool implementsList = false;
        for (const Block &block : content_.blocks) {
            switch (block.kind) {
            case BlockKind::Type:
                type = block.place;
                implementsList = false;
                break;
            case BlockKind::Text:
                if (type < 0 || block.paragraphs.empty()) break;
                {
                    // A line without a colon leaves the list open: after "Implements: A," a line
                    // "B" still belongs to it, while "Inherits: C" ends it.
                    const QString text = block.paragraphs.front().text();
                    // A list the printed page broke without joining goes on in the lines below.
                    if (text.startsWith(QLatin1String("Implements"))) implementsList = true;
                    else if (text.contains(u':')) implementsList = false;
                    if (!implementsList) break;
                    for (const Piece &piece : block.paragraphs.front().pieces) {
                        if (piece.link != content_.places[static_cast<std::size_t>(type)].target->key &&
                            isType(piece.link))
                            refer(content_.references[content_.placeOf[piece.link]].implementedBy, type);
                    }
                }
                break;
            case BlockKind::Member: {
                implementsList = false;
                // A single paragraph is only the name; with two or more, the last is read as the
                // declaration.
                if (block.paragraphs.size() < 2) break;
                const int owner = content_.places[static_cast<std::size_t>(block.place)].parent;
                const QString ownType =
                    owner >= 0 ? content_.places[static_cast<std::size_t>(owner)].target->key : QString();
                // Depth of open brackets. In "Find(Key k): Item", Key is met at depth 1 and goes
                // to parameterOf, Item at depth 0 goes to returnedBy.
                int depth = 0;
                for (const Piece &piece : block.paragraphs.back().pieces) {
                    if (!piece.link.isEmpty() && piece.link != ownType && isType(piece.link)) {
                        CrossReferences &refs = content_.references[content_.placeOf[piece.link]];
                        refer(depth > 0 ? refs.parameterOf : refs.returnedBy, block.place);
                    }
                    // Counted after the piece's link is judged, so a bracket affects only the
                    // pieces that follow.
                    for (const QChar c : piece.text) depth += c == u'(' ? 1 : c == u')' ? -1 : 0;
                }
                break;
            }
            default: implementsList = false; break;
            }
        }
    }

    Content content_;
    Mode mode_ = Mode::Normal;
    bool codeChapter_ = false;
    // A blank line or a rule was met since the last line taken into a paragraph.
    bool boundary_ = true;
    bool opened_ = false; // the last block was just begun by a target of this line
    bool member_ = false; // the last block is a member's, still taking its lines
    // The last paragraph of the last block, or null when the next line must start a new one.
    Paragraph *paragraph_ = nullptr;
    // Indexes into places, not pointers, because that vector grows while reading.
    int library_ = -1;
    int chapter_ = -1;
    int type_ = -1;
    std::vector<double> columns_;
};

} // namespace

// No separator is added, as append() has already put the spaces into the pieces.
QString Paragraph::text() const {
    QString out;
    for (const Piece &piece : pieces) out += piece.text;
    return out;
}

// The slash is part of the test: "core/enums" is a code chapter, a bare "enums" is not.
bool isCodeChapter(const QString &chapterKey) {
    return chapterKey.endsWith(QLatin1String("/enums")) || chapterKey.endsWith(QLatin1String("/types")) ||
           chapterKey.endsWith(QLatin1String("/aliases"));
}

// The places point at the targets inside `pages`, so the pages must outlive the result.
Content readContent(const std::vector<Page> &pages) { return Builder().build(pages); }

} // namespace qm::surface::reference
