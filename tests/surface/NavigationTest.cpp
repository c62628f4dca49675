// Where the page model says a heading or member begins, and which runs lead there; and how the
// HTML writers turn that into ids and links.

#include "SurfaceTestSupport.h"

#include <qm/surface/HtmlWriter.h>
#include <qm/surface/Surface.h>

#include "RowName.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <sstream>

namespace qm::surface {
namespace {

using testing::pageOf;
using testing::run;
using testing::textRuns;

// The key fills the first two fields, so a test needs one string to add a target and to look it up
// again. The default level 0 suits a member; the HTML tests expect levels 1 to 3 to become
// headings.
NavTarget target(const QString &key, int level = 0) { return NavTarget{key, key, level}; }

// The page (from 1) and run text each target landed on.
struct Landing {
    // Page 0 stands for a target that was not found, since real pages count from 1.
    int page = 0;
    QString runText;
    double top = 0;
    bool operator==(const Landing &) const = default;
};

// Walks the runs page by page and looks up the targets each run claims, from firstTarget up to but
// not including firstTarget + targetCount. The first match wins, so a key added several times
// gives its earliest landing. A run with targetCount 2 and firstTarget 0 claims targets 0 and 1.
Landing landingOf(const Surface &surface, const QString &key) {
    for (int p = 1; p <= surface.PageCount(); ++p) {
        const Page &page = surface.page(p);
        for (const TextRun &r : textRuns(page))
            for (int i = r.firstTarget; r.firstTarget >= 0 && i < r.firstTarget + r.targetCount; ++i)
                if (page.targets[static_cast<std::size_t>(i)].key == key) {
                    // The stored top of a target must agree with the run that claims it, so each
                    // lookup checks this too.
                    EXPECT_EQ(page.targets[static_cast<std::size_t>(i)].top, r.top);
                    return {p, r.text, r.top};
                }
    }
    return {};
}

class SurfaceTargets : public ::testing::Test {
protected:
    // The margins leave 2400 - 400 - 400 = 1600 twips for text, so a test fills a page with little
    // filler. The page measures are set before StartDocument, so that the first page already has
    // them.
    void SetUp() override {
        surface.setPageHeight(2400); // a few lines a page
        surface.setMarginTop(400);
        surface.setMarginBottom(400);
        surface.StartDocument();
    }
    Surface surface;
};

TEST_F(SurfaceTargets, ATargetLandsOnTheNextRunWrittenEvenWhenItMovesToTheNextPage) {
    surface.AddTarget(target(QStringLiteral("first")));
    surface.ParagraphText(QStringLiteral("First"));
    // Each round adds the same key again and the loop stops once a paragraph has opened page 2.
    // That last target was waiting while the page changed, which is the case under test.
    while (surface.PageCount() == 1) {
        surface.AddTarget(target(QStringLiteral("moved")));
        surface.ParagraphText(QStringLiteral("Filler"));
    }
    // The last "moved" was added on page 1 but its paragraph did not fit there.
    EXPECT_EQ(landingOf(surface, QStringLiteral("first")), (Landing{1, QStringLiteral("First"), 400}));
    // Fillers that fitted on page 1 carry this key as well, and landingOf returns the earliest
    // one. This lookup therefore shows merely that the key landed somewhere; the checks on page 2
    // below prove the move.
    const Landing moved = landingOf(surface, QStringLiteral("moved"));
    EXPECT_GE(moved.page, 1);
    // One target here means that the waiting one moved along and those already placed on page 1
    // stayed there. Its top is 400, the top margin, as its run is the first on the page.
    EXPECT_EQ(surface.page(2).targets.size(), 1u);
    EXPECT_EQ(surface.page(2).targets.front().top, 400);
}

TEST_F(SurfaceTargets, WhatAPageEventWritesTakesNeitherTargetNorLink) {
    // The handler is set after SetUp has started page 1, so the running heads begin with page 2.
    surface.setNewPageHandler([this] { surface.ParagraphText(QStringLiteral("Running head")); });
    surface.BreakPage();
    surface.AddTarget(target(QStringLiteral("body")));
    surface.setLink(QStringLiteral("elsewhere"));
    surface.BreakPage(); // the handler writes while the target and the link wait
    surface.ParagraphText(QStringLiteral("Body"));
    // SetUp opened page 1 and the two breaks opened pages 2 and 3. Page 3 is the one begun while
    // the target and the link were waiting, so it holds the head first and the body after it.
    const std::vector<TextRun> runs = textRuns(surface.page(3));
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, QStringLiteral("Running head"));
    EXPECT_TRUE(runs[0].link.isEmpty());
    // A firstTarget of -1 marks a run without targets; landingOf relies on this to skip it.
    EXPECT_EQ(runs[0].firstTarget, -1);
    EXPECT_EQ(runs[1].link, QStringLiteral("elsewhere"));
    EXPECT_EQ(landingOf(surface, QStringLiteral("body")).runText, QStringLiteral("Body"));
}

TEST_F(SurfaceTargets, TargetsAddedTogetherShareTheirRunAndLinksEndWhenCleared) {
    surface.AddTarget(target(QStringLiteral("section"), 2));
    // No text is written between the two calls, so both targets wait for the same run.
    surface.AddTarget(target(QStringLiteral("type"), 3));
    surface.InlineText(QStringLiteral("Heading "));
    surface.setLink(QStringLiteral("type"));
    surface.InlineText(QStringLiteral("linked"));
    // An empty key ends the link. Without this call the text that follows would be linked too.
    surface.setLink(QString());
    surface.ParagraphText(QStringLiteral(" plain"));
    const std::vector<TextRun> runs = textRuns(surface.page(1));
    // The link changes twice within the line, and each change must start a new run: "Heading ",
    // "linked" and " plain".
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].targetCount, 2);
    EXPECT_EQ(landingOf(surface, QStringLiteral("section")), landingOf(surface, QStringLiteral("type")));
    EXPECT_EQ(runs[1].link, QStringLiteral("type"));
    EXPECT_TRUE(runs[2].link.isEmpty());
}

