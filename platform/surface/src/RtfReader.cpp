// RTF input; see RtfReader.h.
//
// One pass over the text. Plain characters gather in a pending buffer (with \'hh bytes, decoded
// together so that double-byte code pages see both halves of a character); every other token
// first hands that buffer to the current destination, so a run always has the format that was in
// force when its text was read. Group state is a stack bounded by RtfMaxGroupDepth.
#include <qm/surface/RtfReader.h>

#include <qm/CodePage.h>
#include <qm/HexDigit.h>
#include <qm/surface/Surface.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace qm::surface {

namespace {

// Where the text of a group goes: Normal to the current paragraph, FontTable to the name of the
// font being defined. ColorTable heeds only the semicolons that end its entries, and Skip drops
// the text.
enum class Destination { Normal, Skip, FontTable, ColorTable };

// What a group saves and its closing brace puts back.
struct State {
    Destination destination = Destination::Normal;
    int font = -1; // a font table number; -1 for the document's default font
    // Counted in half points as \fs gives it: 24 is 12 points.
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int color = 0;       // a colour table index; 0 is normally the automatic colour
    int unicodeSkip = 1; // \uc: fallback characters after each \u
    int alignment = AlignLeft;
    int spaceBefore = 0;
    int spaceAfter = 0;
    // The number of \sl as read; endParagraph uses it only when it is positive and lineMultiple is
    // set.
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool pageBreakBefore = false;

