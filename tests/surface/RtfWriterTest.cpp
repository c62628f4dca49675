// The RTF export read back by a small reader of our own: groups, control words, \uN with its
// fallback, \'hh, the font and colour tables and the header group, so that a fault in escaping or
// in the tables shows as wrong text or formatting rather than as a different byte string.

#include <qm/surface/RtfWriter.h>
#include <qm/surface/Surface.h>
#include "SurfaceTestSupport.h"

#include "RowName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <cctype>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>

namespace qm::surface {
namespace {

using testing::font;
using testing::lineOp;
using testing::pageOf;
using testing::run;
using testing::testImage;

// Writes pages with writeRtf, parses the result with a small reader defined here, and checks what
// that reader saw. The reader goes through the bytes once, keeping character formatting on a stack
// of groups and paragraph formatting in one current paragraph, and gathers runs, paragraphs,
// tables, headers, borders and pictures in a ReadDocument. It shares no code with the writer, so a
// mistake in one does not cancel out in the other. The first tests hand-build pages, and later
// ones lay text out on a real Surface, where line heights and breaks come from the layout.
struct ReadRun {
    QString text;
    QString family;
    // RTF's own default size of 12 points. It applies when a run has no \fs in front of it.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    // The colour itself, already looked up in the colour table, while ReadBorder keeps an index
    // that a test has to look up through ReadDocument::color.
    Rgb color = 0;
};

// A border as \brdrX or \pgbrdrX and the words after it describe it.
struct ReadBorder {
    bool single = false; // \brdrs
    long width = 0;      // \brdrwN
    long space = 0;      // \brspN
    int color = 0;       // \brdrcfN, an index into the colour table
};

// A paragraph as it stood at its \par. The reader copies its current paragraph into the page and
// goes on with the same formatting, so values carry over to the next paragraph until a \pard
// resets them.
struct ReadParagraph {
    std::vector<ReadRun> runs;
    long indent = 0;
    long rightIndent = 0;
    // Negative for an exact height: -360 means 360 twips whatever font the line holds. Tests on
    // line height negate it before adding it up.
    long lineSpacing = 0;    // \slN
    // Set only when the \sl before it was negative, so the order of the two words counts and a
    // positive spacing leaves it false.
    bool exactLines = false; // \slmult0 after \sl
    long spaceBefore = 0;    // \sbN
    int style = 0;           // \sN
    // Levels count from 0, so 0 is a top-level heading and -1 says that the paragraph has no level
    // at all.
    int outlineLevel = -1;   // \outlinelevelN
    // Applies to the paragraph mark and is known even for a paragraph without runs. It decides how
    // tall a blank line turns out.
    int fontHalfPoints = 24; // \fs in effect at \par
    std::optional<ReadBorder> bottomBorder;
    // Left-aligned stops only. A right-aligned stop with a dot leader goes into rightDotTabs, and
    // a right-aligned one without a leader is in neither list.
    std::vector<long> tabStops;
    std::vector<long> rightDotTabs; // \tqr\tldot\txN
    QString text() const {
        QString all;
        for (const ReadRun &run : runs) all += run.text;
        return all;
    }
};

// A picture: \pict with its sizes and data, and the shape it stands in (if any) with its place.
struct ReadPicture {
    // An index from 0: the number of page changes read before the picture.
    std::size_t page = 0;
    bool shape = false;
    long shapeLeft = 0, shapeTop = 0, shapeRight = 0, shapeBottom = 0;
    // Collects the shape words that have no field of their own. A word without a number is stored
    // as 1, so flags are tested with count and values with at.
    std::map<std::string, long> shapeWords; // \shpbypage, \shpwr3, ... with their values
    std::map<QString, QString> properties;  // {\sp{\sn name}{\sv value}}
    bool png = false;
    long widthGoal = 0, heightGoal = 0;
    // The digits as they stand in the RTF, without the line ends between them. Tests decode them
    // into an image or compare them directly.
    QByteArray hex;
};

// Everything read from one RTF source. Pages are counted by breaks in the source, so text that
// flows over to a new page without a break stays in the page where it began.
struct ReadDocument {
    std::map<int, QString> fonts;
    std::vector<Rgb> colors; // index 0 is the automatic colour
    // Starts with one empty page: the 1 is a size, not an element. Text before the first \page
    // needs somewhere to go.
    std::vector<std::vector<ReadParagraph>> pages{1};
    std::vector<QString> headers;
    // Indices from 0. Together with headers this tells on which page a new header took effect.
    std::vector<std::size_t> headerPages;  // the page each header group begins on
    std::vector<QString> footers;          // fields as [INSTRUCTION], their cached results left out
    std::vector<long> headerY, footerY;    // \headeryN, \footeryN of each section that has them
    std::map<int, QString> styles;         // the style sheet: number -> name
    std::map<int, int> styleOutlineLevels; // number -> \outlinelevel
    int rtfGroups = 0;
    int sections = 1;
    // An entry is added for each \sectd, also when the section has no border, so the index is the
    // section's number. The map sorts its sides by letter, which gives the order b, l, r, t that
    // the tests expect.
    std::vector<std::map<char, ReadBorder>> pageBorders; // by \sectd: side (t, b, l, r) -> border
    std::vector<ReadPicture> pictures;
    // The colour the colour table gives entry `index`.
    Rgb color(int index) const {
        // The cast turns a negative index into a huge one, so one comparison covers both ends. The
        // value returned for a bad index has bits above the 24 of a colour and matches no real
        // entry.
        return static_cast<std::size_t>(index) < colors.size() ? colors[static_cast<std::size_t>(index)] : 0xFFFFFFFF;
    }
};

// Says where the next character goes. Tables and their entries are kept apart so that the end of
// an entry can be noticed when its group closes. Characters that arrive in FontTable, StyleSheet
// or Skip are dropped.
enum class Destination {
    Body,
    FontTable,
    FontEntry,
    ColorTable,
    StyleSheet,
    StyleEntry,
    Header,
    Footer,
    Field,
    Skip,
    Picture,
    PropName,
    PropValue
};

// What a closing brace puts back. Paragraph formatting is not part of it: \li or \sb inside a
// group stays in force after the group in this reader, and \pard is what resets it.
struct State {
    Destination destination = Destination::Body;
    int font = 0;
    int halfPoints = 24;
    bool bold = false, italic = false, underline = false, strike = false;
    int color = 0;
    int skipAfterUnicode = 1;
};

// A reader for one document. read goes through the source; controlWord splits off words and their
// numbers; apply changes the state or the document; character sends text to the current
// destination; closeGroup stores what an entry has collected. Words it does not know are ignored.
class RtfReader {
public:
    explicit RtfReader(bool unicode = true) : unicode_(unicode) {}

    // Only the source and position are reset, while the document, stack and state are kept. Each
    // source therefore needs a new reader. Text with no \par after it stays in the current
    // paragraph and does not reach the result.
    ReadDocument read(const std::string &source) {
        src_ = source;
        pos_ = 0;
        while (pos_ < src_.size()) {
            const char c = src_[pos_];
            if (c == '{') {
                // The group starts with a copy of the state around it and so inherits both
                // formatting and destination. The copy on the stack is what its closing brace
                // returns to.
                stack_.push_back(state_);
                ++pos_;
            } else if (c == '}') {
                closeGroup();
                ++pos_;
            } else if (c == '\\') {
                controlWord();
            } else if (c == '\r' || c == '\n') {
                // Line ends in RTF source separate words but are not text, so the writer may put
                // them between control words freely.
                ++pos_;
            } else {
                // Through unsigned char, as a plain char may be signed and a byte above 0x7F would
                // otherwise turn into a large character value.
                character(QChar(static_cast<unsigned char>(c)));
                ++pos_;
            }
        }
        return doc_;
    }

private:
    // Returns to the outer state and, where that means leaving an entry, stores what the entry has
    // gathered. The old state is kept in inner because the decision needs both sides of the brace.
    void closeGroup() {
        // A surplus brace is passed over here and shows up in no result, so the test for
        // well-formed output counts the braces itself.
        if (stack_.empty()) return;
        const State inner = state_;
        state_ = stack_.back();
        stack_.pop_back();
        // A group nested inside an entry has the same destination on both sides of its brace, so
        // it does not end the entry too early. The other checks below follow the same rule.
        if (inner.destination == Destination::FontEntry && state_.destination != Destination::FontEntry) {
            QString name = fontName_.trimmed();
            // The table writes "Arial;" and the semicolon ends the entry. It is taken off once, so
            // a name keeps any other punctuation.
            if (name.endsWith(u';')) name.chop(1);
            doc_.fonts[fontNumber_] = name;
            fontName_.clear();
        }
        // A property's name group closes before its value group opens, so the name waits in
        // propName_ until the value is complete. The pair then goes to the picture opened last,
        // which must exist by then.
        if (inner.destination == Destination::PropValue && state_.destination != Destination::PropValue &&
            !doc_.pictures.empty()) {
            doc_.pictures.back().properties[propName_.trimmed()] = propValue_.trimmed();
            propName_.clear();
            propValue_.clear();
        }
        // The field inherits the header as its outer destination, so on closing it can be appended
        // in place: "Page " and an instruction PAGE give "Page [PAGE]". This keeps the field in
        // order with the text around it.
        if (inner.destination == Destination::Field && state_.destination == Destination::Header) {
            doc_.headers.back() += u'[' + field_.trimmed() + u']';
            field_.clear();
        }
        if (inner.destination == Destination::Field && state_.destination == Destination::Footer) {
            doc_.footers.back() += u'[' + field_.trimmed() + u']';
            field_.clear();
        }
        if (inner.destination == Destination::StyleEntry && state_.destination != Destination::StyleEntry) {
            QString name = styleName_.trimmed();
            if (name.endsWith(u';')) name.chop(1);
            doc_.styles[styleNumber_] = name;
            // The style's number and level were noted when \s and \outlinelevel were read, and the
            // name is only complete now. A style without a level gets no entry, so looking it up
            // with at would throw and fail the test.
            if (styleOutline_ >= 0) doc_.styleOutlineLevels[styleNumber_] = styleOutline_;
            styleName_.clear();
            // Back to the defaults, so the next entry does not inherit a number or level that it
            // does not state itself.
            styleNumber_ = 0;
            styleOutline_ = -1;
        }
    }

