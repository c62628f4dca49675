#pragma once
// The document's content as the web reference reads it back from the page model: libraries,
// chapters, types and members (the page model's targets), the paragraphs between them with the
// printed line breaks undone, the index as rows, and what refers to each type. Everything that
// belongs to the printed page (page numbers, headers and footers, rules, continuation marks, the
// table of contents with its page numbers) is left behind.

#include <qm/surface/PageModel.h>

#include <QString>

#include <cstddef>
#include <unordered_map>
#include <vector>

namespace qm::surface::reference {

// A stretch of one paragraph in one font and colour that links to one key (none when empty).
struct Piece {
    QString text;
    const TextRun *style = nullptr; // the first run of the stretch: its font and colour
    QString link;
};

struct Paragraph {
    std::vector<Piece> pieces;
    QString text() const;
};

enum class BlockKind { Library, Chapter, Type, Member, Text, Index };

struct IndexRow {
    QString name;
    QString kind;
    QString container;
    QString key;
};

struct Block {
    BlockKind kind = BlockKind::Text;
    int place = -1;                    // Library, Chapter, Type, Member: its entry in `places`
    std::vector<Paragraph> paragraphs; // a heading's own line; a member's name, description, declaration
    std::vector<IndexRow> rows;        // Index
};

// A target as the reader finds it: its kind ("Property", "Class") and the place that holds it.
struct Place {
    const NavTarget *target = nullptr;
    QString kind;
    int parent = -1; // a member's type, a type's chapter, a chapter's library
    int block = -1;
};

struct CrossReferences {
    std::vector<int> implementedBy; // places of classes
    std::vector<int> returnedBy;    // places of members
    std::vector<int> parameterOf;
};

struct Content {
    std::vector<Block> blocks; // in reading order
    std::vector<Place> places;
    std::unordered_map<QString, int> placeOf;            // key to its entry in `places`
    std::unordered_map<int, CrossReferences> references; // by the place of the type referred to

    const Place *find(const QString &key) const {
        const auto found = placeOf.find(key);
        return found == placeOf.end() ? nullptr : &places[static_cast<std::size_t>(found->second)];
    }
};

Content readContent(const std::vector<Page> &pages);

// Whether a chapter's types are written as code (enumerations, records, aliases): their members
// are the lines of one declaration rather than entries of their own.
bool isCodeChapter(const QString &chapterKey);

} // namespace qm::surface::reference