    // For \plain. It leaves the destination and unicodeSkip alone, since neither is character
    // formatting.
    void resetCharacter() {
        font = -1;
        halfPoints = 24;
        bold = italic = underline = strike = hidden = false;
        color = 0;
    }
    // For \pard. Character formatting stays, so bold text goes on being bold in the next
    // paragraph.
    void resetParagraph() {
        alignment = AlignLeft;
        spaceBefore = spaceAfter = lineSpacing = 0;
        lineMultiple = pageBreakBefore = false;
    }
};

// What a control word does to the reader. Words with the same effect share a value: \cell and
// \nestcell are both Cell, and \sect ends a paragraph as \par does.
enum class Word {
    Skip, // a destination whose content is not shown
    FontTable,
    ColorTable,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCodePage,
    DefaultFont,
    DefaultTab,
    Font,
    FontCharset,
    FontCodePage,
    Red,
    Green,
    Blue,
    FontSize,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    Plain,
    ParagraphDefaults,
    Paragraph,
    Line,
    Tab,
    Cell,
    Row,
    Page,
    PageBreakBefore,
    AlignLeft,
    AlignRight,
    AlignCenter,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    Color,
    Unicode,
    UnicodeSkip,
    Binary,
    Character, // a control word standing for one character (\emdash, \rquote, ...)
};

struct WordInfo {
    Word word;
    char16_t character = 0; // for Word::Character
};

// Built once, on the first call. The keys are views of string literals, which live as long as the
// program; a key made from a temporary string would dangle.
const std::unordered_map<std::string_view, WordInfo> &controlWords() {
    static const std::unordered_map<std::string_view, WordInfo> words = [] {
        std::unordered_map<std::string_view, WordInfo> map{
            {"fonttbl", {Word::FontTable}},
            {"colortbl", {Word::ColorTable}},
            {"ansi", {Word::Ansi}},
            {"mac", {Word::Mac}},
            {"pc", {Word::Pc}},
            {"pca", {Word::Pca}},
            {"ansicpg", {Word::AnsiCodePage}},
            {"deff", {Word::DefaultFont}},
            {"deftab", {Word::DefaultTab}},
            {"f", {Word::Font}},
            {"fcharset", {Word::FontCharset}},
            {"cpg", {Word::FontCodePage}},
            {"red", {Word::Red}},
            {"green", {Word::Green}},
            {"blue", {Word::Blue}},
            {"fs", {Word::FontSize}},
            {"b", {Word::Bold}},
            {"i", {Word::Italic}},
            {"ulnone", {Word::UnderlineNone}},
            {"strike", {Word::Strike}},
            {"striked", {Word::Strike}},
            {"v", {Word::Hidden}},
            {"plain", {Word::Plain}},
            {"pard", {Word::ParagraphDefaults}},
            {"par", {Word::Paragraph}},
            {"sect", {Word::Paragraph}},
            {"line", {Word::Line}},
            {"tab", {Word::Tab}},
            {"cell", {Word::Cell}},
            {"nestcell", {Word::Cell}},
            {"row", {Word::Row}},
            {"nestrow", {Word::Row}},
            {"page", {Word::Page}},
            {"pagebb", {Word::PageBreakBefore}},
            {"ql", {Word::AlignLeft}},
            {"qj", {Word::AlignLeft}},
            {"qd", {Word::AlignLeft}},
            {"qr", {Word::AlignRight}},
            {"qc", {Word::AlignCenter}},
            {"sb", {Word::SpaceBefore}},
            {"sa", {Word::SpaceAfter}},
            {"sl", {Word::LineSpacing}},
            {"slmult", {Word::LineMultiple}},
            {"cf", {Word::Color}},
            {"u", {Word::Unicode}},
            {"uc", {Word::UnicodeSkip}},
            {"bin", {Word::Binary}},
            {"emdash", {Word::Character, u'\u2014'}},
            {"endash", {Word::Character, u'\u2013'}},
            {"bullet", {Word::Character, u'\u2022'}},
            {"lquote", {Word::Character, u'\u2018'}},
            {"rquote", {Word::Character, u'\u2019'}},
            {"ldblquote", {Word::Character, u'\u201C'}},
            {"rdblquote", {Word::Character, u'\u201D'}},
            {"emspace", {Word::Character, u'\u2003'}},
            {"enspace", {Word::Character, u'\u2002'}},
            {"qmspace", {Word::Character, u'\u2005'}},
        };
        // All underline styles become the one underline that the model has. emplace keeps an entry
        // that is already there, so neither this loop nor the next can change the meaning of a
        // word listed above.
        for (const char *underline :
             {"ul", "uld", "uldash", "uldashd", "uldashdd", "uldb", "ulhwave", "ulldash", "ulth", "ulthd", "ulthdash",
              "ulthdashd", "ulthdashdd", "ulthldash", "ululdbwave", "ulw", "ulwave"})
            map.emplace(underline, WordInfo{Word::Underline});
        // Destinations whose text is not part of the visible document. Any destination marked
        // with \* is skipped as well, so this lists mainly the ones written without it.
        for (const char *skip : {"stylesheet",   "info",
                                 "pict",         "header",
                                 "headerl",      "headerr",
                                 "headerf",      "footer",
                                 "footerl",      "footerr",
                                 "footerf",      "footnote",
                                 "annotation",   "fldinst",
                                 "listtable",    "listoverridetable",
                                 "themedata",    "colorschememapping",
                                 "datastore",    "latentstyles",
                                 "rsidtbl",      "generator",
                                 "xmlnstbl",     "revtbl",
                                 "filetbl",      "objdata",
                                 "objclass",     "objname",
                                 "pgdsctbl",     "template",
                                 "mmathPr",      "pn",
                                 "pntxta",       "pntxtb",
                                 "nonshppict",   "shp",
                                 "shpinst",      "shprslt",
                                 "xe",           "tc",
                                 "txe",          "private",
                                 "userprops",    "docvar",
                                 "fchars",       "lchars",
                                 "ftnsep",       "ftnsepc",
                                 "ftncn",        "aftnsep",
                                 "aftnsepc",     "aftncn",
                                 "atnid",        "atnauthor",
                                 "atntime",      "atnref",
                                 "atndate",      "atnicn",
                                 "bkmkstart",    "bkmkend",
                                 "passwordhash", "protusertbl",
                                 "listpicture",  "wgrffmtfilter",
                                 "pgptbl",       "formfield",
                                 "author",       "title",
                                 "subject",      "operator",
                                 "keywords",     "comment",
                                 "doccomm",      "company",
                                 "manager",      "category",
                                 "hlinkbase",    "creatim",
                                 "revtim",       "printim",
                                 "buptim",       "nextfile",
                                 "falt",         "panose",
                                 "fname",        "fontemb",
                                 "fontfile",     "background",
                                 "blipuid",      "htmltag",
                                 "mhtmltag",     "factoidname",
                                 "ebcstart",     "ebcend",
                                 "svb",          "sv",
                                 "sn",           "sp",
                                 "dptxbxtext"})
            map.emplace(skip, WordInfo{Word::Skip});
        return map;
    }();
    return words;
}

// The code page that a font table's \fcharset stands for; 0 for the document's own.
std::uint32_t charsetCodePage(int charset) {
    // A charset that is not listed, such as 0, leaves the choice to codePage(), which then takes
    // the document's code page.
    switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;
    }
}