    // Handles one backslash and what belongs to it: a control symbol of one character, or a word
    // with an optional number and delimiter. It leaves pos_ at the first character after that, so
    // read must not advance again.
    void controlWord() {
        ++pos_;
        // A backslash as the last character has nothing to escape.
        if (pos_ >= src_.size()) return;
        const char c = src_[pos_];
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            ++pos_;
            if (c == '\'') {
                // Two hexadecimal digits make one byte: \'e9 is 233. Text that is not hexadecimal
                // makes stoi throw, so a faulty escape from the writer fails the test.
                const int value = std::stoi(src_.substr(pos_, 2), nullptr, 16);
                pos_ += 2;
                if (pending_ > 0) {
                    --pending_;
                    return;
                }
                character(QChar(value));
            } else if (c == '*') {
                // Only noted here, because it is the next control word that is the starred one.
                // apply reads the flag and clears it.
                starred_ = true;
            } else {
                // For \\, \{ and \} the character itself is the text. It goes through character,
                // so it too can be a skipped fallback.
                character(QChar(static_cast<unsigned char>(c)));
            }
            return;
        }
        std::string word;
        while (pos_ < src_.size() && std::isalpha(static_cast<unsigned char>(src_[pos_]))) word += src_[pos_++];
        bool hasValue = false;
        long value = 0;
        const std::size_t start = pos_;
        if (pos_ < src_.size() && (src_[pos_] == '-' || std::isdigit(static_cast<unsigned char>(src_[pos_])))) {
            ++pos_;
            while (pos_ < src_.size() && std::isdigit(static_cast<unsigned char>(src_[pos_]))) ++pos_;
            value = std::stol(src_.substr(start, pos_ - start));
            hasValue = true;
        }
        // One space ends the word and belongs to it. A second space is text, so a writer that
        // wants a space after a control word has to write two.
        if (pos_ < src_.size() && src_[pos_] == ' ') ++pos_;
        apply(word, hasValue ? value : 1, hasValue);
    }

    // Carries out one control word. The order of the branches matters: a word with two meanings is
    // first tried in the one that depends on the destination, and the general rule for starred
    // groups comes after the destinations that are to be read even when starred.
    void apply(const std::string &word, long value, bool hasValue) {
        const bool starred = starred_;
        // The star applies to a single word, so it is cleared before any branch is taken.
        starred_ = false;
        if (word == "rtf") ++doc_.rtfGroups;
        else if (word == "fonttbl") state_.destination = Destination::FontTable;
        else if (word == "colortbl") state_.destination = Destination::ColorTable;
        else if (word == "stylesheet") state_.destination = Destination::StyleSheet;
        else if ((state_.destination == Destination::StyleSheet || state_.destination == Destination::StyleEntry) &&
                 (word == "s" || word == "outlinelevel" || word == "sbasedon" || word == "snext")) {
            // In the style sheet \s defines a style, and elsewhere it applies one to a paragraph.
            // This branch has to come before the paragraph's own \s and \outlinelevel, or
            // definitions would change the body.
            state_.destination = Destination::StyleEntry;
            if (word == "s") styleNumber_ = static_cast<int>(value);
            if (word == "outlinelevel") styleOutline_ = static_cast<int>(value);
        } else if (word == "footer") {
            state_.destination = Destination::Footer;
            // Added even if the group turns out empty, so a test can tell an empty footer, an
            // empty string, from no footer group at all. Headers work the same way.
            doc_.footers.emplace_back();
        } else if (word == "headery") doc_.headerY.push_back(value);
        else if (word == "footery") doc_.footerY.push_back(value);
        else if (word == "header") {
            state_.destination = Destination::Header;
            doc_.headers.emplace_back();
            // The header belongs to the page most recently begun, as the writer puts it at the
            // start of a section.
            doc_.headerPages.push_back(doc_.pages.size() - 1);
        } else if (word == "fldinst") state_.destination = Destination::Field;
        else if (word == "pict") {
            // Inside a shape's (starred, skipped) instructions too: the picture is what we read.
            state_.destination = Destination::Picture;
            // A shape makes its entry before its picture arrives, so the data goes into that
            // entry. A new one is needed if there is none, if the last is not a shape, or if it
            // already has data: a second \pict must not run on into the first one's digits.
            if (doc_.pictures.empty() || !doc_.pictures.back().shape || !doc_.pictures.back().hex.isEmpty()) {
                doc_.pictures.emplace_back();
                doc_.pictures.back().page = doc_.pages.size() - 1;
            }
        } else if (word == "shp") {
            doc_.pictures.emplace_back();
            doc_.pictures.back().page = doc_.pages.size() - 1;
            // Marks the entry as waiting for data, so that the \pict further inside joins it
            // instead of making a second entry.
            doc_.pictures.back().shape = true;
        } else if (word.rfind("shp", 0) == 0 && !doc_.pictures.empty()) {
            ReadPicture &picture = doc_.pictures.back();
            if (word == "shpleft") picture.shapeLeft = value;
            else if (word == "shptop") picture.shapeTop = value;
            else if (word == "shpright") picture.shapeRight = value;
            else if (word == "shpbottom") picture.shapeBottom = value;
            else picture.shapeWords[word] = value;
            // The instructions of a shape stand in a starred group, where loose characters are not
            // text. \sn, \sv and \pict inside it still change the destination, because they are
            // tested without regard to the star.
            if (starred) state_.destination = Destination::Skip;
        } else if (word == "sn") state_.destination = Destination::PropName;
        else if (word == "sv") state_.destination = Destination::PropValue;
        else if (state_.destination == Destination::Picture) {
            // Within a picture only these three words matter. Any other word ends here too, so
            // picture settings cannot be mistaken for formatting.
            ReadPicture &picture = doc_.pictures.back();
            if (word == "pngblip") picture.png = true;
            else if (word == "picwgoal") picture.widthGoal = value;
            else if (word == "pichgoal") picture.heightGoal = value;
            // A field's shown text and starred groups are passed over.
        } else if (starred || word == "fldrslt") state_.destination = Destination::Skip;
        else if (word == "sectd") {
            doc_.pageBorders.emplace_back();
            // The border words that follow belong to whatever is named next, so the link to the
            // border of an earlier section or paragraph is cut.
            border_ = nullptr;
        } else if (word == "brdrb") {
            paragraph_.bottomBorder = ReadBorder{};
            // The style, width, space and colour words name no target: they describe the border
            // opened last, and border_ remembers which one that is.
            border_ = &*paragraph_.bottomBorder;
        } else if (word.rfind("pgbrdr", 0) == 0 && word.size() == 7 && !doc_.pageBorders.empty()) {
            // The seventh letter names the side, so \pgbrdrt is stored under 't'. The length check
            // keeps out longer words with the same beginning, and naming a side is enough to
            // create its entry.
            border_ = &doc_.pageBorders.back()[word[6]];
        } else if (word == "brdrs" && border_) border_->single = true;
        else if (word == "brdrw" && border_) border_->width = value;
        else if (word == "brsp" && border_) border_->space = value;
        else if (word == "brdrcf" && border_) border_->color = static_cast<int>(value);
        else if (word == "f") {
            // In the font table \f begins an entry, and elsewhere it selects a font. The
            // destination becomes the entry, so the characters that follow are taken as its name.
            if (state_.destination == Destination::FontTable || state_.destination == Destination::FontEntry) {
                state_.destination = Destination::FontEntry;
                fontNumber_ = static_cast<int>(value);
            } else {
                state_.font = static_cast<int>(value);
            }
        } else if (word == "red") red_ = static_cast<Rgb>(value);
        else if (word == "green") green_ = static_cast<Rgb>(value);
        else if (word == "blue") blue_ = static_cast<Rgb>(value);
        else if (word == "fs") state_.halfPoints = static_cast<int>(value);
        else if (word == "b") state_.bold = value != 0;
        else if (word == "i") state_.italic = value != 0;
        else if (word == "ul") state_.underline = value != 0;
        else if (word == "strike") state_.strike = value != 0;
        else if (word == "cf") state_.color = static_cast<int>(value);
        else if (word == "uc") state_.skipAfterUnicode = static_cast<int>(value);
        else if (word == "plain") {
            const Destination keep = state_.destination;
            const int skip = state_.skipAfterUnicode;
            state_ = State{};
            state_.destination = keep;
            state_.skipAfterUnicode = skip;
        } else if (word == "pard") {
            // Each paragraph property is reset in turn instead of replacing the whole object,
            // because runs already read for the current paragraph have to stay.
            paragraph_.indent = 0;
            paragraph_.rightIndent = 0;
            paragraph_.lineSpacing = 0;
            paragraph_.exactLines = false;
            paragraph_.spaceBefore = 0;
            paragraph_.style = 0;
            paragraph_.outlineLevel = -1;
            paragraph_.bottomBorder.reset();
            paragraph_.tabStops.clear();
            paragraph_.rightDotTabs.clear();
            rightTab_ = dotLeader_ = false;
            // The border this may have pointed to was just destroyed by the reset above, so a
            // later \brdrw must not write through it.
            border_ = nullptr;
        } else if (word == "li") paragraph_.indent = value;
        else if (word == "ri") paragraph_.rightIndent = value;
        else if (word == "sl") paragraph_.lineSpacing = value;
        else if (word == "slmult") paragraph_.exactLines = value == 0 && paragraph_.lineSpacing < 0;
        else if (word == "sb") paragraph_.spaceBefore = value;
        else if (word == "s") paragraph_.style = static_cast<int>(value);
        else if (word == "outlinelevel") paragraph_.outlineLevel = static_cast<int>(value);
        else if (word == "tqr") rightTab_ = true;
        else if (word == "tldot") dotLeader_ = true;
        else if (word == "tx") {
            // The kind is set by words that come before the position: \tqr\tldot\tx5000 is a
            // right-aligned stop with dots. A \tx with neither word is a plain left stop.
            if (rightTab_ && dotLeader_) paragraph_.rightDotTabs.push_back(value);
            else if (!rightTab_) paragraph_.tabStops.push_back(value);
            // The kind holds for one stop only, and the next \tx starts as a plain left one.
            rightTab_ = dotLeader_ = false;
        } else if (word == "tab") character(u'\t');
        else if (word == "par") endParagraph();
        else if (word == "page") newPage();
        else if (word == "sect") {
            // A new section begins on a new page here, so \sect raises both counts and a document
            // with two sections has at least two pages.
            newPage();
            ++doc_.sections;
        } else if (word == "u" && hasValue) {
            // The number is a signed 16-bit value, so units above 32767 are written as negatives:
            // -223 + 65536 is 65313, which is 0xFF21.
            const auto unit = static_cast<char16_t>(value < 0 ? value + 65536 : value);
            if (unicode_) {
                character(QChar(unit));
                pending_ = state_.skipAfterUnicode;
            }
        }
    }