TEST_F(SurfaceTargets, ATableRowLinksEveryCellButTheHeaderNone) {
    surface.StartTable();
    surface.AddTable(QStringLiteral("1000\t2000"), QStringLiteral("Page\tName\r"),
                     QStringLiteral("1\tAlpha\r2\tBeta\r"));
    // The range runs from row 2, column 1 to row 2, last column. Rows count from 1 in the body and
    // leave out the header, so row 2 is "2, Beta"; if the header counted, "Alpha" would be linked
    // instead.
    surface.TableCell(TableSetting::Link, 2, 1, 2, Surface::LastColumn, QStringLiteral("beta-key"));
    surface.EndTable();
    QStringList linked;
    for (const TextRun &r : textRuns(surface.page(1)))
        if (!r.link.isEmpty()) linked << r.text + u'>' + r.link;
    EXPECT_EQ(linked, (QStringList{QStringLiteral("2>beta-key"), QStringLiteral("Beta>beta-key")}));
}

// --- HTML ----------------------------------------------------------------------------------------

Page pageWithTarget(const QString &text, const NavTarget &t, double baseline = 1700) {
    // Builds a page with one run that claims one target: index 0 in page.targets, count 1. The
    // target has to be in the page's list because a run refers to its targets by index.
    Page page = pageOf({run(1440, baseline, text)});
    page.targets.push_back(t);
    auto &r = std::get<TextRun>(page.ops.front());
    r.firstTarget = 0;
    r.targetCount = 1;
    return page;
}

// The default baseline lies 300 twips below that of pageWithTarget, which puts the link on a line
// of its own instead of inside the heading.
TextRun linkRun(const QString &text, const QString &key, double baseline = 2000) {
    TextRun r = run(1440, baseline, text);
    r.link = key;
    return r;
}

struct ElementRow {
    std::string name;
    int level;
    QString element; // the start of the line's element
};

void PrintTo(const ElementRow &row, std::ostream *out) { *out << row.name; }

class HtmlTargetElements : public ::testing::TestWithParam<ElementRow> {};

// The expected string joins the element's start and the id, as in <h3 id="...">, so the id must be
// the first attribute. The slashes and the dot of the key must come through unchanged, since links
// name the same key.
TEST_P(HtmlTargetElements, ATargetsLineIsItsHeadingOrParagraphWithItsId) {
    std::ostringstream out;
    writeHtml(
        {pageWithTarget(QStringLiteral("Title"), target(QStringLiteral("lib-1.0/classes/Album"), GetParam().level))},
        out);
    const QString html = QString::fromStdString(out.str());
    EXPECT_TRUE(html.contains(GetParam().element + QStringLiteral(" id=\"lib-1.0/classes/Album\"")))
        << html.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Levels, HtmlTargetElements,
                         ::testing::Values(ElementRow{"component", 1, QStringLiteral("<h1")},
                                           ElementRow{"section", 2, QStringLiteral("<h2")},
                                           ElementRow{"type", 3, QStringLiteral("<h3")},
                                           ElementRow{"member", 0, QStringLiteral("<p")}),
                         qm::tests::RowName{});