// ASCII letters only, as RTF's control words are made of them; this also lets controlToken narrow
// each letter to a char without loss.
bool isLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// A finished font table entry; a code page of 0 means the document's own.
struct FontEntry {
    QString family;
    std::uint32_t codePage = 0;
};

// Good for one read() only, which moves the document out. It keeps a view of the text and a
// reference to the defaults, so both must outlive it.
class Reader {
public:
    Reader(QStringView text, const RtfDefaults &defaults) : in_(text), defaults_(defaults) {}

    // Stops at the end of the text or at the brace that closes the outermost group; what follows
    // that brace is not read.
    RtfDocument read() {
        while (pos_ < in_.size() && !finished_) step();
        // Truncated text: what was read so far still counts.
        flushText();
        // Ends a paragraph that no \par or closing brace ended, with the properties in force where
        // the text broke off.
        if (!paragraph_.items.empty()) endParagraph();
        return std::move(document_);
    }

private:
    void step() {
        const QChar c = in_[pos_];
        if (droppedDepth_ > 0) {
            // Inside groups nested too deeply: only the braces that end them matter.
            if (c == u'{') ++droppedDepth_;
            else if (c == u'}') --droppedDepth_;
            else if (c == u'\\') ++pos_; // an escaped brace does not count
            ++pos_;
            return;
        }
        switch (c.unicode()) {
        case u'{':
            ++pos_;
            openGroup();
            break;
        case u'}':
            ++pos_;
            closeGroup();
            break;
        case u'\\':
            ++pos_;
            controlToken();
            break;
        // Bare line ends only break up the RTF source: they are neither text nor fallback
        // characters, so they leave skipCount_ as it is.
        case u'\r':
        case u'\n': ++pos_; break;
        default:
            ++pos_;
            plainCharacter(c);
            break;
        }
    }

    void openGroup() {
        flushText();
        skipCount_ = 0;
        starPending_ = false;
        if (finished_) return;
        // A group past the limit is dropped whole. The count starts at 1 for its own opening
        // brace, so step() is back to normal reading after the matching closing one.
        if (depth_ >= RtfMaxGroupDepth) {
            droppedDepth_ = 1;
            return;
        }
        // The new group starts with a copy of the outer state, destination included, so groups
        // nested in a skipped one are skipped as well.
        stack_.push_back(state_);
        ++depth_;
    }

    // Everything that depends on the group's state comes before the state is put back: its text is
    // flushed in its own format, and a font entry that lacks its semicolon is committed. After a
    // proper entry such as {\f0 Arial;} the name is already empty and commitFont does nothing.
    void closeGroup() {
        flushText();
        skipCount_ = 0;
        starPending_ = false;
        if (depth_ == 0) return; // a stray brace before the document
        if (state_.destination == Destination::FontTable) commitFont();
        if (depth_ == 1) {
            // The document ends here; its last paragraph keeps the properties in force inside it.
            if (!paragraph_.items.empty()) endParagraph();
            finished_ = true;
        }
        state_ = stack_.back();
        stack_.pop_back();
        --depth_;
    }