    void character(QChar c) {
        if (pending_ > 0) {
            --pending_;
            return;
        }
        switch (state_.destination) {
        case Destination::FontEntry: fontName_ += c; break;
        case Destination::ColorTable:
            if (c == u';') {
                // The semicolon ends an entry, with red in the low byte: 0x99, 0x66 and 0x33 give
                // 0x336699. The parts then return to zero, so a bare semicolon at the start of the
                // table gives entry 0 the value 0.
                doc_.colors.push_back(red_ + 256 * green_ + 65536 * blue_);
                red_ = green_ = blue_ = 0;
            }
            break;
        case Destination::Header: doc_.headers.back() += c; break;
        case Destination::Footer: doc_.footers.back() += c; break;
        case Destination::StyleEntry: styleName_ += c; break;
        case Destination::Field: field_ += c; break;
        case Destination::Body: bodyCharacter(c); break;
        case Destination::Picture:
            // Keeps only hexadecimal digits, so spaces in the picture data do not matter and the
            // string can be decoded as it is.
            if (std::isxdigit(static_cast<unsigned char>(c.toLatin1()))) doc_.pictures.back().hex += c.toLatin1();
            break;
        case Destination::PropName: propName_ += c; break;
        case Destination::PropValue: propValue_ += c; break;
        default: break;
        }
    }

    // Adds one character to the current paragraph and starts a new run only when the formatting
    // differs from that of the last run. Groups that change nothing do not split a run, so tests
    // see formatting and not how the writer nested its braces.
    void bodyCharacter(QChar c) {
        ReadRun run;
        // The font table must have been read by now. The number is looked up with count first, as
        // indexing a map with an unknown number would add an empty font to it.
        run.family = doc_.fonts.count(state_.font) ? doc_.fonts[state_.font] : QString();
        run.halfPoints = state_.halfPoints;
        run.bold = state_.bold;
        run.italic = state_.italic;
        run.underline = state_.underline;
        run.strike = state_.strike;
        // An index outside the table gives a value that is no colour, so a wrong \cf fails the
        // comparison instead of passing as black.
        run.color = static_cast<std::size_t>(state_.color) < doc_.colors.size()
                        ? doc_.colors[static_cast<std::size_t>(state_.color)]
                        : 0xFFFFFFFF;
        auto &runs = paragraph_.runs;
        if (runs.empty() || runs.back().family != run.family || runs.back().halfPoints != run.halfPoints ||
            runs.back().bold != run.bold || runs.back().italic != run.italic ||
            runs.back().underline != run.underline || runs.back().strike != run.strike ||
            runs.back().color != run.color)
            runs.push_back(run);
        runs.back().text += c;
    }

    void endParagraph() {
        // A \par within a header or footer ends a line of that group and must not push a body
        // paragraph.
        if (state_.destination != Destination::Body) return;
        paragraph_.fontHalfPoints = state_.halfPoints;
        // Pushed as a copy, then only the runs are cleared: the next paragraph starts with the
        // same indent, spacing, tabs and border.
        doc_.pages.back().push_back(paragraph_);
        paragraph_.runs.clear();
        // \par keeps the paragraph's formatting until \pard; the copy pushed owns its border now.
        border_ = paragraph_.bottomBorder ? &*paragraph_.bottomBorder : nullptr;
    }

    // A paragraph that is still open moves along with the break, since it is stored at its \par
    // and in the page that is last by then.
    void newPage() { doc_.pages.emplace_back(); }