TEST(HtmlLinks, ALinkLeadsToItsAnchorAndALinkToNowhereIsPlainText) {
    Page page = pageWithTarget(QStringLiteral("Album"), target(QStringLiteral("k/Album"), 3));
    page.ops.emplace_back(linkRun(QStringLiteral("Album"), QStringLiteral("k/Album")));
    page.ops.emplace_back(linkRun(QStringLiteral("Missing"), QStringLiteral("k/Missing"), 2300));
    std::ostringstream out;
    writeHtml({page}, out);
    const QString html = QString::fromStdString(out.str());
    EXPECT_TRUE(html.contains(QStringLiteral("<a href=\"#k/Album\">Album</a>"))) << html.toStdString();
    // The key of a missing target must not appear anywhere in the output, neither as a link nor as
    // an id, while the run's text stays.
    EXPECT_FALSE(html.contains(QStringLiteral("k/Missing")));
    EXPECT_TRUE(html.contains(QStringLiteral("Missing")));
}

TEST(HtmlLinks, APagedLinkNamesThePageFileOfItsAnchor) {
    Page first = pageOf({linkRun(QStringLiteral("See Album"), QStringLiteral("k/Album"))});
    first.ops.emplace_back(linkRun(QStringLiteral("Here"), QStringLiteral("k/Here"), 2600));
    first.targets.push_back(target(QStringLiteral("k/Here")));
    // The run just appended claims the target just pushed, which is at index 0 because the page
    // had none before.
    std::get<TextRun>(first.ops.back()).firstTarget = 0;
    std::get<TextRun>(first.ops.back()).targetCount = 1;
    const Page second = pageWithTarget(QStringLiteral("Album"), target(QStringLiteral("k/Album"), 3));
    std::ostringstream out;
    // The page index counts from 0 but the file names count from 1: index 0 is written here, and
    // the link to index 1 leads to "my doc2.html". The href drops the folder and encodes the space
    // as %20.
    writeHtmlPage({first, second}, 0, QStringLiteral("/out/my doc.html"), out);
    const QString html = QString::fromStdString(out.str());
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"my%20doc2.html#k/Album\""))) << html.toStdString();
    EXPECT_TRUE(html.contains(QStringLiteral("href=\"#k/Here\""))); // on its own page: only a scroll
}

TEST(HtmlSearch, TheIndexHoldsEveryTypeWithItsMembersAndNoSection) {
    Page page = pageWithTarget(QStringLiteral("Enums"), target(QStringLiteral("k/enums"), 2));
    const auto add = [&page](const QString &key, int level, double baseline) {
        TextRun r = run(1440, baseline, key);
        // The index must be read before the push below: with one target in the list the new one
        // gets index 1. Read afterwards, it would point one past the run's own target.
        r.firstTarget = static_cast<std::int32_t>(page.targets.size());
        r.targetCount = 1;
        page.targets.push_back(target(key, level));
        page.ops.emplace_back(r);
    };
    add(QStringLiteral("k/enums/Size"), 3, 2000);
    add(QStringLiteral("k/enums/Size/Small"), 0, 2300);
    add(QStringLiteral("k/enums/Size/\"Large\""), 0, 2600);
    std::ostringstream out;
    writeHtml({page}, out);
    const QString html = QString::fromStdString(out.str());
    // The lazy match ends at the first closing script tag, so scripts later in the page stay out
    // of the capture.
    const QRegularExpression index(QStringLiteral("id=\"search-index\">(.*?)</script>"));
    const auto match = index.match(html);
    ASSERT_TRUE(match.hasMatch());
    // The level 3 target opens an entry and the level 0 targets after it join that entry, without
    // the type's key in front: "k/enums/Size/Small" becomes "Small". The level 2 section is left
    // out, and the quotes in a name are escaped to keep the array valid.
    EXPECT_EQ(match.captured(1), QStringLiteral("[[\"k/enums/Size\",\"Small\",\"\\\"Large\\\"\"]]"));
}

} // namespace
} // namespace qm::surface
