// RTF cover sheets: what RtfReader makes of the RTF that word processors write, how
// Surface::RtfText lays it out, and that no malformed input makes either of them fail.
#include "SurfaceTestSupport.h"

#include <qm/surface/Fonts.h>
#include <qm/surface/RtfReader.h>
#include <qm/surface/Surface.h>

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace qm::surface {
namespace {

using testing::allText;
using testing::textRuns;

// Checks both stages that RTF goes through: readRtf, which turns a string into paragraphs of
// items, and Surface::RtfText, which puts them on pages. The reader tests flatten the parsed
// document into strings or runs and compare those with what is expected. The layout tests share a
// fixture whose surface already has a font, a colour and an open document, and they measure the
// runs found on its pages. One list of broken inputs is fed through both stages. The default
// colour and family are values that no table in the snippets defines, so a run that shows them has
// fallen back.
constexpr Rgb DefaultColor = 0x123456;
// No font table in the snippets has this name. A run that carries it proves that the reader found
// no usable font number, as after \f9 in a table that holds only \f0 and \f1.
const QString DefaultFamily = QStringLiteral("Default Family");

// Passes both defaults explicitly, so that expected runs can name them. The malformed-input tests
// call readRtf without defaults, because they look at sizes and text but not at family or colour.
RtfDocument read(const QString &rtf) { return readRtf(rtf, RtfDefaults{DefaultFamily, DefaultColor}); }

// The text items of every paragraph, in order.
std::vector<RtfItem> textItems(const RtfDocument &document) {
    std::vector<RtfItem> items;
    // Paragraph boundaries, tabs and breaks are lost here, so two runs that are neighbours in the
    // result may come from different paragraphs. Tests that care about structure use visibleText
    // instead.
    for (const RtfParagraph &paragraph : document.paragraphs)
        for (const RtfItem &item : paragraph.items)
            if (item.kind == RtfItemKind::Text) items.push_back(item);
    return items;
}

// Flattens a document to one string: paragraphs are joined with '|', and tabs and breaks become
// control characters. An empty paragraph shows as two bars in a row, or as a bar at the start or
// end, so "a||b" is three paragraphs. The result is only unambiguous while the RTF text itself has
// no '|'.
QString visibleText(const RtfDocument &document) {
    QStringList paragraphs;
    for (const RtfParagraph &paragraph : document.paragraphs) {
        QString text;
        for (const RtfItem &item : paragraph.items) {
            // There is no default branch: a further item kind would add nothing to the string, and
            // tests would miss it without failing.
            switch (item.kind) {
            case RtfItemKind::Text: text += item.text; break;
            case RtfItemKind::Tab: text += u'\t'; break;
            case RtfItemKind::LineBreak: text += u'\n'; break;
            case RtfItemKind::PageBreak: text += u'\f'; break;
            }
        }
        paragraphs << text;
    }
    return paragraphs.join(u'|');
}

// A run as the table expects it: "b", "i", "u" and "s" in `styles` for bold, italic, underline
// and strikethrough.
struct ExpectedRun {
    // Text after decoding, with the spaces that delimit control words already gone and real spaces
    // kept. For "\b0  c" the first space ends the control word and the expected text is " c".
    QString text;
    const char *styles = "";
    // In points, while \fs counts half-points: \fs36 is expected as 18 and \fs17 as 8.5. The
    // default of 12 is what a run has when the RTF names no size.
    double size = 12;
    // Red is in the low byte and blue in the high one, so \red255\green0\blue0 is expected as
    // 0x0000FF and \blue255 as 0xFF0000.
    Rgb color = DefaultColor;
    QString family = DefaultFamily;
};

// One row of the snippet table. The runs must match in number and order as well as in content, so
// a format change that splits a run needs an entry of its own.
struct ReaderCase {
    const char *name;
    QString rtf;
    std::vector<ExpectedRun> runs;
};

// Puts everything the table compares into one line of text, so that a failure shows all properties
// together. A red run of 12 points reads: "red" [] 12pt #0000ff Default Family. A property left
// out here would not be tested by the snippet table at all.
QString describe(const RtfItem &item) {
    QString styles;
    if (item.font.bold) styles += u'b';
    if (item.font.italic) styles += u'i';
    if (item.font.underline) styles += u'u';
    if (item.font.strikethrough) styles += u's';
    return QStringLiteral("\"%1\" [%2] %3pt #%4 %5")
        .arg(item.text, styles)
        .arg(item.font.pointSize)
        .arg(item.color, 6, 16, QChar(u'0'))
        .arg(item.font.family);
}

// Builds an item from the expectation and hands it to the other overload. Both sides of the
// comparison thus go through one formatter, and a change to its format cannot make them differ.
QString describe(const ExpectedRun &run) {
    RtfItem item;
    item.text = run.text;
    item.font.bold = QByteArray(run.styles).contains('b');
    item.font.italic = QByteArray(run.styles).contains('i');
    item.font.underline = QByteArray(run.styles).contains('u');
    item.font.strikethrough = QByteArray(run.styles).contains('s');
    item.font.pointSize = run.size;
    item.font.family = run.family;
    item.color = run.color;
    return describe(item);
}

// Each row is read on its own, and its text runs are compared with the expected list as text.
// Neighbouring stretches with equal formatting are expected as one run: \cf0 and the undefined
// \cf7 both give the default colour, so "auto" and "none" come out as "autonone".
TEST(RtfReader, SnippetsGiveTheirRuns) {
    const std::vector<ReaderCase> cases = {
        {"plain text", QStringLiteral(R"({\rtf1 Hello world})"), {{QStringLiteral("Hello world")}}},
        {"bold on and off",
         QStringLiteral(R"({\rtf1 a \b b\b0  c})"),
         {{QStringLiteral("a ")}, {QStringLiteral("b"), "b"}, {QStringLiteral(" c")}}},
        {"italic, underline, strike",
         QStringLiteral(R"({\rtf1\i it\i0 \ul un\ulnone \strike st\strike0 \uldb db\ul0 x})"),
         {{QStringLiteral("it"), "i"},
          {QStringLiteral("un"), "u"},
          {QStringLiteral("st"), "s"},
          {QStringLiteral("db"), "u"},
          {QStringLiteral("x")}}},
        {"groups put the format back",
         QStringLiteral(R"({\rtf1 a{\b b{\i c}d}e})"),
         {{QStringLiteral("a")},
          {QStringLiteral("b"), "b"},
          {QStringLiteral("c"), "bi"},
          {QStringLiteral("d"), "b"},
          {QStringLiteral("e")}}},
        {"half-point sizes",
         QStringLiteral(R"({\rtf1\fs36 big\fs17 small})"),
         {{QStringLiteral("big"), "", 18}, {QStringLiteral("small"), "", 8.5}}},
        {"absurd sizes are clamped",
         QStringLiteral(R"({\rtf1\fs0 tiny\fs99999999999 huge\fs-8 negative})"),
         {{QStringLiteral("tiny"), "", 1}, {QStringLiteral("huge"), "", 1638}, {QStringLiteral("negative"), "", 1}}},
        {"plain resets the character format",
         QStringLiteral(R"({\rtf1\b\i\ul\fs40 x\plain y})"),
         {{QStringLiteral("x"), "biu", 20}, {QStringLiteral("y")}}},
        {"font table and default font",
         QStringLiteral(
             R"({\rtf1\deff1{\fonttbl{\f0\froman\fcharset0 Times New Roman;}{\f1\fswiss\fprq2 Arial{\*\falt Helvetica};}}Hi \f0 there\f9 unknown})"),
         {{QStringLiteral("Hi "), "", 12, DefaultColor, QStringLiteral("Arial")},
          {QStringLiteral("there"), "", 12, DefaultColor, QStringLiteral("Times New Roman")},
          {QStringLiteral("unknown")}}},
        {"font table without groups",
         QStringLiteral(R"({\rtf1\ansi{\fonttbl\f0\fswiss Helvetica;\f1\fmodern Courier;}\f1 code})"),
         {{QStringLiteral("code"), "", 12, DefaultColor, QStringLiteral("Courier")}}},
        {"colour table",
         QStringLiteral(
             R"({\rtf1{\colortbl;\red255\green0\blue0;\red0\green0\blue255;}\cf1 red\cf2 blue\cf0 auto\cf7 none})"),
         {{QStringLiteral("red"), "", 12, 0x0000FF},
          {QStringLiteral("blue"), "", 12, 0xFF0000},
          {QStringLiteral("autonone")}}},
        {"code page escapes",
         QStringLiteral(R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'93q\'94})"),
         {{QStringLiteral(u"café “q”")}}},
        // The low bytes of U+0130 and U+0141 are '0' and 'A': no digits, so the escape is dropped.
        {"an escape's digits are ASCII",
         QStringLiteral(u"{\\rtf1 a\\'\u0130\u0141b}"),
         {{QStringLiteral(u"a\u0130\u0141b")}}},
        {"another code page",
         QStringLiteral(R"({\rtf1\ansi\ansicpg1251 \'cf\'f0\'e8\'e2\'e5\'f2})"),
         {{QStringLiteral(u"Привет")}}},
        {"a font's charset chooses its code page",
         QStringLiteral(
             R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0\fcharset204 Arial Cyr;}{\f1\fcharset0 Arial;}}\f0 \'c4\f1 \'c4})"),
         {{QStringLiteral(u"Д"), "", 12, DefaultColor, QStringLiteral("Arial Cyr")},
          {QStringLiteral(u"Ä"), "", 12, DefaultColor, QStringLiteral("Arial")}}},
        {"double-byte escapes decode together",
         QStringLiteral(R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2})"),
         {{QStringLiteral(u"あい")}}},
        {"unicode with fallbacks",
         QStringLiteral(R"({\rtf1 \u8364?x\uc2\u8212\'97\'97y\uc0\u233 z\uc1\u-10179?\u-8704?})"),
         {{QStringLiteral(u"€x—yéz😀")}}},
        {"escaped characters and control symbols",
         QStringLiteral(R"({\rtf1 a\\b\{c\}d\~e\-f\_g})"),
         {{QStringLiteral(u"a\\b{c}d\u00A0ef-g")}}},
        {"named characters",
         QStringLiteral(R"({\rtf1 \lquote x\rquote  \ldblquote y\rdblquote \emdash\endash\bullet})"),
         {{QStringLiteral(u"‘x’ “y”—–•")}}},
        {"skipped destinations",
         QStringLiteral(
             R"({\rtf1{\info{\title Secret}}{\stylesheet{\s0 Normal;}}{\*\generator Writer;}{\*\unknown hidden}{\pict\pngblip 89504e47}{\header H}{\footer F}{\*\themedata 504b}{\*\datastore 0105}{\*\latentstyles\lsdstimax376{\lsdlockedexcept Normal;}}{\*\rsidtbl\rsid123}{\*\xmlnstbl{\xmlns1 http://x}}{\listtable{\list\listtemplateid1{\listlevel{\leveltext\'01\u-3913 ?;}}}}{\*\colorschememapping 3c3f}visible})"),
         {{QStringLiteral("visible")}}},
        {"field results stay, instructions go",
         QStringLiteral(R"({\rtf1 see {\field{\*\fldinst{HYPERLINK "http://x.example"}}{\fldrslt{\ul link}}} now})"),
         {{QStringLiteral("see ")}, {QStringLiteral("link"), "u"}, {QStringLiteral(" now")}}},
        {"unknown control words are ignored",
         QStringLiteral(R"({\rtf1\foo12\barbaz text\qux-3 more})"),
         {{QStringLiteral("textmore")}}},
        {"hidden text", QStringLiteral(R"({\rtf1 a{\v hidden}b})"), {{QStringLiteral("ab")}}},
        {"binary data is stepped over", QStringLiteral(R"({\rtf1 a{\*\blob\bin4 }}{{}b})"), {{QStringLiteral("ab")}}},
        {"line ends in the RTF are not text",
         QStringLiteral("{\\rtf1 one\r\ntwo\n three}"),
         {{QStringLiteral("onetwo three")}}},
    };
    for (const ReaderCase &c : cases) {
        // Names the row in any failure below it. The check is an EXPECT, so the rows after a
        // failing one still run.
        SCOPED_TRACE(c.name);
        const std::vector<RtfItem> items = textItems(read(c.rtf));
        QStringList got;
        QStringList want;
        for (const RtfItem &item : items) got << describe(item);
        for (const ExpectedRun &run : c.runs) want << describe(run);
        // Joined lists are compared, not element by element, so a missing or extra run appears in
        // the output with its neighbours and no index can run past the shorter list.
        EXPECT_EQ(got.join(u'\n').toStdString(), want.join(u'\n').toStdString());
    }
}

TEST(RtfReader, ParagraphsKeepTheirAlignmentAndSpacing) {
    const RtfDocument document = read(QStringLiteral(
        R"({\rtf1\pard\qc A\par\pard\qr B\par\pard\qj C\par\pard D\par\pard\sb120\sa240\sl360\slmult1 E\par\pard\pagebb F\par})"));
    // Six \par give six paragraphs: the one that ends the document does not open a seventh, empty
    // one. The assertion also guards the indexed access below.
    ASSERT_EQ(document.paragraphs.size(), 6u);
    EXPECT_EQ(visibleText(document), QStringLiteral("A|B|C|D|E|F"));
    EXPECT_EQ(document.paragraphs[0].alignment, AlignCenter);
    EXPECT_EQ(document.paragraphs[1].alignment, AlignRight);
    // Justified text is read as left-aligned, so \qj gives the same value as the paragraph after
    // it, which has only \pard.
    EXPECT_EQ(document.paragraphs[2].alignment, AlignLeft);
    EXPECT_EQ(document.paragraphs[3].alignment, AlignLeft);
    // Spacing stays in twips as written. The \pard in front of each paragraph resets what the one
    // before had set, which is also why the fifth paragraph has no page break and the sixth has
    // one.
    EXPECT_EQ(document.paragraphs[4].spaceBefore, 120);
    EXPECT_EQ(document.paragraphs[4].spaceAfter, 240);
    // With \slmult1 the number counts 240ths of a line, and the result is a percentage: 360 / 240
    // is 1.5 lines, or 150.
    EXPECT_EQ(document.paragraphs[4].lineSpacing, 150);
    EXPECT_FALSE(document.paragraphs[4].pageBreakBefore);
    EXPECT_TRUE(document.paragraphs[5].pageBreakBefore);
}

TEST(RtfReader, BreaksTabsAndEmptyParagraphs) {
    const RtfDocument document =
        read(QStringLiteral(R"({\rtf1\deftab360 a\tab b\line c\par\fs40\par d\page e\par{\qc last}})"));
    // The \par straight after \fs40 closes an empty paragraph, which is the "||". A \page inside a
    // paragraph stays an item in it and does not end it, so "d" and "e" share the third paragraph.
    EXPECT_EQ(visibleText(document), QStringLiteral("a\tb\nc||d\fe|last"));
    EXPECT_EQ(document.defaultTab, 360);
    ASSERT_EQ(document.paragraphs.size(), 4u);
    EXPECT_TRUE(document.paragraphs[1].items.empty());
    // With no text to carry a size, the paragraph keeps the font in force at its mark: \fs40 is 20
    // points. The layout needs this to know how tall an empty line is.
    EXPECT_EQ(document.paragraphs[1].markFont.pointSize, 20);
    // The last paragraph has no \par; it keeps the alignment in force where the document ends.
    EXPECT_EQ(document.paragraphs[3].alignment, AlignLeft);
    // Without the inner group, \qc is still in force at the end of the input and the paragraph is
    // centred. In the document above, the closing brace has already put the alignment back before
    // the end is reached.
    EXPECT_EQ(visibleText(read(QStringLiteral(R"({\rtf1\qc centred})"))), QStringLiteral("centred"));
    EXPECT_EQ(read(QStringLiteral(R"({\rtf1\qc centred})")).paragraphs.at(0).alignment, AlignCenter);
}

TEST(RtfReader, TableCellsBecomeTabbedLines) {
    const RtfDocument document = read(QStringLiteral(
        R"({\rtf1\trowd\cellx2000\cellx4000\pard\intbl Name\cell Value\cell\row\trowd\cellx2000\cellx4000\pard\intbl A\cell 1\cell\row})"));
    // \cell becomes a tab only between cells: the last cell of a row leaves no tab behind it, and
    // \row ends the paragraph. The \row that ends the input adds no empty paragraph either.
    EXPECT_EQ(visibleText(document), QStringLiteral("Name\tValue|A\t1"));
}

TEST(RtfReader, RecognisesRtf) {
    EXPECT_TRUE(looksLikeRtf(u"{\\rtf1\\ansi x}"));
    // A byte order mark, blanks and line ends may stand before the header, but other text may not,
    // as the next check shows. The last check covers an input that ends in the middle of the
    // header.
    EXPECT_TRUE(looksLikeRtf(u"\uFEFF \r\n{\\rtf1 x}"));
    EXPECT_FALSE(looksLikeRtf(u"Cover sheet {\\rtf1}"));
    EXPECT_FALSE(looksLikeRtf(u""));
    EXPECT_FALSE(looksLikeRtf(u"{\\rt"));
}

// Returns an empty string when the file cannot be opened. Callers must notice that themselves: the
// cover sheet test asserts on it, while the list of malformed inputs would merely lack its
// truncated samples.
QString fixture(const char *name) {
    QFile file(QStringLiteral(QM_FIXTURE_DIR "/coversheet/") + QLatin1String(name));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Latin-1 maps each byte to one character with the same value, so no byte of the file is lost
    // or merged before the reader applies its own code pages.
    return QString::fromLatin1(file.readAll());
}

// Returns the first text item that contains the string, or null. The text must lie within a single
// item, as a phrase split by a format change is not found. The pointer leads into the document, so
// the document has to outlive it and must not be a temporary.
const RtfItem *findText(const RtfDocument &document, const QString &text) {
    for (const RtfParagraph &paragraph : document.paragraphs)
        for (const RtfItem &item : paragraph.items)
            if (item.kind == RtfItemKind::Text && item.text.contains(text)) return &item;
    return nullptr;
}

TEST(RtfReader, LibreOfficeCoverSheet) {
    const QString rtf = fixture("cover.rtf");
    // Stops at once when the fixture is missing, which would otherwise show as a long list of
    // unrelated mismatches.
    ASSERT_FALSE(rtf.isEmpty());
    ASSERT_TRUE(looksLikeRtf(rtf));
    const RtfDocument document = read(rtf);

    // The bar at the start is an empty first paragraph, the one that holds the logo, and the
    // double bar is an empty paragraph before "Prepared for". These count in the indices used
    // below: the title is paragraph 1, not 0.
    EXPECT_EQ(visibleText(document).toStdString(),
              QStringLiteral(u"|Acme Widgets 2.0|Type library reference||Prepared for: Société Générale — "
                             u"Integration team|Version:\t2.0.1\nDate:\t12 March 2024|CONFIDENTIAL – for internal "
                             u"use only. See https://example.com/acme.|Revision history|1.0\tInitial release\n"
                             u"2.0\tDispatch interfaces documented")
                  .toStdString());
    EXPECT_EQ(document.defaultTab, 709);
    ASSERT_EQ(document.paragraphs.size(), 9u);

    const RtfItem *title = findText(document, QStringLiteral("Acme Widgets"));
    // findText may return null, so each result is asserted before it is dereferenced. The same
    // pattern repeats for the other items.
    ASSERT_TRUE(title);
    EXPECT_EQ(title->font, (TextFont{QStringLiteral("Liberation Sans"), 28, true, false, false, false}));
    EXPECT_EQ(document.paragraphs[1].alignment, AlignCenter);
    EXPECT_EQ(document.paragraphs[1].spaceBefore, 240);
    EXPECT_EQ(document.paragraphs[1].spaceAfter, 120);

    const RtfItem *subtitle = findText(document, QStringLiteral("Type library"));
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->font, (TextFont{QStringLiteral("Liberation Serif"), 12, false, true, false, false}));
    EXPECT_EQ(subtitle->color, 0x808080u);
    EXPECT_EQ(document.paragraphs[2].alignment, AlignCenter);
    // A percentage again, and not a whole number of lines: 115 is what \sl276 with \slmult1 comes
    // to, since 276 / 240 is 1.15.
    EXPECT_DOUBLE_EQ(document.paragraphs[2].lineSpacing, 115);

    const RtfItem *prepared = findText(document, QStringLiteral("Prepared"));
    ASSERT_TRUE(prepared);
    EXPECT_TRUE(prepared->font.bold);
    EXPECT_EQ(prepared->color, DefaultColor); // \plain: colour 0, the table's automatic entry
    EXPECT_EQ(document.paragraphs[4].alignment, AlignLeft);

    const RtfItem *confidential = findText(document, QStringLiteral("CONFIDENTIAL"));
    ASSERT_TRUE(confidential);
    EXPECT_TRUE(confidential->font.bold);
    // Blue is the high byte, so this is a dark red with red at 0xC0. The link's 0xAD4506 below
    // likewise has red 0x06, green 0x45 and blue 0xAD.
    EXPECT_EQ(confidential->color, 0x0000C0u);

    const RtfItem *link = findText(document, QStringLiteral("https://"));
    ASSERT_TRUE(link);
    EXPECT_TRUE(link->font.underline);
    EXPECT_EQ(link->color, 0xAD4506u);

    // The page break is a property of the paragraph that starts the new page, not an item in the
    // paragraph before it, so the expected text above has no form feed.
    EXPECT_TRUE(document.paragraphs[7].pageBreakBefore);
    const RtfItem *history = findText(document, QStringLiteral("Revision history"));
    ASSERT_TRUE(history);
    EXPECT_EQ(history->font, (TextFont{QStringLiteral("Liberation Sans"), 16, true, false, false, false}));

    // Words that must not reach the page: style and font names, document properties, picture data,
    // field instructions. Each is searched for in the whole text, so any leak fails, whichever
    // paragraph it lands in.
    for (const char *noise : {"Normal", "Heading", "LibreOffice", "Lovelace", "Widget Library Reference", "89504e",
                              "HYPERLINK", "Times New Roman", "rsid", "Department"})
        EXPECT_FALSE(visibleText(document).contains(QLatin1String(noise))) << noise;
}

// Gives each layout test a surface with an open document on its first page. The tests then call
// RtfText on it and read the runs back from its pages.
class RtfText : public ::testing::Test {
protected:
    // Serif, 11 points and green differ from what the RTF snippets ask for. A run that shows them
    // has taken the surface's properties, and a test can see whether RtfText put them back.
    void SetUp() override {
        surface.setFont(TextFont{QStringLiteral("Liberation Serif"), 11});
        surface.setTextColor(0x00AA00);
        surface.StartDocument();
    }

    // Columns are numbered from 1. The edges are asked for at each call instead of being stored,
    // so they match the layout in force at that moment.
    double left() const { return surface.columnLeft(1); }
    double right() const { return surface.columnRight(1); }

    Surface surface;
};

// Positions are sums of floating-point widths, so they are compared within a hundredth of a unit.
// Baselines within a line are compared exactly, as the runs of a line are to share one value.
constexpr double Tolerance = 0.01;

TEST_F(RtfText, WritesRunsInTheirFontsSizesAndColours) {
    surface.RtfText(QStringLiteral(
        R"({\rtf1{\fonttbl{\f0 Liberation Sans;}{\f1 Liberation Serif;}}{\colortbl;\red255\green0\blue0;})"
        R"(\f0\fs28\b Title\b0\par\f1\fs20 Body {\cf1\i red}\cf0  auto\par})"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    // Four runs: one for the title and three for the body, which is split where the colour and
    // slant change. The indexing below relies on this count.
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Title"));
    EXPECT_EQ(runs[0].font, (TextFont{QStringLiteral("Liberation Sans"), 14, true, false, false, false}));
    EXPECT_EQ(runs[1].text, QStringLiteral("Body "));
    EXPECT_EQ(runs[1].font, (TextFont{QStringLiteral("Liberation Serif"), 10}));
    // A run without \cf takes the colour the surface had when RtfText was called, and a run after
    // \cf0 would too.
    EXPECT_EQ(runs[1].color, 0x00AA00u); // the automatic colour is the surface's
    EXPECT_EQ(runs[2].text, QStringLiteral("red"));
    EXPECT_TRUE(runs[2].font.italic);
    EXPECT_EQ(runs[2].color, 0x0000FFu);
    EXPECT_EQ(runs[3].text, QStringLiteral(" auto"));

    // One line per paragraph; the runs of a line follow one another on one baseline.
    EXPECT_NEAR(runs[0].x, left(), Tolerance);
    // No \sb is given, so the first line begins exactly at the top margin, and the second begins
    // one line height of the title's font below it.
    EXPECT_NEAR(runs[0].top, surface.MarginTop(), Tolerance);
    EXPECT_NEAR(runs[1].top, runs[0].top + fontMetrics(runs[0].font).lineSpacing(), Tolerance);
    // The space after "Body" belongs to that run and counts in its width, so "red" starts where
    // the run ends, with no gap added by the layout.
    EXPECT_NEAR(runs[2].x, runs[1].x + runs[1].width, Tolerance);
    EXPECT_NEAR(runs[3].x, runs[2].x + runs[2].width, Tolerance);
    EXPECT_EQ(runs[2].baseline, runs[1].baseline);
    EXPECT_EQ(runs[3].baseline, runs[1].baseline);
    // The height of a line is that of its tallest run, so the italic run has to be counted along
    // with the upright ones. The title's run at index 0 is left out because it stands on another
    // line.
    double bodyLine = 0;
    for (std::size_t i = 1; i < runs.size(); ++i)
        bodyLine = std::max(bodyLine, fontMetrics(runs[i].font).lineSpacing());
    // After the closing \par the surface stands at the top of the next line, so whatever is
    // written next does not overlap the cover text.
    EXPECT_NEAR(surface.CurrentY(), runs[1].top + bodyLine, Tolerance);
}

TEST_F(RtfText, PutsBackTheSurfaceTextProperties) {
    // Unusual values on purpose: had the surface been left at its defaults, a reset to defaults
    // would look the same as a true restore.
    surface.setTextAlignment(AlignRight);
    surface.setSpaceAfter(33);
    surface.setLineSpacing(120);
    const TextStyle before = surface.currentStyle();
    // The RTF switches everything on and ends without \plain or \pard. Nothing in the input undoes
    // the formatting, so equality below can only come from RtfText putting back what it found.
    surface.RtfText(QStringLiteral(
        R"({\rtf1{\fonttbl{\f0 Liberation Sans;}}\f0\fs60\b\i\ul\strike\qc\sa400\sl480\slmult1 x\par})"));
    const TextStyle after = surface.currentStyle();
    EXPECT_EQ(after.font, before.font);
    EXPECT_EQ(after.color, before.color);
    EXPECT_EQ(after.alignment, before.alignment);
    EXPECT_EQ(after.spaceAfter, before.spaceAfter);
    EXPECT_EQ(after.lineSpacing, before.lineSpacing);
    EXPECT_EQ(after.indentLeft, before.indentLeft);
}

TEST_F(RtfText, AlignsParagraphs) {
    surface.RtfText(QStringLiteral(R"({\rtf1\qc Centred\par\pard\qr Right\par\pard\qj Justified\par})"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 3u);
    // A centred run has equal room on both sides, so its left edge is half of left plus right
    // minus width. The right-aligned run is checked by its right edge, and the justified one
    // starts at the left like plain text.
    EXPECT_NEAR(runs[0].x, (left() + right() - runs[0].width) / 2, Tolerance);
    EXPECT_NEAR(runs[1].x + runs[1].width, right(), Tolerance);
    EXPECT_NEAR(runs[2].x, left(), Tolerance);
}

TEST_F(RtfText, WrapsAcrossRunsWithinTheColumn) {
    // Forty pieces, where each third one, beginning with the first, is bold. Format changes
    // therefore fall at many places within lines, and the wrapping has to carry on across run
    // boundaries.
    QString body;
    for (int i = 0; i < 40; ++i)
        body += i % 3 == 0 ? QStringLiteral("{\\b bold words here} ") : QStringLiteral("plain text that goes on ");
    surface.RtfText(QStringLiteral("{\\rtf1\\qc ") + body + QStringLiteral("\\par}"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_GT(runs.size(), 20u);
    std::vector<double> baselines;
    for (const TextRun &run : runs) {
        EXPECT_GE(run.x, left() - Tolerance) << run.text.toStdString();
        EXPECT_LE(run.x + run.width, right() + Tolerance) << run.text.toStdString();
        // A new entry is made when the baseline differs from the one before. This counts lines as
        // long as runs arrive in reading order and share an exact baseline within a line.
        if (baselines.empty() || run.baseline != baselines.back()) baselines.push_back(run.baseline);
    }
    EXPECT_GE(baselines.size(), 5u);
    // Wrapped lines start with a word, not with the space that the break replaced.
    QString joined;
    // Puts one space back wherever the line changes, because the break swallowed it. The text can
    // then be compared with the source, which shows that wrapping neither lost nor repeated a
    // word.
    for (std::size_t i = 0; i < runs.size(); ++i)
        joined += (i > 0 && runs[i].baseline != runs[i - 1].baseline ? QStringLiteral(" ") : QString()) + runs[i].text;
    // Strips the markup from the source: the opening with its delimiting space, then the closing
    // braces. Both sides are simplified, so only words and their order are compared, not the
    // number of spaces.
    EXPECT_EQ(joined.simplified(), QString(body).remove(QStringLiteral("{\\b ")).remove(u'}').simplified());
    for (std::size_t i = 1; i < runs.size(); ++i) {
        if (runs[i].baseline != runs[i - 1].baseline) {
            EXPECT_FALSE(runs[i].text.startsWith(u' ')) << i;
        }
    }
}

TEST_F(RtfText, EmptyParagraphsStillAdvanceALine) {
    surface.RtfText(QStringLiteral(R"({\rtf1 a\par\par\par b\par})"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    const double line = fontMetrics(runs[0].font).lineSpacing();
    // The two empty paragraphs between "a" and "b" each take a line of the same font, so "b"
    // starts three line heights below "a" and not one.
    EXPECT_NEAR(runs[1].top - runs[0].top, 3 * line, Tolerance);
}

TEST_F(RtfText, TabsMoveToTheNextDefaultStop) {
    surface.RtfText(QStringLiteral(R"({\rtf1\deftab1440 Name:\tab Value\par})"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 2u);
    // The tab itself makes no run. "Name:" is narrower than 1440 twips, so the first default stop,
    // 1440 from the column's left edge, is the next one.
    EXPECT_NEAR(runs[1].x, left() + 1440, Tolerance);
}

TEST_F(RtfText, LineBreaksAndPageBreaks) {
    // The document was started in SetUp, before the handler is installed, so page 1 is not counted
    // and three pages give two calls.
    int newPages = 0;
    surface.setNewPageHandler([&] { ++newPages; });
    // Two kinds of page break: \page in the middle of a paragraph, and \pagebb, which belongs to
    // the paragraph that follows. Each has to open exactly one page.
    surface.RtfText(QStringLiteral(R"({\rtf1 one\line two\page three\par\pard\pagebb four\par})"));
    ASSERT_EQ(surface.PageCount(), 3);
    EXPECT_EQ(newPages, 2);
    const std::vector<TextRun> first = textRuns(surface.page(1));
    ASSERT_EQ(first.size(), 2u);
    EXPECT_GT(first[1].top, first[0].top);
    const std::vector<TextRun> second = textRuns(surface.page(2));
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].text, QStringLiteral("three"));
    // The text after a break begins at the top margin, with no empty line left over from the
    // paragraph that was split.
    EXPECT_NEAR(second[0].top, surface.MarginTop(), Tolerance);
    const std::vector<TextRun> third = textRuns(surface.page(3));
    ASSERT_EQ(third.size(), 1u);
    EXPECT_NEAR(third[0].top, surface.MarginTop(), Tolerance);
}

TEST_F(RtfText, APageBreakBeforeTheFirstParagraphMakesNoEmptyPage) {
    // The page is still empty, so the break is already satisfied. By the second call the page has
    // text on it, and the same \pagebb now opens page 2.
    surface.RtfText(QStringLiteral(R"({\rtf1\pagebb first\par})"));
    EXPECT_EQ(surface.PageCount(), 1);
    surface.RtfText(QStringLiteral(R"({\rtf1\pagebb second\par})"));
    EXPECT_EQ(surface.PageCount(), 2);
}

TEST_F(RtfText, LongDocumentsFlowOntoNewPagesWithTheirEvents) {
    int newPages = 0;
    int endPages = 0;
    surface.setNewPageHandler([&] { ++newPages; });
    surface.setEndPageHandler([&] { ++endPages; });
    QString rtf = QStringLiteral("{\\rtf1\\fs24 ");
    // Enough paragraphs of 12 points for at least three pages, none with a break of its own, so
    // each new page comes from the text running out of room.
    for (int i = 0; i < 200; ++i) rtf += QStringLiteral("Paragraph %1 of the cover sheet.\\par ").arg(i);
    surface.RtfText(rtf + u'}');
    EXPECT_GE(surface.PageCount(), 3);
    // Each change of page ends one page and begins the next, so both counts are one below the page
    // count. The last page is still open, as the document is not ended here.
    EXPECT_EQ(newPages, surface.PageCount() - 1);
    EXPECT_EQ(endPages, surface.PageCount() - 1);
    for (const Page &page : surface.pages())
        for (const TextRun &run : textRuns(page)) EXPECT_LE(run.top, surface.textBottom());
    // FindText gives the number of the page where the text is found. That the last paragraph is on
    // the last page shows that no empty page follows it.
    EXPECT_EQ(surface.FindText(QStringLiteral("Paragraph 199 of"), 1), surface.PageCount());
}

TEST_F(RtfText, PlainTextIsWrittenAsParagraphs) {
    // Input without an RTF header is split at line ends, whether they are CR LF, a lone CR or a
    // lone LF, and takes the surface's own font and colour.
    surface.RtfText(QStringLiteral("First line\r\nSecond line\rThird line\n"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[2].text, QStringLiteral("Third line"));
    EXPECT_EQ(runs[0].font, (TextFont{QStringLiteral("Liberation Serif"), 11}));
    EXPECT_EQ(runs[0].color, 0x00AA00u);
    EXPECT_LT(runs[0].top, runs[1].top);
    EXPECT_LT(runs[1].top, runs[2].top);
}

TEST_F(RtfText, AbsurdSizesAreClamped) {
    surface.RtfText(QStringLiteral(R"({\rtf1\fs0 a\fs99999999999 b\par})"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    // The huge letter may be broken off from the small one, so the last run is looked at and not a
    // fixed index. At 1638 points it is taller than the page, yet it is still placed on page 1.
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs[0].font.pointSize, RtfMinPointSize);
    EXPECT_EQ(runs.back().font.pointSize, RtfMaxPointSize);
}

TEST_F(RtfText, WithoutADocumentNothingIsWritten) {
    // A surface of its own, without StartDocument, unlike the one of the fixture. RtfText must
    // return without opening a page by itself.
    Surface closed;
    closed.RtfText(QStringLiteral(R"({\rtf1 text\par})"));
    EXPECT_EQ(closed.PageCount(), 0);
}

TEST_F(RtfText, LibreOfficeCoverSheet) {
    surface.RtfText(fixture("cover.rtf"));
    ASSERT_EQ(surface.PageCount(), 2);
    // Keeps the text in front of the first "Revision", which begins the second page, so the checks
    // below are about the first page only.
    const QString first = allText(surface).section(QStringLiteral("Revision"), 0, 0);
    EXPECT_TRUE(first.contains(QStringLiteral("Acme Widgets 2.0")));
    EXPECT_TRUE(first.contains(QStringLiteral(u"Société Générale — Integration team")));
    EXPECT_EQ(surface.FindText(QStringLiteral("Revision history"), 1), 2);
    EXPECT_EQ(surface.FindText(QStringLiteral("Dispatch interfaces"), 1), 2);

    const std::vector<TextRun> runs = textRuns(surface.page(1));
    ASSERT_FALSE(runs.empty());
    // The first run is the title even though a paragraph stands above it: an empty paragraph takes
    // its line but adds no run.
    const TextRun &title = runs.front();
    EXPECT_EQ(title.text, QStringLiteral("Acme Widgets 2.0"));
    EXPECT_TRUE(title.font.bold);
    EXPECT_EQ(title.font.pointSize, 28);
    EXPECT_NEAR(title.x, (left() + right() - title.width) / 2, Tolerance);
    // The logo paragraph (a picture, not shown) still takes its line above the title.
    EXPECT_GT(title.top, surface.MarginTop());
}

// Inputs that are not well-formed RTF. Each must finish, and whatever is read must be text.
std::vector<QString> malformedInputs() {
    // Hand-made cases: unclosed and surplus braces, escapes cut off after each character, digits
    // that are not hexadecimal, numbers too large for an integer, negative counts, and tables that
    // stop in the middle of an entry.
    std::vector<QString> inputs = {
        QStringLiteral("{\\rtf1"),
        QStringLiteral("{\\rtf1 {{{ open groups \\b bold"),
        QStringLiteral("{\\rtf1 a}}}}} b}}}"),
        QStringLiteral("}}}}{\\rtf1 after stray braces}"),
        QStringLiteral("{\\rtf1 \\"),
        QStringLiteral("{\\rtf1 \\'"),
        QStringLiteral("{\\rtf1 \\'4"),
        QStringLiteral("{\\rtf1 \\'zz\\'4g"),
        QStringLiteral("{\\rtf1 \\u"),
        QStringLiteral("{\\rtf1 \\u-99999999999999999999 x"),
        QStringLiteral("{\\rtf1 \\uc99999999999\\u65 abc"),
        QStringLiteral("{\\rtf1 \\bin99999999999 abc"),
        QStringLiteral("{\\rtf1 \\bin-5 abc}"),
        QStringLiteral("{\\rtf1 \\fs99999999999999999999999 \\f-99999999999\\cf99999999999 \\deftab-1 x}"),
        QStringLiteral("{\\rtf1{\\fonttbl{\\f0 unterminated"),
        QStringLiteral("{\\rtf1{\\colortbl\\red999\\green-4\\blue"),
        QStringLiteral("{\\rtf1 \\*"),
        QStringLiteral("{\\rtf1 \\* text \\*{\\*}}"),
        QStringLiteral("{\\rtf1 ") + QString(100, u'x') +
            QStringLiteral("\\averyveryverylongcontrolwordthatgoesonandonandonfarbeyondthirtytwoletters123 x"),
        QStringLiteral("{\\rtf1 \\page\\page\\page\\line\\tab\\tab\\cell\\row\\par"),
    };
    // Deep nesting, closed and unclosed, with destinations inside.
    const int depth = 100000;
    // Groups nested this deep would exhaust the call stack of a reader that calls itself for each
    // brace. This one is balanced, so the text after it belongs to the outer group again.
    inputs.push_back(QStringLiteral("{\\rtf1 ") + QString(depth, u'{') + QStringLiteral("\\b deep") +
                     QString(depth, u'}') + QStringLiteral(" after}"));
    // Nested starred destinations without any closing brace, so the end of the input arrives while
    // each of them is open. The next input does the same with groups that change the format and
    // hold text.
    inputs.push_back(QStringLiteral("{\\rtf1 ") + QStringLiteral("{\\*\\x ").repeated(depth));
    inputs.push_back(QStringLiteral("{\\rtf1 ") + QStringLiteral("{\\b\\fs20 x").repeated(depth));
    // Binary garbage behind an RTF header, and random RTF-ish tokens.
    std::mt19937 random(20240312);
    // The generator has a fixed seed and a sequence set by the C++ standard, so a failing input
    // comes back on the next run. Values from 0 to 255 include NUL, braces and backslashes.
    for (int round = 0; round < 20; ++round) {
        QString garbage = QStringLiteral("{\\rtf1 ");
        for (int i = 0; i < 5000; ++i) garbage += QChar(static_cast<char16_t>(random() % 256));
        inputs.push_back(garbage);
    }
    // Valid fragments in random order get further into the reader than random bytes do. No
    // delimiter is added between them, so "\b" followed by "word " turns into one unknown control
    // word, and a bare "\fs" may have no number.
    const QStringList tokens = {QStringLiteral("{"),      QStringLiteral("}"),      QStringLiteral("\\b"),
                                QStringLiteral("\\par"),  QStringLiteral("\\'e9"),  QStringLiteral("\\u8364"),
                                QStringLiteral("\\uc3"),  QStringLiteral("\\*"),    QStringLiteral("\\fonttbl"),
                                QStringLiteral("\\f1"),   QStringLiteral(";"),      QStringLiteral("\\colortbl"),
                                QStringLiteral("\\bin3"), QStringLiteral("\\page"), QStringLiteral("word "),
                                QStringLiteral("\\tab"),  QStringLiteral("\\fs"),   QStringLiteral("\\\\")};
    for (int round = 0; round < 20; ++round) {
        QString soup = QStringLiteral("{\\rtf1 ");
        for (int i = 0; i < 3000; ++i)
            soup += tokens[static_cast<qsizetype>(random() % static_cast<unsigned>(tokens.size()))];
        inputs.push_back(soup);
    }
    // Truncations of the real cover sheet, cut every 37 characters.
    const QString cover = fixture("cover.rtf");
    // The first length is 0, so an empty input is in the list as well. A step of 37 cuts the file
    // within control words, tables and picture data and not only at line ends.
    for (qsizetype length = 0; length < cover.size(); length += 37) inputs.push_back(cover.left(length));
    return inputs;
}

TEST(RtfReader, MalformedInputFinishesWithText) {
    for (const QString &input : malformedInputs()) {
        // Reaching the next line is the main check: the reader has returned without crashing or
        // looping.
        const RtfDocument document = readRtf(input);
        for (const RtfParagraph &paragraph : document.paragraphs)
            for (const RtfItem &item : paragraph.items) {
                // Holds for items of each kind, tabs and breaks included, because the layout takes
                // their fonts too. A size outside the limits would reach it from overflowing or
                // negative \fs values.
                EXPECT_GE(item.font.pointSize, RtfMinPointSize);
                EXPECT_LE(item.font.pointSize, RtfMaxPointSize);
            }
    }
    // Text at extreme depth is dropped, but the braces are still counted. After the same number of
    // closing braces the reader is back at the outer level, so " after" is read as usual.
    const RtfDocument deep = readRtf(QStringLiteral("{\\rtf1 ") + QString(100000, u'{') + QStringLiteral("deep") +
                                     QString(100000, u'}') + QStringLiteral(" after}"));
    EXPECT_EQ(visibleText(deep), QStringLiteral(" after"));
    // The first surplus brace closes the document itself, and what follows is outside it. The next
    // line is the opposite case: groups left open at the end of the input still give up their
    // text.
    EXPECT_EQ(visibleText(readRtf(u"{\\rtf1 a}}}}} b}}}")), QStringLiteral("a"));
    EXPECT_EQ(visibleText(readRtf(u"{\\rtf1 {{{ open \\b bold")), QStringLiteral(" open bold"));
}

TEST_F(RtfText, MalformedInputFinishesOnTheSurface) {
    for (const QString &input : malformedInputs()) {
        // Starts afresh for each input on the same surface, so whatever one input leaves behind
        // would show up in those after it.
        surface.StartDocument();
        surface.RtfText(input);
        EXPECT_GE(surface.PageCount(), 1);
    }
    // Checked once after all inputs: the font and colour from SetUp must have outlived each of
    // them, even the ones that end with groups and formats still open.
    EXPECT_EQ(surface.FontName(), QStringLiteral("Liberation Serif"));
    EXPECT_EQ(surface.TextColor(), 0x00AA00u);
}

} // namespace
} // namespace qm::surface