    bool unicode_;
    std::string src_;
    std::size_t pos_ = 0;
    State state_;
    std::vector<State> stack_;
    ReadDocument doc_;
    ReadParagraph paragraph_;
    int pending_ = 0;
    bool starred_ = false;
    QString fontName_;
    int fontNumber_ = 0;
    QString field_;
    QString propName_, propValue_;
    ReadBorder *border_ = nullptr;              // the border \brdrs, \brdrw... describe
    bool rightTab_ = false, dotLeader_ = false; // the kind of the next \tx
    QString styleName_;
    int styleNumber_ = 0;
    int styleOutline_ = -1;
    Rgb red_ = 0, green_ = 0, blue_ = 0;
};


// Writes to memory and returns the bytes, so a test can search the source itself or hand it to the
// reader.
std::string rtf(const std::vector<Page> &pages, const RtfOptions &options = {}) {
    std::ostringstream out;
    writeRtf(pages, out, options);
    return out.str();
}

// --- Escaping --------------------------------------------------------------------------------

struct EscapeRow {
    std::string name;
    QString input;
    // For most rows this equals the input. It differs where the writer drops something, such as
    // control characters.
    QString readBack;     // by a reader that understands \uN
    // Differs from readBack where a character has no Latin-1 byte and its fallback is a question
    // mark.
    QString ansiReadBack; // by one that takes only the fallback bytes
};

// GoogleTest finds this overload and prints the row's name in its messages in place of the raw
// bytes of the struct.
void PrintTo(const EscapeRow &row, std::ostream *out) { *out << row.name; }

class RtfEscaping : public ::testing::TestWithParam<EscapeRow> {};

// Writes one run, checks that each byte is plain ASCII, then reads the source once as a Unicode
// reader and once as an old one. Both must see a single paragraph, so no character in the input
// may pass as a control word or a paragraph end.
TEST_P(RtfEscaping, TextReadsBackAndSourceIsSevenBit) {
    const EscapeRow &row = GetParam();
    const std::string source = rtf({pageOf({run(1440, 1700, row.input)})});
    // Compared as unsigned, as a byte of 0x80 or more may be negative in a plain char and would
    // then count as less than 0x80.
    for (const char c : source) ASSERT_LT(static_cast<unsigned char>(c), 0x80) << source;

    const ReadDocument unicode = RtfReader(true).read(source);
    ASSERT_EQ(unicode.pages.size(), 1u);
    ASSERT_EQ(unicode.pages[0].size(), 1u) << source;
    EXPECT_EQ(unicode.pages[0][0].text(), row.readBack) << source;

    const ReadDocument ansi = RtfReader(false).read(source);
    ASSERT_EQ(ansi.pages[0].size(), 1u);
    EXPECT_EQ(ansi.pages[0][0].text(), row.ansiReadBack) << source;
}

INSTANTIATE_TEST_SUITE_P(
    Rows, RtfEscaping,
    ::testing::Values(
        EscapeRow{"plain ascii", QStringLiteral("Hello"), QStringLiteral("Hello"), QStringLiteral("Hello")},
        EscapeRow{"backslash", QStringLiteral("C:\\dir"), QStringLiteral("C:\\dir"), QStringLiteral("C:\\dir")},
        EscapeRow{"braces", QStringLiteral("{a}}"), QStringLiteral("{a}}"), QStringLiteral("{a}}")},
        EscapeRow{"control word lookalike", QStringLiteral("\\par x"), QStringLiteral("\\par x"),
                  QStringLiteral("\\par x")},
        EscapeRow{"leading space kept", QStringLiteral(" x"), QStringLiteral(" x"), QStringLiteral(" x")},
        EscapeRow{"tab", QStringLiteral("a\tb"), QStringLiteral("a\tb"), QStringLiteral("a\tb")},
        EscapeRow{"control character dropped", QStringLiteral("a\u0001b\u001fc"), QStringLiteral("abc"),
                  QStringLiteral("abc")},
        EscapeRow{"latin one", QStringLiteral("caf\u00e9 \u00ff"), QStringLiteral("caf\u00e9 \u00ff"),
                  QStringLiteral("caf\u00e9 \u00ff")},
        EscapeRow{"beyond latin one", QStringLiteral("\u03a9\u4e2d"), QStringLiteral("\u03a9\u4e2d"),
                  QStringLiteral("??")},
        EscapeRow{"high unit negative", QStringLiteral("\uff21"), QStringLiteral("\uff21"), QStringLiteral("?")},
        EscapeRow{"surrogate pair", QString::fromUtf8("\xf0\x9f\x98\x80"), QString::fromUtf8("\xf0\x9f\x98\x80"),
                  QStringLiteral("??")}),
    qm::tests::RowName{});

// --- Character formatting ----------------------------------------------------------------------

struct FormatRow {
    std::string name;
    TextFont font;
    Rgb color;
    // Twice the point size, as \fs counts half-points: 10.5 points become 21. A writer that
    // rounded to whole points first would fail that row.
    int halfPoints;
};

void PrintTo(const FormatRow &row, std::ostream *out) { *out << row.name; }


class RtfFormatting : public ::testing::TestWithParam<FormatRow> {};

// Writes a lead run and then the run under test on the same line, and compares each property of
// the last run read back with the font and colour it was given.
TEST_P(RtfFormatting, RunFormattingReadsBack) {
    const FormatRow &row = GetParam();
    // A plain run first, so that the tested run's font and colour are not simply the first entries.
    const Page page = pageOf({run(1440, 1700, QStringLiteral("lead "), TextFont{}, 0),
                              run(2440, 1700, QStringLiteral("x"), row.font, row.color)});
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pages[0].size(), 1u);
    const auto &runs = doc.pages[0][0].runs;
    ASSERT_FALSE(runs.empty());
    // The last run must hold just "x", so whatever the writer puts into the gap between the two
    // runs may not carry the tested formatting.
    const ReadRun &got = runs.back();
    EXPECT_EQ(got.text, QStringLiteral("x"));
    EXPECT_EQ(got.family, row.font.family);
    EXPECT_EQ(got.halfPoints, row.halfPoints);
    EXPECT_EQ(got.bold, row.font.bold);
    EXPECT_EQ(got.italic, row.font.italic);
    EXPECT_EQ(got.underline, row.font.underline);
    EXPECT_EQ(got.strike, row.font.strikethrough);
    EXPECT_EQ(got.color, row.color);
}

// Colours have red in the low byte: 0x336699 is red 0x99, green 0x66, blue 0x33, and a writer that
// swapped red and blue would give another value. The font name with braces must be escaped in the
// font table, or it would close the table's group early.
INSTANTIATE_TEST_SUITE_P(
    Rows, RtfFormatting,
    ::testing::Values(FormatRow{"plain", font(QStringLiteral("Times New Roman"), 10), 0, 20},
                      FormatRow{"bold", font(QStringLiteral("Arial"), 12, true), 0, 24},
                      FormatRow{"italic", font(QStringLiteral("Arial"), 9, false, true), 0, 18},
                      FormatRow{"underline", font(QStringLiteral("Tahoma"), 8, false, false, true), 0, 16},
                      FormatRow{"strikethrough", font(QStringLiteral("Tahoma"), 8, false, false, false, true), 0, 16},
                      FormatRow{"half point size", font(QStringLiteral("Courier New"), 10.5), 0, 21},
                      FormatRow{"all styles", font(QStringLiteral("Verdana"), 14, true, true, true, true), 0, 28},
                      FormatRow{"red green blue order", font(QStringLiteral("Arial"), 10), 0x336699, 20},
                      FormatRow{"pure blue", font(QStringLiteral("Arial"), 10), 0xFF0000, 20},
                      FormatRow{"font name with braces", font(QStringLiteral("Odd {Font}"), 10), 0x00FF00, 20}),
    qm::tests::RowName{});

// --- Lines, paragraphs, pages -------------------------------------------------------------------

TEST(RtfLayout, RunsOnOneBaselineFormOneParagraphInLeftToRightOrder) {
    // The runs are given out of order and their baselines differ by 0.4 twips. They still make one
    // line, sorted by their left edge, while the run 300 twips lower is a line of its own.
    const Page page = pageOf({run(2000, 1700, QStringLiteral("world")), run(1440, 1700.4, QStringLiteral("Hello ")),
                              run(1440, 2000, QStringLiteral("Next line"))});
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pages[0].size(), 2u);
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("Hello world"));
    EXPECT_EQ(doc.pages[0][1].text(), QStringLiteral("Next line"));
}

TEST(RtfLayout, IndentAndGapsBecomeIndentAndTabStops) {
    Page page = pageOf({run(1800, 1700, QStringLiteral("ab")), run(4320, 1700, QStringLiteral("cd"))});
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pages[0].size(), 1u);
    const ReadParagraph &p = doc.pages[0][0];
    // Measured from the left margin of 1440: 1800 - 1440 is 360. The tab stop is also measured
    // from the margin and not from the indent, so the run at 4320 gives 2880.
    EXPECT_EQ(p.indent, 360);
    EXPECT_EQ(p.tabStops, (std::vector<long>{2880}));
    EXPECT_EQ(p.text(), QStringLiteral("ab\tcd"));
}

TEST(RtfLayout, EveryPageAfterTheFirstStartsWithAPageBreak) {
    const std::vector<Page> pages = {pageOf({run(1440, 1700, QStringLiteral("one"))}),
                                     pageOf({run(1440, 1700, QStringLiteral("two"))}),
                                     pageOf({run(1440, 1700, QStringLiteral("three"))})};
    const ReadDocument doc = RtfReader().read(rtf(pages));
    // Three pages and one section: with nothing changing between the pages, plain page breaks are
    // enough and no \sect is written.
    ASSERT_EQ(doc.pages.size(), 3u);
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("one"));
    EXPECT_EQ(doc.pages[2][0].text(), QStringLiteral("three"));
    EXPECT_EQ(doc.sections, 1);
    EXPECT_EQ(doc.rtfGroups, 1);
}

TEST(RtfLayout, FontTableHoldsEachFamilyOnce) {
    const Page page = pageOf({run(1440, 1700, QStringLiteral("a"), font(QStringLiteral("Arial"), 10)),
                              run(1440, 2000, QStringLiteral("b"), font(QStringLiteral("Arial"), 12, true)),
                              run(1440, 2300, QStringLiteral("c"), font(QStringLiteral("Tahoma"), 10))});
    const ReadDocument doc = RtfReader().read(rtf({page}));
    QStringList families;
    // The map is ordered by font number, so the list shows the order of the table too. Times New
    // Roman comes first although no run here uses it, and Arial appears once despite its two
    // sizes.
    for (const auto &[number, name] : doc.fonts) families << name;
    EXPECT_EQ(families,
              (QStringList{QStringLiteral("Times New Roman"), QStringLiteral("Arial"), QStringLiteral("Tahoma")}));
}