    // Called with pos_ just past the backslash. For \fs24 x it reads the name fs and the number 24
    // and takes the space that ends the word, so that the next character read is x.
    void controlToken() {
        if (pos_ >= in_.size()) return;
        const QChar c = in_[pos_];
        if (isLetter(c)) {
            std::string name;
            while (pos_ < in_.size() && isLetter(in_[pos_])) {
                // Letters past the 32nd are read but not kept. No word in the table is that long,
                // so such a name stays unknown however it goes on.
                if (name.size() < 32) name += static_cast<char>(in_[pos_].unicode());
                ++pos_;
            }
            bool hasParameter = false;
            bool negative = false;
            // A minus belongs to the word only when a digit follows; in \b-x it is text.
            if (pos_ + 1 < in_.size() && in_[pos_] == u'-' && isDigit(in_[pos_ + 1])) {
                negative = true;
                ++pos_;
            }
            std::int64_t value = 0;
            while (pos_ < in_.size() && isDigit(in_[pos_])) {
                hasParameter = true;
                // Digits stop counting once the value reaches 100 billion, long before 64 bits
                // overflow; the cap at INT32_MAX below then makes both the number and its negative
                // fit an int.
                if (value < 100'000'000'000) value = value * 10 + (in_[pos_].unicode() - u'0');
                ++pos_;
            }
            // Only one space belongs to the word; a second one is text.
            if (pos_ < in_.size() && in_[pos_] == u' ') ++pos_;
            value = std::min<std::int64_t>(value, INT32_MAX);
            const int parameter = static_cast<int>(negative ? -value : value);
            controlWord(name, hasParameter, parameter);
            return;
        }
        ++pos_;
        if (c == u'\'') {
            // toLatin1() makes every character past Latin-1 a NUL, which is no digit.
            const int high = pos_ < in_.size() ? hexDigitValue(in_[pos_].toLatin1()) : -1;
            // \'e9 gives 14 * 16 + 9 = 233. When the first character is no hex digit, only the \'
            // itself is consumed and what follows is read as usual.
            const int low = high >= 0 && pos_ + 1 < in_.size() ? hexDigitValue(in_[pos_ + 1].toLatin1()) : -1;
            if (low >= 0) {
                pos_ += 2;
                hexByte(static_cast<std::uint8_t>(high * 16 + low));
            } else if (high >= 0) {
                ++pos_; // half an escape: dropped
            }
            return;
        }
        controlSymbol(c);
    }

    void hexByte(std::uint8_t byte) {
        if (depth_ == 0) return;
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        if (state_.destination == Destination::Normal || state_.destination == Destination::FontTable)
            pendingBytes_.push_back(byte);
    }

    void controlSymbol(QChar c) {
        if (depth_ == 0) return;
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        switch (c.unicode()) {
        // Only noted here; the control word that follows turns the group into a skipped one.
        case u'*': starPending_ = true; break;
        case u'\\':
        case u'{':
        case u'}': plainCharacter(c); break;
        case u'~': plainCharacter(QChar(u'\u00A0')); break;
        case u'_': plainCharacter(QChar(u'-')); break;
        case u'\r':
        // A backslash at the end of a source line means the same as \par.
        case u'\n': controlWord("par", false, 0); break;
        default: break; // \- (an optional hyphen), \| and \: (formulas), anything unknown
        }
    }

    // Takes one character of text to the current destination. Bytes still waiting are decoded
    // before the character is appended, otherwise \'e9t would come out with the t first.
    void plainCharacter(QChar c) {
        if (depth_ == 0) return;
        if (skipCount_ > 0) {
            --skipCount_;
            return;
        }
        starPending_ = false;
        switch (state_.destination) {
        case Destination::Skip: return;
        case Destination::ColorTable:
            // The components arrive as control words; a semicolon ends the entry, even an empty
            // one, and so gives it its index.
            if (c == u';') commitColor();
            return;
        case Destination::FontTable:
            // The flush moves the gathered text into fontName_, where commitFont looks for it; the
            // other way round the name would be lost.
            if (c == u';') {
                flushText();
                commitFont();
            } else if (c.unicode() >= 0x20) {
                decodeBytes();
                pending_ += c;
            }
            return;
        case Destination::Normal:
            if (c == u'\t') {
                // Text read before the tab has to be in the paragraph before the tab item is
                // added.
                flushText();
                addItem(RtfItemKind::Tab);
            } else if (c.unicode() >= 0x20) {
                decodeBytes();
                pending_ += c;
            }
            return;
        }
    }

    void controlWord(std::string_view name, bool hasParameter, int parameter) {
        if (depth_ == 0) return;
        const auto &words = controlWords();
        const auto found = words.find(name);
        const bool known = found != words.end();
        if (skipCount_ > 0) {
            // Part of a \u fallback; binary data still has to be stepped over.
            --skipCount_;
            // The data after \bin may hold braces and backslashes, which would upset the group
            // count if they were read as RTF.
            if (known && found->second.word == Word::Binary) skipBinary(parameter);
            return;
        }
        if (!known || found->second.word != Word::Unicode) flushText();
        // Comes before the test for unknown words, because a group marked with \* is skipped
        // whether or not its word is in the table.
        if (starPending_) {
            starPending_ = false;
            state_.destination = Destination::Skip;
        }
        if (!known) return;
        const Word word = found->second.word;
        // Comes before the test for Skip, since pictures, whose groups are skipped, are where
        // binary data is found.
        if (word == Word::Binary) {
            skipBinary(hasParameter ? parameter : 0);
            return;
        }
        if (word == Word::Unicode) {
            unicode(parameter);
            return;
        }
        if (state_.destination == Destination::Skip) return;
        // A switch without a number turns on: \b and \b1 set bold, \b0 clears it.
        const auto flag = [&] { return !hasParameter || parameter != 0; };
        const bool normal = state_.destination == Destination::Normal;
        switch (word) {
        case Word::Skip: state_.destination = Destination::Skip; break;
        case Word::FontTable:
            state_.destination = Destination::FontTable;
            fontNumber_ = -1;
            fontName_.clear();
            break;
        case Word::ColorTable:
            state_.destination = Destination::ColorTable;
            colorHas_ = false;
            colorRed_ = colorGreen_ = colorBlue_ = 0;
            break;
        // These words and \ansicpg write the same field, so the one read last counts.
        case Word::Ansi: documentCodePage_ = 1252; break;
        case Word::Mac: documentCodePage_ = 10000; break;
        case Word::Pc: documentCodePage_ = 437; break;
        case Word::Pca: documentCodePage_ = 850; break;
        case Word::AnsiCodePage:
            if (parameter > 0 && parameter < 65536) documentCodePage_ = static_cast<std::uint32_t>(parameter);
            break;
        // Only the number is kept. It is looked up when text is added, so \deff may come before
        // the font table that defines it.
        case Word::DefaultFont: defaultFont_ = parameter; break;
        case Word::DefaultTab:
            if (parameter > 0) document_.defaultTab = std::clamp(parameter, 36, 14400);
            break;
        case Word::Font:
            // In the font table \f begins an entry and clears what the last one left; elsewhere it
            // selects a font.
            if (state_.destination == Destination::FontTable) {
                fontNumber_ = parameter;
                fontName_.clear();
                fontCodePage_ = 0;
            } else {
                state_.font = parameter;
            }
            break;
        case Word::FontCharset:
            // \fcharset and \cpg set the same code page for the entry, and the later one counts.
            if (state_.destination == Destination::FontTable) fontCodePage_ = charsetCodePage(parameter);
            break;
        case Word::FontCodePage:
            if (state_.destination == Destination::FontTable && parameter > 0 && parameter < 65536)
                fontCodePage_ = static_cast<std::uint32_t>(parameter);
            break;
        case Word::Red: setColorComponent(colorRed_, parameter); break;
        case Word::Green: setColorComponent(colorGreen_, parameter); break;
        case Word::Blue: setColorComponent(colorBlue_, parameter); break;
        // Taken as given, even zero or negative; currentFont brings it into range.
        case Word::FontSize: state_.halfPoints = hasParameter ? parameter : 24; break;
        case Word::Bold: state_.bold = flag(); break;
        case Word::Italic: state_.italic = flag(); break;
        case Word::Underline: state_.underline = flag(); break;
        case Word::UnderlineNone: state_.underline = false; break;
        case Word::Strike: state_.strike = flag(); break;
        case Word::Hidden: state_.hidden = flag(); break;
        case Word::Plain: state_.resetCharacter(); break;
        case Word::ParagraphDefaults: state_.resetParagraph(); break;
        case Word::Paragraph:
            if (normal) endParagraph();
            break;
        case Word::Line:
            if (normal) addItem(RtfItemKind::LineBreak);
            break;
        case Word::Tab:
        // Table cells are not modelled: the end of a cell becomes a TAB and the row a paragraph.
        case Word::Cell:
            if (normal) addItem(RtfItemKind::Tab);
            break;
        case Word::Row:
            if (normal) {
                // The last cell's TAB separates nothing and is removed: a\cell b\cell\row becomes
                // a, TAB, b.
                if (!paragraph_.items.empty() && paragraph_.items.back().kind == RtfItemKind::Tab)
                    paragraph_.items.pop_back();
                endParagraph();
            }
            break;
        case Word::Page:
            if (normal) addItem(RtfItemKind::PageBreak);
            break;
        case Word::PageBreakBefore: state_.pageBreakBefore = flag(); break;
        case Word::AlignLeft: state_.alignment = qm::surface::AlignLeft; break;
        case Word::AlignRight: state_.alignment = qm::surface::AlignRight; break;
        case Word::AlignCenter: state_.alignment = qm::surface::AlignCenter; break;
        case Word::SpaceBefore: state_.spaceBefore = std::clamp(parameter, 0, 31680); break;
        case Word::SpaceAfter: state_.spaceAfter = std::clamp(parameter, 0, 31680); break;
        case Word::LineSpacing: state_.lineSpacing = hasParameter ? parameter : 0; break;
        case Word::LineMultiple: state_.lineMultiple = flag(); break;
        case Word::Color: state_.color = parameter; break;
        case Word::UnicodeSkip: state_.unicodeSkip = std::clamp(parameter, 0, 255); break;
        case Word::Character:
            // The flush above left no bytes undecoded, so the character can be appended directly
            // and still lands in order.
            if (normal || state_.destination == Destination::FontTable) pending_ += QChar(found->second.character);
            break;
        case Word::Unicode:
        case Word::Binary: break;
        }
    }

    // RTF writes code units above 32767 as negative 16-bit numbers: -10179 + 65536 = 55357, which
    // is 0xD83D. A character outside the basic plane comes as two such words, whose surrogate
    // halves meet again in pending_.
    void unicode(int parameter) {
        int value = parameter;
        if (value < 0) value += 65536;
        if (value >= 0x20 && value <= 0xFFFF &&
            (state_.destination == Destination::Normal || state_.destination == Destination::FontTable)) {
            decodeBytes();
            pending_ += QChar(static_cast<char16_t>(value));
        }
        skipCount_ = state_.unicodeSkip;
    }

    // Moves past count characters, at most to the end of the text, so a count that is too large
    // cannot carry pos_ beyond it. Zero or less moves nothing.
    void skipBinary(int count) {
        if (count <= 0) return;
        pos_ += std::min<qsizetype>(count, in_.size() - pos_);
    }

    // Ignored outside the colour table. One component is enough to make the entry a real colour;
    // those not given stay 0.
    void setColorComponent(int &component, int value) {
        if (state_.destination != Destination::ColorTable) return;
        component = std::clamp(value, 0, 255);
        colorHas_ = true;
    }

    // Red is the lowest byte: red 255, green 128, blue 0 gives 255 + 256 * 128 = 33023. An entry
    // without components, as the first one in {\colortbl;\red255;}, is stored as nullopt, so it
    // still takes up index 0.
    void commitColor() {
        if (state_.destination != Destination::ColorTable) return;
        if (colorHas_)
            colors_.push_back(static_cast<Rgb>(colorRed_) + 256u * static_cast<Rgb>(colorGreen_) +
                              65536u * static_cast<Rgb>(colorBlue_));
        else colors_.push_back(std::nullopt);
        colorHas_ = false;
        colorRed_ = colorGreen_ = colorBlue_ = 0;
    }

    // The first definition of a number wins. An entry without a number or a name is ignored, and
    // the name is cleared either way, so calling this again for the same entry is harmless.
    void commitFont() {
        const QString family = fontName_.trimmed();
        if (fontNumber_ >= 0 && !family.isEmpty() && !fonts_.contains(fontNumber_))
            fonts_[fontNumber_] = FontEntry{family, fontCodePage_};
        fontName_.clear();
    }

    // In the font table the entry's own code page counts, for its name; in text that of the
    // selected font does. Either falls back to the document's when it is 0 or the font is not
    // defined.
    std::uint32_t codePage() const {
        if (state_.destination == Destination::FontTable) return fontCodePage_ ? fontCodePage_ : documentCodePage_;
        const auto found = fonts_.find(state_.font < 0 ? defaultFont_ : state_.font);
        if (found != fonts_.end() && found->second.codePage != 0) return found->second.codePage;
        return documentCodePage_;
    }

    // Uses the code page in force now, so it must run before a font change or the end of a group;
    // the flushes in controlWord and closeGroup see to that.
    void decodeBytes() {
        if (pendingBytes_.empty()) return;
        pending_ += QString::fromStdString(qm::decodeText(pendingBytes_, codePage()));
        pendingBytes_.clear();
    }

    // Called before anything that changes the format, the destination or the paragraph, as text
    // left waiting would take on the new one.
    void flushText() {
        decodeBytes();
        if (pending_.isEmpty()) return;
        if (state_.destination == Destination::Normal) addText(pending_);
        else if (state_.destination == Destination::FontTable) fontName_ += pending_;
        pending_.clear();
    }

    // A font number that the table does not define takes the default family. Sizes are halved
    // without rounding, so 25 half points are 12.5 points, and then clamped.
    TextFont currentFont() const {
        TextFont font;
        const auto found = fonts_.find(state_.font < 0 ? defaultFont_ : state_.font);
        font.family = found != fonts_.end() ? found->second.family : defaults_.fontFamily;
        font.pointSize = std::clamp(static_cast<double>(state_.halfPoints) / 2, RtfMinPointSize, RtfMaxPointSize);
        font.bold = state_.bold;
        font.italic = state_.italic;
        font.underline = state_.underline;
        font.strikethrough = state_.strike;
        return font;
    }

    // An index outside the table and an entry stored as nullopt both give the caller's default
    // colour.
    Rgb currentColor() const {
        if (state_.color >= 0 && static_cast<std::size_t>(state_.color) < colors_.size()) {
            const std::optional<Rgb> &color = colors_[static_cast<std::size_t>(state_.color)];
            if (color) return *color;
        }
        return defaults_.color;
    }

    // Text of the same font and colour extends the last item, so flushes at control words and
    // braces that change nothing visible do not split a run.
    void addText(const QString &text) {
        if (state_.hidden) return;
        const TextFont font = currentFont();
        const Rgb color = currentColor();
        std::vector<RtfItem> &items = paragraph_.items;
        if (!items.empty() && items.back().kind == RtfItemKind::Text && items.back().font == font &&
            items.back().color == color) {
            items.back().text += text;
            return;
        }
        items.push_back(RtfItem{RtfItemKind::Text, text, font, color});
    }

    // Hidden tabs and line breaks vanish with the hidden text around them, but a page break still
    // counts.
    void addItem(RtfItemKind kind) {
        if (state_.hidden && kind != RtfItemKind::PageBreak) return;
        paragraph_.items.push_back(RtfItem{kind, {}, currentFont(), currentColor()});
    }

    // Paragraph properties are read from the state at the end of the paragraph, so an alignment
    // set halfway through applies to all of it. markFont is stored even when there are no items.
    void endParagraph() {
        paragraph_.alignment = state_.alignment;
        paragraph_.spaceBefore = state_.spaceBefore;
        paragraph_.spaceAfter = state_.spaceAfter;
        // A multiple is given in 240ths of a line: \sl360\slmult1 is 360 * 100 / 240 = 150
        // percent, held between 50 and 500. Other spacings, exact heights among them, become 100.
        paragraph_.lineSpacing = state_.lineMultiple && state_.lineSpacing > 0
                                     ? std::clamp(state_.lineSpacing * 100.0 / 240.0, 50.0, 500.0)
                                     : 100.0;
        paragraph_.pageBreakBefore = state_.pageBreakBefore;
        paragraph_.markFont = currentFont();
        document_.paragraphs.push_back(std::move(paragraph_));
        paragraph_ = RtfParagraph{};
    }

    QStringView in_;
    // The next character to read; the methods move it past what they consume.
    qsizetype pos_ = 0;
    const RtfDefaults &defaults_;
    RtfDocument document_;
    RtfParagraph paragraph_;

    State state_;
    std::vector<State> stack_;
    // Equals the size of stack_. At 0 the reader is outside the document's group, where text and
    // control words are ignored.
    int depth_ = 0;
    // Open groups inside a dropped one, that one included; while it is above 0, step() only
    // matches braces.
    int droppedDepth_ = 0;
    bool finished_ = false;
    bool starPending_ = false;
    int skipCount_ = 0;

    // Decoded text not yet handed to the destination; the bytes in pendingBytes_ come after it in
    // the text.
    QString pending_;
    std::vector<std::uint8_t> pendingBytes_;

    std::uint32_t documentCodePage_ = 1252;
    int defaultFont_ = 0;
    std::map<int, FontEntry> fonts_;
    // The entry being read: -1 until its \f is seen, and without a number it is not stored.
    int fontNumber_ = -1;
    QString fontName_;
    std::uint32_t fontCodePage_ = 0;

    // By colour index; nullopt marks an entry that named no components.
    std::vector<std::optional<Rgb>> colors_;
    bool colorHas_ = false;
    int colorRed_ = 0;
    int colorGreen_ = 0;
    int colorBlue_ = 0;
};

} // namespace

// Looks only at the beginning, past white space and a byte order mark; whether the rest is well
// formed is not tested.
bool looksLikeRtf(QStringView text) {
    qsizetype start = 0;
    while (start < text.size() && (text[start].isSpace() || text[start] == u'\uFEFF')) ++start;
    return text.mid(start).startsWith(u"{\\rtf");
}

// Does not call looksLikeRtf: text outside any group is ignored, so plain text without braces
// gives a document without paragraphs.
RtfDocument readRtf(QStringView rtf, const RtfDefaults &defaults) { return Reader(rtf, defaults).read(); }

} // namespace qm::surface