// --- Page header ----------------------------------------------------------------------------------

// What the export run builds for a header "Left|Page %d|Right".
const QString exportHeader =
    QStringLiteral("{\\rtf1\\viewkind4\\uc1\\pard\\lang2057\\b\\f0\\fs17 Left \\tab Page {\\field{\\*\\fldinst PAGE}} "
                   "\\tab Right\\par }");

TEST(RtfHeader, ExportHeaderBecomesOneHeaderGroupOfThisDocument) {
    RtfOptions options;
    options.header = exportHeader;
    // Two pages with the same header. The second adds no header group, which is why a single one
    // is expected below.
    const ReadDocument doc =
        RtfReader().read(rtf({pageOf({run(1440, 1700, QStringLiteral("body"))}), pageOf({})}, options));
    ASSERT_EQ(doc.headers.size(), 1u);
    // The fields of the header keep their instructions, so the page number stays one the word
    // processor fills in. The spaces before the tabs are text: each \tab word takes only the one
    // space after it.
    EXPECT_EQ(doc.headers[0], QStringLiteral("Left \tPage [PAGE] \tRight"));
    EXPECT_EQ(doc.rtfGroups, 1); // unwrapped, not a document inside the document
    ASSERT_EQ(doc.pages.size(), 2u);
    ASSERT_EQ(doc.pages[0].size(), 1u);
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("body"));
}

TEST(RtfHeader, NonAsciiHeaderTextStaysSevenBit) {
    RtfOptions options;
    // The header is RTF that already holds raw characters beyond ASCII. The writer cannot copy it
    // through unchanged but has to escape such characters without touching the control words
    // around them.
    options.header = QStringLiteral("{\\rtf1\\pard K\u00f6ln \u4e2d\\par }");
    const std::string source = rtf({pageOf({})}, options);
    for (const char c : source) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
    const ReadDocument doc = RtfReader().read(source);
    ASSERT_EQ(doc.headers.size(), 1u);
    EXPECT_EQ(doc.headers[0], QStringLiteral("K\u00f6ln \u4e2d"));
}

TEST(RtfHeader, AChangedHeaderStartsANewSectionWithItsOwnHeader) {
    RtfOptions options;
    // One header per page. The second page repeats "A" and needs nothing new; the third has "B"
    // and starts the second section, so the headers begin on pages 0 and 2.
    options.pageHeaders = {QStringLiteral("{\\rtf1 A\\par }"), QStringLiteral("{\\rtf1 A\\par }"),
                           QStringLiteral("{\\rtf1 B\\par }")};
    const ReadDocument doc = RtfReader().read(rtf({pageOf({}), pageOf({}), pageOf({})}, options));
    EXPECT_EQ(doc.headers, (std::vector<QString>{QStringLiteral("A"), QStringLiteral("B")}));
    EXPECT_EQ(doc.headerPages, (std::vector<std::size_t>{0, 2}));
    EXPECT_EQ(doc.sections, 2);
    // The section break also turns the page. If the writer added a page break to it, there would
    // be four pages here.
    EXPECT_EQ(doc.pages.size(), 3u);
}

TEST(RtfHeader, NoHeaderWritesNoHeaderText) {
    const ReadDocument doc = RtfReader().read(rtf({pageOf({run(1440, 1700, QStringLiteral("x"))})}));
    // A header group is written even so, but it is empty: one entry that holds an empty string,
    // not an empty list.
    EXPECT_EQ(doc.headers, std::vector<QString>{QString()});
}

TEST(RtfHeader, ASectionWithoutAHeaderDoesNotShowThePreviousOne) {
    // A word processor gives a section without a header group the header of the section before.
    RtfOptions options;
    // The second page has an empty header while the first has one, so the two differ and a new
    // section begins.
    options.pageHeaders = {QStringLiteral("{\\rtf1 A\\par }"), QString()};
    const ReadDocument doc = RtfReader().read(rtf({pageOf({}), pageOf({})}, options));
    // The second entry is an empty group, which replaces the inherited header with nothing. The
    // footers get the same treatment, although no page here has one.
    EXPECT_EQ(doc.headers, (std::vector<QString>{QStringLiteral("A"), QString()}));
    EXPECT_EQ(doc.footers, (std::vector<QString>{QString(), QString()}));
    EXPECT_EQ(doc.headerY.size(), 2u) << "each section places its header";
}

// --- Rules, page borders, pictures -----------------------------------------------------------------


TEST(RtfRules, AHorizontalLineIsABorderedParagraphBetweenTheLinesAroundIt) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("above")), run(1440, 2300, QStringLiteral("below"))});
    // The line lies at 2000, between the baselines at 1700 and 2300, so its paragraph has to come
    // between theirs although it was added to the page last.
    page.ops.emplace_back(lineOp(2000, 2000, 9000, 2000, 30, 0x0080FF));
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pages[0].size(), 3u);
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("above"));
    // The border must stay with its own paragraph. As paragraph formatting carries over until
    // \pard, a missing reset would show up on "below", which is checked at the end.
    EXPECT_FALSE(doc.pages[0][0].bottomBorder);
    const ReadParagraph &rule = doc.pages[0][1];
    EXPECT_TRUE(rule.runs.empty());
    ASSERT_TRUE(rule.bottomBorder);
    EXPECT_TRUE(rule.bottomBorder->single);
    // Border widths are in twips, as pens are on the page, so 30 goes through unchanged.
    EXPECT_EQ(rule.bottomBorder->width, 30);
    EXPECT_EQ(doc.color(rule.bottomBorder->color), 0x0080FFu);
    // From the line's left end to its right end, as the page's margins measure them.
    EXPECT_EQ(rule.indent, 2000 - 1440);
    // The right indent is the room between the line's end and the right margin: 12240 - 1440 -
    // 9000 is 1800. The left one is 560, so the rule is as long as the line was.
    EXPECT_EQ(rule.rightIndent, 12240 - 1440 - 9000);
    // One point high, so that the rule takes no line of its own.
    EXPECT_EQ(rule.lineSpacing, -20);
    // The empty paragraph's mark is made one point tall as well, that is, two half-points, to
    // match the exact line height of 20 twips.
    EXPECT_EQ(rule.fontHalfPoints, 2);
    EXPECT_EQ(doc.pages[0][2].text(), QStringLiteral("below"));
    EXPECT_FALSE(doc.pages[0][2].bottomBorder);
}

struct RuleRow {
    std::string name;
    LineOp line;
    std::vector<QString> paragraphs; // text, or "-" for a rule
    // Stays 0 for lines that are left out, where no paragraph has a border and so nothing is
    // compared with it.
    long width = 0;                  // \brdrw of the rule, if any
};

void PrintTo(const RuleRow &row, std::ostream *out) { *out << row.name; }

class RtfRuleKinds : public ::testing::TestWithParam<RuleRow> {};

// Puts one line on a page with text at 1700 and 2300 and lists the paragraphs read back in order,
// a dash for each rule. Where the dash stands shows whether the rule was sorted into the text by
// its height.
TEST_P(RtfRuleKinds, LinesBecomeRulesWhereTheyLie) {
    const RuleRow &row = GetParam();
    Page page = pageOf({run(1440, 1700, QStringLiteral("a")), run(1440, 2300, QStringLiteral("b"))});
    page.ops.emplace_back(row.line);
    const ReadDocument doc = RtfReader().read(rtf({page}));
    std::vector<QString> found;
    for (const ReadParagraph &p : doc.pages[0]) {
        // A rule has no text of its own, so it needs a mark. Without one it would look like an
        // empty paragraph in the list.
        found.push_back(p.bottomBorder ? QStringLiteral("-") : p.text());
        if (p.bottomBorder) {
            EXPECT_EQ(p.bottomBorder->width, row.width);
        }
    }
    EXPECT_EQ(found, row.paragraphs);
}

// The width is kept within what RTF allows: a pen of 0.2 twips is raised to 1, and one of 200 is
// cut to 75. Ends that differ in height by 0.6 twips still count as horizontal, and a line drawn
// from right to left is the same rule as one drawn the other way.
INSTANTIATE_TEST_SUITE_P(
    Lines, RtfRuleKinds,
    ::testing::Values(RuleRow{"between lines", lineOp(1440, 2000, 10800, 2000), {"a", "-", "b"}, 15},
                      RuleRow{"above the text", lineOp(1440, 1000, 10800, 1000), {"-", "a", "b"}, 15},
                      RuleRow{"below the text", lineOp(1440, 5000, 10800, 5000), {"a", "b", "-"}, 15},
                      RuleRow{"on a baseline goes after it", lineOp(1440, 1700, 10800, 1700), {"a", "-", "b"}, 15},
                      RuleRow{"drawn right to left", lineOp(10800, 2000, 1440, 2000), {"a", "-", "b"}, 15},
                      RuleRow{"ends a rounding apart", lineOp(1440, 2000, 10800, 2000.6), {"a", "-", "b"}, 15},
                      RuleRow{"hairline keeps one twip", lineOp(1440, 2000, 10800, 2000, 0.2), {"a", "-", "b"}, 1},
                      RuleRow{"wide pen at the RTF limit", lineOp(1440, 2000, 10800, 2000, 200), {"a", "-", "b"}, 75},
                      // Vertical and slanted lines (a table's column edges) have no place in flowing text.
                      RuleRow{"vertical is left out", lineOp(3000, 1500, 3000, 2500), {"a", "b"}},
                      RuleRow{"slanted is left out", lineOp(1440, 1500, 10800, 2500), {"a", "b"}},
                      RuleRow{"no length is left out", lineOp(3000, 2000, 3000, 2000), {"a", "b"}}),
    qm::tests::RowName{});

struct BorderRow {
    std::string name;
    int kind;
    // Written in alphabetical order, b, l, r, t, because that is how the map of borders yields
    // them.
    std::string sides; // of t, b, l, r
};

void PrintTo(const BorderRow &row, std::ostream *out) { *out << row.name; }

class RtfPageBorders : public ::testing::TestWithParam<BorderRow> {};

// Reads the section's borders back and checks that exactly the sides of this kind are there, each
// with the pen of the laid-out line.
TEST_P(RtfPageBorders, KindDrawsItsSidesAsSectionPageBorders) {
    const BorderRow &row = GetParam();
    Page page = pageOf({run(1440, 1700, QStringLiteral("x"))});
    page.border = row.kind;
    // Laid out as the surface would: the pen is the lines'. Only the pen is read from them.
    page.borderLines = {lineOp(1368, 1368, 10872, 1368, 20, 0x0000FF)};
    const ReadDocument doc = RtfReader().read(rtf({page}));
    // There is one section, so one set of borders, which may be empty: kinds 0 and 5 expect no
    // side in it.
    ASSERT_EQ(doc.pageBorders.size(), 1u);
    std::string sides;
    for (const auto &[side, border] : doc.pageBorders[0]) {
        sides += side;
        EXPECT_TRUE(border.single) << side;
        EXPECT_EQ(border.width, 20) << side;
        // The line was placed at 1368 and the margin is 1440, so the gap is 72.
        EXPECT_EQ(border.space, 72) << side; // the surface's gap between border and text
        EXPECT_EQ(doc.color(border.color), 0x0000FFu) << side;
    }
    EXPECT_EQ(sides, row.sides);
    // The border is a matter of the section and must not leave a paragraph of its own in the body.
    ASSERT_EQ(doc.pages[0].size(), 1u);
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("x"));
}

// 5-7 draw lines between columns too; the export writes no columns, so those lines are dropped.
INSTANTIATE_TEST_SUITE_P(Kinds, RtfPageBorders,
                         ::testing::Values(BorderRow{"0 none", 0, ""}, BorderRow{"1 bottom", 1, "b"},
                                           BorderRow{"2 top", 2, "t"}, BorderRow{"3 top and bottom", 3, "bt"},
                                           BorderRow{"4 box", 4, "blrt"}, BorderRow{"5 columns only", 5, ""},
                                           BorderRow{"6 columns top and bottom", 6, "bt"},
                                           BorderRow{"7 box and columns", 7, "blrt"}),
                         qm::tests::RowName{});

TEST(RtfPageBorder, WithoutLaidOutLinesThePenIsOneTwipOfBlack) {
    Page page = pageOf({});
    // Kind 2 is the top border alone. borderLines is left empty, so the writer has no line to take
    // a pen from and must supply one.
    page.border = 2;
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pageBorders.size(), 1u);
    ASSERT_EQ(doc.pageBorders[0].count('t'), 1u);
    EXPECT_EQ(doc.pageBorders[0].at('t').width, 1);
    EXPECT_EQ(doc.color(doc.pageBorders[0].at('t').color), 0u);
}

TEST(RtfPageBorder, AChangedBorderStartsANewSectionAndAnUnchangedOneDoesNot) {
    std::vector<Page> pages(4, pageOf({}));
    // Borders 4, 4, 0 and 1: the second page repeats the first, and each of the other two differs
    // from the page before it. That makes three sections over four pages.
    pages[0].border = 4;
    pages[1].border = 4;
    pages[2].border = 0;
    pages[3].border = 1;
    const ReadDocument doc = RtfReader().read(rtf(pages));
    EXPECT_EQ(doc.sections, 3);
    EXPECT_EQ(doc.pages.size(), 4u);
    ASSERT_EQ(doc.pageBorders.size(), 3u);
    // Indexed by section and not by page: 0 covers the two boxed pages, 1 the page without a
    // border and 2 the one with a bottom line.
    EXPECT_EQ(doc.pageBorders[0].size(), 4u);
    EXPECT_TRUE(doc.pageBorders[1].empty());
    EXPECT_EQ(doc.pageBorders[2].count('b'), 1u);
}

TEST(RtfPageBorder, ANewSectionForTheBorderKeepsTheHeader) {
    RtfOptions options;
    options.header = QStringLiteral("{\\rtf1 H\\par }");
    std::vector<Page> pages(2, pageOf({}));
    pages[1].border = 3;
    const ReadDocument doc = RtfReader().read(rtf(pages, options));
    EXPECT_EQ(doc.sections, 2);
    // The section exists because of the border, yet it writes the header again, so the text is
    // there twice although only one header was given.
    EXPECT_EQ(doc.headers, (std::vector<QString>{QStringLiteral("H"), QStringLiteral("H")}));
}

TEST(RtfPictures, APictureIsAShapeBehindTheTextWhereThePreviewDrawsIt) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("text"))});
    page.pictures.push_back(PictureOp{2880, 3000, 8640, 5880, testImage()});
    // The picture is on the second page, so an index that always stayed at 0 would be noticed.
    const std::vector<Page> pages = {pageOf({}), page};
    const ReadDocument doc = RtfReader().read(rtf(pages));
    ASSERT_EQ(doc.pictures.size(), 1u);
    const ReadPicture &picture = doc.pictures[0];
    EXPECT_EQ(picture.page, 1u);
    EXPECT_TRUE(picture.shape);
    // The corners are page coordinates in twips, written as they are. They are not shifted by the
    // margins, because the shape is placed relative to the page.
    EXPECT_EQ(picture.shapeLeft, 2880);
    EXPECT_EQ(picture.shapeTop, 3000);
    EXPECT_EQ(picture.shapeRight, 8640);
    EXPECT_EQ(picture.shapeBottom, 5880);
    // Placed on the page, not wrapping, behind the text.
    EXPECT_EQ(picture.shapeWords.count("shpbxpage"), 1u);
    EXPECT_EQ(picture.shapeWords.count("shpbypage"), 1u);
    EXPECT_EQ(picture.shapeWords.at("shpwr"), 3);
    EXPECT_EQ(picture.shapeWords.at("shpfblwtxt"), 1);
    EXPECT_EQ(picture.properties.at(QStringLiteral("fBehindDocument")), QStringLiteral("1"));
    EXPECT_EQ(picture.properties.at(QStringLiteral("shapeType")), QStringLiteral("75"));
    EXPECT_TRUE(picture.png);
    // The goal sizes are the size on paper: 8640 - 2880 is 5760 twips and 5880 - 3000 is 2880.
    // They do not depend on the number of pixels.
    EXPECT_EQ(picture.widthGoal, 5760);
    EXPECT_EQ(picture.heightGoal, 2880);
    // Decodes the digits back into an image, so the check is about pixels and not about one
    // particular PNG encoding.
    const QImage read = QImage::fromData(QByteArray::fromHex(picture.hex), "PNG");
    ASSERT_FALSE(read.isNull());
    // The image keeps its four by two pixels: it is the goal size that enlarges it on paper. Two
    // opposite corners show that it is neither mirrored nor has red and blue swapped.
    EXPECT_EQ(read.size(), QSize(4, 2));
    EXPECT_EQ(read.pixelColor(0, 0), QColor(255, 0, 0));
    EXPECT_EQ(read.pixelColor(3, 1), QColor(0, 0, 255));
    // The shape is anchored in the page's first paragraph, whose text is intact: a paragraph of
    // its own would take room from the page that the word processor then lacks at its foot.
    ASSERT_EQ(doc.pages[1].size(), 1u);
    EXPECT_EQ(doc.pages[1][0].text(), QStringLiteral("text"));
}

TEST(RtfPictures, AnEmptyImageWritesNothing) {
    Page page = pageOf({run(1440, 1700, QStringLiteral("text"))});
    page.pictures.push_back(PictureOp{2880, 3000, 8640, 5880, QImage()});
    const std::string source = rtf({page});
    EXPECT_EQ(source.find("\\pict"), std::string::npos);
    EXPECT_EQ(source.find("\\shp"), std::string::npos);
    // Stronger than the two searches: the source is byte for byte the one of a page without the
    // picture, so no empty group or extra paragraph is left behind.
    EXPECT_EQ(source, rtf({pageOf({run(1440, 1700, QStringLiteral("text"))})}));
}

TEST(RtfPictures, AWatermarkOnEveryPageIsWrittenOnEveryPageAndTheSameEachTime) {
    const QImage image = testImage();
    std::vector<Page> pages(3, pageOf({}));
    // The same image on three pages, which hold nothing else. A shape needs a paragraph to be
    // anchored in, so even an empty page has to offer one.
    for (Page &page : pages) page.pictures.push_back(PictureOp{0, 0, 1440, 720, image});
    const std::string source = rtf(pages);
    // Writing the same pages twice gives the same bytes, so nothing such as a time or a random
    // number goes into the file.
    EXPECT_EQ(source, rtf(pages)); // deterministic
    const ReadDocument doc = RtfReader().read(source);
    ASSERT_EQ(doc.pictures.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(doc.pictures[i].page, i);
        EXPECT_EQ(doc.pictures[i].hex, doc.pictures[0].hex);
    }
    for (const char c : source) ASSERT_LT(static_cast<unsigned char>(c), 0x80);
}

TEST(RtfPictures, EverythingTogetherStaysOneWellFormedDocument) {
    // Text with braces, a rule, a picture and a border of the kind with most lines, on two equal
    // pages, so each feature's groups are opened and closed next to those of the others.
    Page page = pageOf({run(1440, 1700, QStringLiteral("a {b}")), run(1440, 2300, QStringLiteral("c"))});
    page.ops.emplace_back(lineOp(1440, 2000, 10800, 2000));
    page.pictures.push_back(PictureOp{1440, 1440, 4320, 2880, testImage()});
    page.border = 7;
    const std::string source = rtf({page, page});
    // Counts braces directly in the source, as the reader passes over surplus ones and would not
    // reveal them.
    int depth = 0;
    for (std::size_t i = 0; i < source.size(); ++i) {
        if (source[i] == '\\') {
            // Skips the character after a backslash, so \{ does not count as a group. For a
            // control word this skips its first letter, which makes no difference to the count.
            ++i; // an escaped brace or backslash
            continue;
        }
        if (source[i] == '{') ++depth;
        if (source[i] == '}') {
            // The depth is compared before it is lowered, so a closing brace without a partner
            // stops the test at its own position.
            ASSERT_GT(depth--, 0) << "at " << i;
        }
    }
    EXPECT_EQ(depth, 0);
    const ReadDocument doc = RtfReader().read(source);
    EXPECT_EQ(doc.rtfGroups, 1);
    ASSERT_EQ(doc.pages.size(), 2u);
    for (const auto &paragraphs : doc.pages) {
        std::vector<QString> found;
        for (const ReadParagraph &p : paragraphs) found.push_back(p.bottomBorder ? QStringLiteral("-") : p.text());
        // The picture adds no paragraph to the list, and the escaped braces come back as text.
        // Both pages must read the same.
        EXPECT_EQ(found, (std::vector<QString>{QStringLiteral("a {b}"), QStringLiteral("-"), QStringLiteral("c")}));
    }
}

// --- Flow in a word processor --------------------------------------------------------------------

// Source of a document written on a real surface, so that lines, blank lines and breaks are as
// the layout makes them.
std::string rtf(const Surface &surface) { return rtf(surface.pages()); }

TEST(RtfFlow, EveryParagraphHasAnExactLineHeightAndItsSize) {
    Surface surface;
    surface.StartDocument();
    surface.setFont(font(QStringLiteral("Courier New"), 8));
    surface.ParagraphText(QStringLiteral("code"));
    // An empty paragraph has no run to take a size from, so the writer has to get it from the line
    // itself: 8 points, written as 16 half-points.
    surface.ParagraphText(QString()); // a blank line: the reader's default 12 points made these tall
    surface.setFont(font(QStringLiteral("Arial"), 14, true));
    surface.ParagraphText(QStringLiteral("big"));
    surface.EndDocument();
    const ReadDocument doc = RtfReader().read(rtf(surface));
    ASSERT_EQ(doc.pages[0].size(), 3u);
    // Half-points: 8 points for the code and the blank line, 14 for the last paragraph.
    const std::vector<int> sizes = {16, 16, 28};
    for (std::size_t i = 0; i < 3; ++i) {
        const ReadParagraph &p = doc.pages[0][i];
        EXPECT_TRUE(p.exactLines) << i;
        // An exact height is a negative number in RTF. A positive one would be a minimum, which a
        // word processor may exceed for a tall font.
        EXPECT_LT(p.lineSpacing, 0) << i;
        EXPECT_EQ(p.fontHalfPoints, sizes[i]) << i;
    }
}

TEST(RtfFlow, LineHeightsAreTheDistancesBetweenThePagesLines) {
    // Tops 1500, 1800 and 2300 below a top margin of 1440: the room above the first line is part
    // of its height, as a word processor may drop space before at the top of a page.
    const Page page = pageOf({run(1440, 1700, QStringLiteral("a")), run(1440, 2000, QStringLiteral("b")),
                              run(1440, 2500, QStringLiteral("c"))});
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pages[0].size(), 3u);
    // The first line reaches from the margin at 1440 to the next top at 1800, which is 360. The
    // second reaches from 1800 to 2300, which is 500. The third has no line after it to measure by
    // and is not checked.
    EXPECT_EQ(doc.pages[0][0].lineSpacing, -(300 + 60));
    EXPECT_EQ(doc.pages[0][1].lineSpacing, -500);
    // All of the distance is in the line height. Space before on top of it would count the gap
    // twice.
    EXPECT_EQ(doc.pages[0][0].spaceBefore, 0);
    EXPECT_EQ(doc.pages[0][1].spaceBefore, 0);
}

TEST(RtfFlow, CellsOfOneRowInDifferentFontsStayOneParagraph) {
    // Same top, different baselines: one line, not two of no height.
    Page page = pageOf({run(1440, 1700, QStringLiteral("12")),
                        run(3000, 1710, QStringLiteral("Name"), font(QStringLiteral("Arial"), 12))});
    page.ops.emplace_back(run(1440, 2000, QStringLiteral("next")));
    // Sets the top of the second run to that of the first. The baselines stay 10 twips apart, so
    // only the equal tops tell the writer that both runs belong to one line.
    std::get<TextRun>(page.ops[1]).top = 1500;
    const ReadDocument doc = RtfReader().read(rtf({page}));
    ASSERT_EQ(doc.pages[0].size(), 2u);
    // The gap between the cells becomes a tab, as with runs that share a baseline.
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("12\tName"));
    EXPECT_EQ(doc.pages[0][0].lineSpacing, -(300 + 60));
}

struct BreakRow {
    std::string name;
    int columns;
    // Decides whether the test breaks by hand after one line or fills the column until the surface
    // moves on by itself.
    bool early;            // the column (or page) ends before it is full
    std::string breakWord; // written before the second column's or page's text, or not at all
};

void PrintTo(const BreakRow &row, std::ostream *out) { *out << row.name; }

class RtfBreaks : public ::testing::TestWithParam<BreakRow> {};

// A column that ends because the next line does not fit ends the same way in the word processor:
// a hard break there would push everything after a line that came out taller onto a new page.
// A column that ends early keeps its break.
TEST_P(RtfBreaks, OnlyAColumnThatEndsEarlyHasABreak) {
    const BreakRow &row = GetParam();
    Surface surface;
    surface.setColumns(row.columns);
    surface.StartDocument();
    // With one column, breaking the column is the same as breaking the page, so one call serves
    // both kinds of row.
    if (row.early) {
        surface.ParagraphText(QStringLiteral("first"));
        surface.BreakColumn();
    } else {
        while (surface.CurrentColumn() == 1 && surface.PageCount() == 1) surface.ParagraphText(QStringLiteral("fill"));
    }
    surface.ParagraphText(QStringLiteral("second"));
    surface.EndDocument();
    const std::string source = rtf(surface);
    // Only what comes before the second text is searched, so breaks further on cannot be taken for
    // the one in question.
    const std::string before = source.substr(0, source.find("second"));
    for (const std::string word : {"\\column", "\\page"}) {
        // The line end after the word makes it a whole word, so other control words that merely
        // begin with \page are not counted.
        const bool found = before.find(word + "\n") != std::string::npos;
        // Checks both words in each row: the expected one must be there and the other must not. An
        // empty breakWord matches neither, so both have to be absent.
        EXPECT_EQ(found, word == row.breakWord) << word;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, RtfBreaks,
                         ::testing::Values(BreakRow{"full column flows on", 2, false, ""},
                                           BreakRow{"full page flows on", 1, false, ""},
                                           BreakRow{"early column break kept", 2, true, "\\column"},
                                           BreakRow{"early page break kept", 1, true, "\\page"}),
                         qm::tests::RowName{});

TEST(RtfFlow, AFullColumnOfTheSurfaceFitsTheWordProcessorsColumn) {
    // What the word processor is told a column holds never exceeds the text area, so a column
    // that ends because it is full cannot spill a line into the next one.
    Surface surface;
    surface.StartDocument();
    surface.setFont(font(QStringLiteral("Courier New"), 8));
    while (surface.PageCount() == 1) surface.ParagraphText(QStringLiteral("line"));
    surface.EndDocument();
    // The page ended because it was full, so no break is written and the reader puts the lines of
    // both surface pages into its first page. The loop below has to find the end of page 1 by
    // counting.
    const ReadDocument doc = RtfReader().read(rtf(surface));
    const PageGeometry &g = surface.page(1).geometry;
    long used = 0;
    std::size_t lines = 0;
    for (const ReadParagraph &p : doc.pages[0]) {
        if (p.text() != QStringLiteral("line")) continue;
        // Exact heights are negative, hence the minus sign. Space before counts as well, because
        // the word processor adds it to the column.
        used += -p.lineSpacing + p.spaceBefore;
        // Stops after as many lines as the surface put on page 1. Lines beyond that belong to page
        // 2 and would make the sum too large.
        if (++lines == testing::textRuns(surface.page(1)).size()) break;
    }
    // The upper limit is the height between the margins. The lower one allows less than 300 twips
    // to be missing, so the lines cannot pass simply by being written too short.
    EXPECT_LE(used, std::lround(g.height - g.marginTop - g.marginBottom));
    EXPECT_GT(used, std::lround(g.height - g.marginTop - g.marginBottom) - 300);
}

TEST(RtfFlow, FooterIsAFooterGroupWithThePageNumberAsAField) {
    Surface surface;
    // Installed before StartDocument, so it also sets the header and footer of page 1. The footer
    // text holds each page's own number and therefore differs between the two pages.
    surface.setNewPageHandler([&surface] {
        surface.setFooterText(QStringLiteral("Page %1|centre|right").arg(surface.CurrentPage()));
        surface.setHeaderText(QStringLiteral("left||"));
    });
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("one"));
    surface.BreakPage();
    surface.ParagraphText(QStringLiteral("two"));
    surface.EndDocument();
    RtfOptions options;
    options.header = QStringLiteral("{\\rtf1\\pard left\\par }");
    const ReadDocument doc = RtfReader().read(rtf(surface.pages(), options));
    // One footer for both pages: the number is the word processor's, not a text per page.
    ASSERT_EQ(doc.footers.size(), 1u);
    // The number was replaced by a field, which makes the footers of both pages equal. The three
    // parts separated by bars are joined by tabs.
    EXPECT_EQ(doc.footers[0], QStringLiteral("Page [PAGE]\tcentre\tright"));
    EXPECT_EQ(doc.sections, 1);
    ASSERT_EQ(doc.pages.size(), 2u);
    // In the margins where the page draws them.
    const Page &page = surface.page(1);
    ASSERT_EQ(doc.headerY.size(), 1u);
    ASSERT_EQ(doc.footerY.size(), 1u);
    // The distance of the header from the top of the page, taken from where the surface drew its
    // first run.
    EXPECT_EQ(doc.headerY[0], std::lround(page.header.runs.front().top));
    EXPECT_GT(doc.footerY[0], 0);
    // The footer's distance is measured from the bottom edge of the page, so it lies between 0 and
    // the bottom margin.
    EXPECT_LT(doc.footerY[0], std::lround(page.geometry.marginBottom));
}

TEST(RtfFlow, AFooterThatChangesBeyondItsPageNumberStartsASection) {
    Surface surface;
    // Two things change from page to page here: the number, which becomes a field, and the class,
    // which is 1 on the first page and 2 on the second. Only the class is a real difference.
    surface.setNewPageHandler([&surface] {
        surface.setFooterText(
            QStringLiteral("Page %1||class %2").arg(surface.CurrentPage()).arg(surface.PageCount() > 1 ? 2 : 1));
    });
    surface.StartDocument();
    surface.ParagraphText(QStringLiteral("one"));
    surface.BreakPage();
    surface.ParagraphText(QStringLiteral("two"));
    surface.EndDocument();
    const ReadDocument doc = RtfReader().read(rtf(surface));
    // The middle part is empty but keeps its tab, so the right-hand part stays at the right-hand
    // stop.
    EXPECT_EQ(doc.footers, (std::vector<QString>{QStringLiteral("Page [PAGE]\t\tclass 1"),
                                                 QStringLiteral("Page [PAGE]\t\tclass 2")}));
    EXPECT_EQ(doc.sections, 2);
}

TEST(RtfFlow, HeadingsHaveHeadingStylesWithTheirOutlineLevels) {
    Surface surface;
    surface.StartDocument();
    // Holds for the next paragraph only. The third paragraph is written without a further call and
    // must come out as body text.
    surface.setOutlineLevel(1);
    surface.ParagraphText(QStringLiteral("Chapter"));
    surface.setOutlineLevel(2);
    surface.ParagraphText(QStringLiteral("Section"));
    surface.ParagraphText(QStringLiteral("body"));
    surface.EndDocument();
    const ReadDocument doc = RtfReader().read(rtf(surface));
    ASSERT_EQ(doc.pages[0].size(), 3u);
    const ReadParagraph &chapter = doc.pages[0][0];
    const ReadParagraph &section = doc.pages[0][1];
    EXPECT_EQ(chapter.style, 1);
    // The surface counts levels from 1 and RTF from 0, so level 1 is written as style 1 with
    // outline level 0.
    EXPECT_EQ(chapter.outlineLevel, 0);
    EXPECT_EQ(section.style, 2);
    EXPECT_EQ(section.outlineLevel, 1);
    EXPECT_EQ(doc.pages[0][2].style, 0) << "a heading's level ends with its paragraph";
    EXPECT_EQ(doc.pages[0][2].outlineLevel, -1);
    EXPECT_EQ(doc.styles.at(1), QStringLiteral("heading 1"));
    EXPECT_EQ(doc.styles.at(2), QStringLiteral("heading 2"));
    // The level has to be in the style sheet as well as on the paragraph, so that the style alone
    // already marks a heading.
    EXPECT_EQ(doc.styleOutlineLevels.at(2), 1);
}

TEST(RtfFlow, AContentsLineIsADotLeaderToARightAlignedPageNumber) {
    // Text, dots and number arrive as a single run, as the surface draws them. The writer has to
    // recognise the pattern within the text.
    TextRun line = run(1440, 1700, QStringLiteral("Albums..........12"));
    const ReadDocument doc = RtfReader().read(rtf({pageOf({line})}));
    ASSERT_EQ(doc.pages[0].size(), 1u);
    const ReadParagraph &p = doc.pages[0][0];
    EXPECT_EQ(p.text(), QStringLiteral("Albums\t12"));
    // The number should end where the drawn line ended. The run starts at the left margin, so its
    // width is also the stop's distance from that margin.
    EXPECT_EQ(p.rightDotTabs, (std::vector<long>{std::lround(line.width)}));
    // A few dots in running text are no leader.
    const ReadDocument prose = RtfReader().read(rtf({pageOf({run(1440, 1700, QStringLiteral("Wait... 3"))})}));
    EXPECT_EQ(prose.pages[0][0].text(), QStringLiteral("Wait... 3"));
}

// --- Files ---------------------------------------------------------------------------------------

TEST(RtfFile, WritesTheDocumentToThePath) {
    // The directory and the file in it are removed when this object goes out of scope, also when
    // an assertion leaves the test early.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("out.rtf"));
    const auto written = writeRtf({pageOf({run(1440, 1700, QStringLiteral("filed {text}"))})}, path);
    // The result is true on success and otherwise holds an error, whose message is printed here.
    ASSERT_TRUE(written) << written.error().message;
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Reads the file as bytes and parses it like the in-memory output, so the path version is held
    // to the same content, escaped braces included.
    const ReadDocument doc = RtfReader().read(file.readAll().toStdString());
    ASSERT_EQ(doc.pages[0].size(), 1u);
    EXPECT_EQ(doc.pages[0][0].text(), QStringLiteral("filed {text}"));
}

TEST(RtfFile, UnwritablePathReportsFailure) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent directories do not exist, and the writer is expected to report that and not
    // create them.
    const auto written = writeRtf({pageOf({})}, dir.filePath(QStringLiteral("missing/dir/out.rtf")));
    ASSERT_FALSE(written);
    // The message is what a user would be shown, so a failure without any text does not pass.
    EXPECT_FALSE(written.error().message.empty());
}

} // namespace
} // namespace qm::surface
