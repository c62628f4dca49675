// The label as a person meets it: its look with and without the mouse, what a click, a key or an
// accessibility tool sets off and in which order, how it sizes itself and where it answers the
// mouse.

#include "LinkLabelFixture.h"

#include "FakeDesktopOpener.h"

#include "qm/Failure.h"

#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>

#include <cmath>
#include <functional>
#include <optional>

namespace linklabel_test {
namespace {

using qm::linklabel::OleColor;
namespace olecolor = qm::linklabel::olecolor;

const std::string HomePage = "https://quillmark.example.org/";

// The low byte is red in this colour form, so 0x0000FF is pure red, matching the QColor(255, 0, 0)
// that lookOf() searches for.
constexpr OleColor Red = 0x0000FFU; // as ForeColor, so plain and link text differ clearly

// Adds up the differences of the three channels, so slightly blended pixels at the edges of
// letters still count. Against pure red, (255, 60, 20) differs by 80 and is near; (255, 60, 40)
// differs by 100 and is not.
bool near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) < 90;
}

// What the caption looks like on screen: which of the two text colours shows, and whether a
// line of that colour runs under most of the caption.
struct Look {
    bool linkColoured = false;
    bool plainColoured = false;
    bool underlined = false;
};

// Renders the label into an image and sorts its pixels by colour. It knows only blue as link and
// red as plain, so the caller must have set ForeColor to Red.
Look lookOf(QWidget &label) {
    const QImage image = label.grab().toImage();
    const QColor link(0, 0, 255), plain(255, 0, 0);
    Look look;
    for (int y = 0; y < image.height(); ++y) {
        // Counts the coloured pixels of one row, whether or not they touch. Rows through letters
        // have gaps between the strokes, while an underline fills nearly the whole width.
        int run = 0;
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            const bool isLink = near(pixel, link), isPlain = near(pixel, plain);
            look.linkColoured |= isLink;
            look.plainColoured |= isPlain;
            if (isLink || isPlain) ++run;
        }
        // For an image 200 pixels wide, a row needs more than 160 coloured pixels to pass as an
        // underline.
        if (run > image.width() * 8 / 10) look.underlined = true;
    }
    return look;
}

// ---------------------------------------------------------------------------------------------
// Hover: plain text until the mouse is over it, in hover mode only, and only with an address.

enum class Pointer { Away, Over, OverThenAway, OverThenClick };

// `pointer` says where the mouse goes before the look is taken; `looksLikeALink` stands for blue
// and underlined together, and false for red without a line.
struct HoverRow {
    std::string name;
    bool hover;
    std::string url;
    Pointer pointer;
    bool looksLikeALink;
};

class HoverLook : public LinkLabelTable<HoverRow> {};

TEST_P(HoverLook, ShowsTheLinkOnlyWhenItShould) {
    const HoverRow &row = GetParam();
    label->setCaption(QStringLiteral("Quillmark on the web"));
    label->setForeColor(Red);
    label->setHover(row.hover);
    label->setUrl(QString::fromStdString(row.url));
    // Starts from a known place, so that the Away rows do not depend on where the pointer was
    // before.
    hoverOver(awayFromLabel());
    switch (row.pointer) {
    case Pointer::Away: break;
    case Pointer::Over: hoverOver(labelCentre()); break;
    case Pointer::OverThenAway:
        hoverOver(labelCentre());
        hoverOver(awayFromLabel());
        break;
    // The pointer is still over the label after this click, yet the row expects the plain look:
    // following the link has to end the hot state without a leave event.
    case Pointer::OverThenClick:
        hoverOver(labelCentre());
        clickAt(labelCentre());
        break;
    }

    const Look look = lookOf(*label);
    // The three checks allow no mixture: either link colour with an underline and no plain pixels,
    // or plain colour alone.
    EXPECT_EQ(look.linkColoured, row.looksLikeALink);
    EXPECT_EQ(look.underlined, row.looksLikeALink);
    EXPECT_EQ(look.plainColoured, !row.looksLikeALink);
}

// Hover mode and address decide together. With hover off the caption is a link wherever the mouse
// is; with hover on and an empty address it stays plain even under the mouse.
INSTANTIATE_TEST_SUITE_P(
    Rows, HoverLook,
    ::testing::Values(HoverRow{"plain while the mouse is elsewhere", true, HomePage, Pointer::Away, false},
                      HoverRow{"a link while the mouse is over it", true, HomePage, Pointer::Over, true},
                      HoverRow{"plain again once the mouse leaves", true, HomePage, Pointer::OverThenAway, false},
                      HoverRow{"plain again after the link was followed", true, HomePage, Pointer::OverThenClick,
                               false},
                      HoverRow{"always a link without hover mode", false, HomePage, Pointer::Away, true},
                      HoverRow{"never hot without an address", true, "", Pointer::Over, false}),
    RowName{});

// ---------------------------------------------------------------------------------------------
// Following the link: every way of activating the label, and what reaches the host and the
// desktop, in order.

enum class Gesture {
    // Hovering first makes a caption in hover mode hot before it is pressed; the plain Click
    // gesture leaves that step out.
    HoverThenClick,
    Click,
    PressDragOffRelease,
    ReturnKey,
    EnterKey,
    SpaceKey,
    LetterKey,
    AccessiblePress,
};

// The fields with defaults come last, in the order hover, cancel, enabled, style, so a row spells
// out only the values up to the last one it changes. The cancelling row ends in "true, true":
// hover on, cancel on.
struct ActivationRow {
    std::string name;
    std::string url;
    Gesture gesture;
    std::vector<std::string> expected;
    bool hover = true;
    bool cancel = false;
    bool enabled = true;
    Pennacor::Styles style = Pennacor::Styles::Standard;
};

class Activation : public LinkLabelTable<ActivationRow> {};

TEST_P(Activation, RaisesTheEventsAndOpensTheAddressInOrder) {
    const ActivationRow &row = GetParam();
    label->setUrl(QString::fromStdString(row.url));
    label->setHover(row.hover);
    label->setDisplayStyle(row.style);
    label->setEnabled(row.enabled);
    cancelInHandler = row.cancel;
    // The setters above can log layout events of their own, such as Resize when the style changes.
    // Only what the gesture causes may stay in the log.
    log.clear();

    const auto key = [&](Qt::Key which, Qt::KeyboardModifiers modifiers = {}) {
        // A key goes to the widget that has the focus in real use, so the label gets it first.
        label->setFocus();
        QTest::keyClick(label, which, modifiers);
    };
    switch (row.gesture) {
    case Gesture::HoverThenClick:
        hoverOver(labelCentre());
        clickAt(labelCentre());
        break;
    case Gesture::Click: clickAt(labelCentre()); break;
    case Gesture::PressDragOffRelease:
        hoverOver(labelCentre());
        QTest::mousePress(window(), Qt::LeftButton, {}, labelCentre());
        // While a button is held, Qt keeps sending mouse events to the widget that was pressed.
        // The label therefore sees the release as well and has to notice that it lies outside.
        QTest::mouseMove(window(), awayFromLabel());
        QTest::mouseRelease(window(), Qt::LeftButton, {}, awayFromLabel());
        break;
    case Gesture::ReturnKey: key(Qt::Key_Return); break;
    // The keypad's Enter has its own key code and carries the keypad modifier, so a test for
    // Key_Return without modifiers would miss it.
    case Gesture::EnterKey: key(Qt::Key_Enter, Qt::KeypadModifier); break;
    case Gesture::SpaceKey: key(Qt::Key_Space); break;
    case Gesture::LetterKey: key(Qt::Key_A); break;
    case Gesture::AccessiblePress: {
        // Takes the way of an assistive tool: neither a mouse nor a key event is involved, yet the
        // same events must follow.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
        ASSERT_NE(accessible, nullptr);
        QAccessibleActionInterface *actions = accessible->actionInterface();
        ASSERT_NE(actions, nullptr);
        actions->doAction(QAccessibleActionInterface::pressAction());
        break;
    }
    }
    // Compares the whole log, so an additional, repeated or misplaced entry fails as well as a
    // missing one.
    EXPECT_EQ(log, row.expected);
}

// HyperJump comes before the address is opened because its handler may still cancel; Click comes
// last in either case. The list uses HomePage, which has to be defined above it to be initialised
// first.
const std::vector<std::string> Followed = {"HyperJump", "open " + HomePage, "Click"};
// What remains when a handler cancels or the address is empty: both events, and no call to the
// desktop.
const std::vector<std::string> NotOpened = {"HyperJump", "Click"};
// Ampersand, quotes, semicolon, $( ) and backticks all mean something to a command shell. The
// address must arrive character for character, so it cannot be pasted into a command line on its
// way.
const std::string ShellCharacters = "mailto:help@example.org?subject=Quillmark 1.0 & \"more\"&body=$(id);`ls` 'x'";

INSTANTIATE_TEST_SUITE_P(
    Rows, Activation,
    ::testing::Values(
        ActivationRow{"hot caption clicked", HomePage, Gesture::HoverThenClick, Followed},
        ActivationRow{"caption clicked without hover mode", HomePage, Gesture::Click, Followed, false},
        ActivationRow{"handler cancels the jump but Click still comes", HomePage, Gesture::HoverThenClick, NotOpened,
                      true, true},
        ActivationRow{"empty address raises both events and opens nothing", "", Gesture::Click, NotOpened},
        ActivationRow{"address reaches the desktop as one argument, untouched",
                      ShellCharacters,
                      Gesture::HoverThenClick,
                      {"HyperJump", "open " + ShellCharacters, "Click"}},
        ActivationRow{"picture clicked", HomePage, Gesture::Click, Followed, true, false, true,
                      Pennacor::Styles::Graphical},
        ActivationRow{"pressed, dragged off and released elsewhere", HomePage, Gesture::PressDragOffRelease, {}},
        ActivationRow{"disabled label ignores the click", HomePage, Gesture::HoverThenClick, {}, true, false, false},
        ActivationRow{"Return key", HomePage, Gesture::ReturnKey, Followed},
        ActivationRow{"Enter key of the keypad", HomePage, Gesture::EnterKey, Followed},
        ActivationRow{"Space key", HomePage, Gesture::SpaceKey, Followed},
        ActivationRow{"a letter key does nothing", HomePage, Gesture::LetterKey, {}},
        ActivationRow{"accessibility press action", HomePage, Gesture::AccessiblePress, Followed}),
    RowName{});

TEST_F(LinkLabelTest, TabReachesTheLabelFromTheFieldBeforeIt) {
    auto *field = new QLineEdit(host.get());
    field->move(20, 100);
    field->show();
    QWidget::setTabOrder(field, label);
    field->setFocus();
    // Focus works only in an active window, which setUpLabel() has arranged. Without this check a
    // missing focus would look like a wrong tab order.
    ASSERT_TRUE(field->hasFocus());
    QTest::keyClick(field, Qt::Key_Tab);
    EXPECT_TRUE(label->hasFocus());
}

TEST_F(LinkLabelTest, ClickingDoesNotTakeTheFocusFromTheField) {
    auto *field = new QLineEdit(host.get());
    field->move(20, 100);
    field->show();
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    // Drops what the set-up logged, so that the check below sees the click alone.
    log.clear();
    clickAt(labelCentre());
    // No address was set in this test, so the click raises both events and opens nothing.
    EXPECT_EQ(log, NotOpened); // the click reached the label
    EXPECT_TRUE(field->hasFocus());
}

// ---------------------------------------------------------------------------------------------
// HyperJump, the method: its answer tells whether the desktop's handler started.

enum class Answer { Zero, Started, NotStarted };

// `desktopStarts` is what the caught "open" will answer, and `answer` is the range in which the
// method's own result must then fall.
struct JumpRow {
    std::string name;
    std::string url;
    bool desktopStarts;
    Answer answer;
    std::vector<std::string> expected;
};

class HyperJumpMethod : public LinkLabelTable<JumpRow> {};

TEST_P(HyperJumpMethod, AnswersAsTheShellDoes) {
    const JumpRow &row = GetParam();
    // The fixture's open handler reads this member at each call, so it can be set after the
    // handler was installed.
    desktopStarts = row.desktopStarts;
    log.clear();
    const int result = label->HyperJump(QString::fromStdString(row.url));
    switch (row.answer) {
    case Answer::Zero: EXPECT_EQ(result, 0); break;
    // The answer follows the convention of ShellExecute, where a value above 32 means success.
    case Answer::Started: EXPECT_GT(result, 32); break;
    case Answer::NotStarted:
        EXPECT_LE(result, 32);
        // Zero is kept for the empty address, so a caller can tell "nothing to open" from "could
        // not be opened".
        EXPECT_NE(result, 0);
        break;
    }
    EXPECT_EQ(log, row.expected) << "the method raises no event of its own";
}

INSTANTIATE_TEST_SUITE_P(
    Rows, HyperJumpMethod,
    ::testing::Values(
        JumpRow{"empty address answers 0 without the desktop", "", true, Answer::Zero, {}},
        JumpRow{"started handler answers above 32", HomePage, true, Answer::Started, {"open " + HomePage}},
        JumpRow{
            "handler that cannot start answers 32 or less", HomePage, false, Answer::NotStarted, {"open " + HomePage}}),
    RowName{});

// The same answer from the desktop's real opener: its exit status, not merely its start.
TEST_F(LinkLabelTest, HyperJumpAnswersByTheOpenersExitStatus) {
    struct Row {
        const char *name;
        const char *opener;
        int result;
    };
    // A clean exit gives 33, the first value above the limit of 32. Both kinds of failure give 31,
    // although the opener program itself did start.
    const Row rows[] = {
        {"opener hands the address on", "exit 0", 33},
        {"opener finds no method", qm::testing::FakeDesktopOpener::NoMethod, 31},
        {"opener fails", "exit 1", 31},
    };
    // Takes out the handler that records calls, so that HyperJump reaches the fake opener; the
    // recording handler is kept and put back after the rows.
    const qm::shell::OpenHandler recording = qm::shell::setOpenHandler({});
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Lives for one pass of the loop, so each row has its own opener in place while HyperJump
        // runs.
        const qm::testing::FakeDesktopOpener opener(row.opener);
        EXPECT_EQ(label->HyperJump(QString::fromStdString(HomePage)), row.result);
    }
    qm::shell::setOpenHandler(recording);
}

TEST_F(LinkLabelTest, HourglassShowsOnlyWhileTheDesktopStarts) {
    // Stays empty if the handler is not called or finds no override cursor; in both cases the
    // comparison with WaitCursor fails.
    std::optional<Qt::CursorShape> during;
    qm::shell::setOpenHandler([&](const std::string &) {
        if (const QCursor *cursor = QGuiApplication::overrideCursor()) during = cursor->shape();
        return true;
    });
    label->HyperJump(QString::fromStdString(HomePage));
    EXPECT_EQ(during, Qt::WaitCursor);
    // The hourglass is an application-wide override and must be gone once the call returns, or it
    // would cover all the windows. The label's own pointing hand is a separate setting and is
    // still there.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
}

// ---------------------------------------------------------------------------------------------
// Layout: which changes resize the control and announce themselves, in which order.

struct LayoutRow {
    // `change` is the one step under test; `style` is set beforehand, and what that logs is thrown
    // away.
    std::string name;
    Pennacor::Styles style;
    std::function<void(Pennacor &)> change;
    std::vector<std::string> expected;
};

class LayoutEvents : public LinkLabelTable<LayoutRow> {};

TEST_P(LayoutEvents, ComeInOrder) {
    const LayoutRow &row = GetParam();
    label->setDisplayStyle(row.style);
    log.clear();
    row.change(*label);
    EXPECT_EQ(log, row.expected);
}

// Filled because a new QPixmap has undefined content. The rows use 50 by 40, which differs from
// the built-in picture's 32 by 32 in both directions.
QPixmap pictureOfSize(int width, int height) {
    QPixmap picture(width, height);
    picture.fill(Qt::darkGreen);
    return picture;
}

const auto Standard = Pennacor::Styles::Standard;
const auto Graphical = Pennacor::Styles::Graphical;

// Only the part on show counts: a caption set in picture style, or a picture set in caption style,
// logs nothing. Where caption or picture is on show, Resize comes before Change, so a handler of
// Change meets the new size. Style, font and a host's resize log Resize alone. The host's resize
// to 300 by 120 is undone at once, and still just one Resize is logged.
INSTANTIATE_TEST_SUITE_P(
    Rows, LayoutEvents,
    ::testing::Values(LayoutRow{"caption change resizes, then changes",
                                Standard,
                                [](Pennacor &l) { l.setCaption(QStringLiteral("Visit the Quillmark home page")); },
                                {"Resize", "Change"}},
                      LayoutRow{"caption change of a picture is silent",
                                Graphical,
                                [](Pennacor &l) { l.setCaption(QStringLiteral("Home")); },
                                {}},
                      LayoutRow{"picture change of a picture resizes, then changes",
                                Graphical,
                                [](Pennacor &l) { l.setPicture(pictureOfSize(50, 40)); },
                                {"Resize", "Change"}},
                      LayoutRow{"picture change of a caption is silent",
                                Standard,
                                [](Pennacor &l) { l.setPicture(pictureOfSize(50, 40)); },
                                {}},
                      LayoutRow{"switching the style lays out",
                                Standard,
                                [](Pennacor &l) { l.setDisplayStyle(Pennacor::Styles::Graphical); },
                                {"Resize"}},
                      LayoutRow{"the same style again does nothing",
                                Standard,
                                [](Pennacor &l) { l.setDisplayStyle(Pennacor::Styles::Standard); },
                                {}},
                      LayoutRow{"font change lays out",
                                Standard,
                                [](Pennacor &l) { l.setFont(QFont(QStringLiteral("Liberation Serif"), 24)); },
                                {"Resize"}},
                      LayoutRow{"a host resizing the label is undone",
                                Standard,
                                [](Pennacor &l) { l.resize(300, 120); },
                                {"Resize"}}),
    RowName{});

// The expected size is a function of the label because a caption's size depends on the font in use
// and its metrics on the machine, which are known only after `change` has run.
struct SizeRow {
    std::string name;
    std::function<void(Pennacor &)> change;
    std::function<QSize(const Pennacor &)> expected;
};

class OwnSize : public LinkLabelTable<SizeRow> {};

// Within the pixel that text measurement and the label's own rounding may differ by.
TEST_P(OwnSize, FitsWhatItShows) {
    const SizeRow &row = GetParam();
    row.change(*label);
    const QSize expected = row.expected(*label);
    EXPECT_NEAR(label->width(), expected.width(), 1);
    EXPECT_NEAR(label->height(), expected.height(), 1);
}

// Measures with the label's font as it is at the time of the call, so the row that sets a bigger
// font is compared with the bigger text. The height is that of a single line.
QSize textSize(const Pennacor &label, const QString &text) {
    const QFontMetrics metrics(label.font());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

const QString LongCaption = QStringLiteral("Quillmark documents COM type libraries");

INSTANTIATE_TEST_SUITE_P(
    Rows, OwnSize,
    ::testing::Values(SizeRow{"a caption takes its text's size", [](Pennacor &l) { l.setCaption(LongCaption); },
                              [](const Pennacor &l) { return textSize(l, LongCaption); }},
                      SizeRow{"a bigger font grows the caption",
                              [](Pennacor &l) {
                                  l.setCaption(LongCaption);
                                  l.setFont(QFont(QStringLiteral("Liberation Sans"), 20));
                              },
                              [](const Pennacor &l) { return textSize(l, LongCaption); }},
                      SizeRow{"a host's resize snaps back to the caption",
                              [](Pennacor &l) {
                                  l.setCaption(LongCaption);
                                  // Narrower than the caption and also taller, so snapping back
                                  // has to correct both directions at once.
                                  l.resize(40, 200);
                              },
                              [](const Pennacor &l) { return textSize(l, LongCaption); }},
                      SizeRow{"a picture style without a picture takes the built-in picture's size",
                              [](Pennacor &l) { l.setDisplayStyle(Pennacor::Styles::Graphical); },
                              [](const Pennacor &) { return QSize(32, 32); }},
                      SizeRow{"a picture style takes the picture's size",
                              [](Pennacor &l) {
                                  l.setDisplayStyle(Pennacor::Styles::Graphical);
                                  l.setPicture(pictureOfSize(50, 40));
                              },
                              [](const Pennacor &) { return QSize(50, 40); }},
                      SizeRow{"back to the caption after the picture",
                              [](Pennacor &l) {
                                  l.setCaption(LongCaption);
                                  l.setDisplayStyle(Pennacor::Styles::Graphical);
                                  // The label has to measure its text again here: the picture
                                  // style gave it the picture's size in between.
                                  l.setDisplayStyle(Pennacor::Styles::Standard);
                              },
                              [](const Pennacor &l) { return textSize(l, LongCaption); }}),
    RowName{});

TEST_F(LinkLabelTest, ScaleSizeIsTheInnerSizeInTwips) {
    label->setCaption(LongCaption);
    // A twip is 1/1440 inch. At 96 dots per inch a pixel is 15 twips, so a label 200 pixels wide
    // has a scale width of 3000. Each axis uses its own resolution.
    EXPECT_EQ(label->scaleWidth(), std::lround(label->width() * 1440.0 / label->logicalDpiX()));
    EXPECT_EQ(label->scaleHeight(), std::lround(label->height() * 1440.0 / label->logicalDpiY()));
}

// ---------------------------------------------------------------------------------------------
// Hit testing: a transparent label answers the mouse in its whole rectangle, also where its
// text leaves the background uncovered and after it grew.

struct HitRow {
    // The point is computed from the label when the test runs, since its width is known only once
    // the caption has been laid out.
    std::string name;
    Pennacor::Styles style;
    std::function<QPoint(const Pennacor &)> point; // in the label's coordinates
    bool hit;
};

class HitTest : public LinkLabelTable<HitRow> {};

TEST_P(HitTest, WholeRectangleAnswersTheMouse) {
    const HitRow &row = GetParam();
    // Transparent is the case where a mask matters: one that covered only the drawn text would let
    // clicks between the letters through to the host.
    label->setBackStyle(Pennacor::BackStyles::Transparent);
    label->setHover(false);
    label->setCaption(QStringLiteral("a b"));
    label->setDisplayStyle(row.style);
    // A mask left over from the short "a b" would cut off the right end of this caption, which the
    // row for the grown caption clicks on. In picture style the caption does not change the size.
    label->setCaption(LongCaption); // grown since the first layout
    log.clear();
    // The click goes to the window in host coordinates, so Qt itself decides which widget gets it,
    // and a point outside the label can be tried the same way.
    clickAt(label->mapTo(host.get(), row.point(*label)));
    // Any entry means that the label answered. The mask is then asked about the same point, so
    // that mask and event routing have to agree.
    EXPECT_EQ(!log.empty(), row.hit);
    EXPECT_EQ(label->mask().contains(row.point(*label)), row.hit);
}

// The last pixel column is width - 1, so the corner rows test the edge from inside, and width + 1
// lies on the host.
INSTANTIATE_TEST_SUITE_P(
    Rows, HitTest,
    ::testing::Values(HitRow{"top left corner", Standard, [](const Pennacor &) { return QPoint(0, 0); }, true},
                      HitRow{"bottom right corner", Standard,
                             [](const Pennacor &l) { return QPoint(l.width() - 1, l.height() - 1); }, true},
                      HitRow{"right end of the grown caption", Standard,
                             [](const Pennacor &l) { return QPoint(l.width() - 2, l.height() / 2); }, true},
                      HitRow{"just beyond the right edge", Standard,
                             [](const Pennacor &l) { return QPoint(l.width() + 1, l.height() / 2); }, false},
                      HitRow{"corner of the picture", Graphical,
                             [](const Pennacor &l) { return QPoint(l.width() - 1, l.height() - 1); }, true}),
    RowName{});

// ---------------------------------------------------------------------------------------------
// Background: opaque paints BackColor, transparent shows the host.

struct BackgroundRow {
    // `expected` receives the host because the default back colour is taken from its palette at
    // run time and not from a fixed value.
    std::string name;
    Pennacor::BackStyles backStyle;
    OleColor backColor;
    std::function<QColor(const QWidget &host)> expected;
};

class Background : public LinkLabelTable<BackgroundRow> {};

TEST_P(Background, ShowsTheRightColourBehindTheCaption) {
    const BackgroundRow &row = GetParam();
    QPalette hostPalette = host->palette();
    // Magenta is none of the back colours set in the rows, so seeing it proves that the colour
    // came from the host.
    hostPalette.setColor(QPalette::Window, QColor(255, 0, 255));
    host->setPalette(hostPalette);
    host->setAutoFillBackground(true);
    label->setBackColor(row.backColor);
    label->setBackStyle(row.backStyle);
    // Grabs the host's picture of the label's area and not the label alone, so that a transparent
    // label has the host painted behind it.
    const QImage image = host->grab(label->geometry()).toImage();
    // The top right pixel stands for the background, away from the middle of the caption; it is
    // compared exactly, without near().
    EXPECT_EQ(image.pixelColor(image.width() - 1, 0), row.expected(*host));
}

// 0x00FFFF has its low byte for red and the next for green, which gives yellow, (255, 255, 0). The
// transparent row sets the same yellow and still expects magenta: BackColor has no effect there.
INSTANTIATE_TEST_SUITE_P(
    Rows, Background,
    ::testing::Values(BackgroundRow{"opaque paints its back colour", Pennacor::BackStyles::Opaque, 0x00FFFFU,
                                    [](const QWidget &) { return QColor(255, 255, 0); }},
                      BackgroundRow{"default back colour is the host's dialog colour", Pennacor::BackStyles::Opaque,
                                    olecolor::ButtonFace,
                                    [](const QWidget &h) { return h.palette().color(QPalette::Window); }},
                      BackgroundRow{"transparent shows the host", Pennacor::BackStyles::Transparent, 0x00FFFFU,
                                    [](const QWidget &) { return QColor(255, 0, 255); }}),
    RowName{});

// ---------------------------------------------------------------------------------------------
// Illegal values: error 380, and the property keeps its value.

struct IllegalRow {
    // `property` is the Qt name used to read the value before and after; `source` is the text the
    // error must name as its origin.
    std::string name;
    std::function<void(Pennacor &)> set;
    const char *property;
    std::string source;
};

class IllegalValue : public LinkLabelTable<IllegalRow> {};

TEST_P(IllegalValue, Raises380AndKeepsTheValue) {
    const IllegalRow &row = GetParam();
    // Read through the Qt property system, so one test body can serve properties of different
    // types.
    const QVariant before = label->property(row.property);
    std::vector<QString> notified;
    // Collects change notices: a refused value must not be announced, not even when the old one is
    // still in place.
    QObject::connect(label, &Pennacor::propertyChanged, [&](const QString &name) { notified.push_back(name); });
    try {
        row.set(*label);
        // Reached only if the setter returned normally. ADD_FAILURE does not leave the test, so
        // the checks of value and notices still run.
        ADD_FAILURE() << "no error raised";
    } catch (const qm::Failure &failure) {
        EXPECT_EQ(failure.number(), 380);
        EXPECT_EQ(failure.description(), "Illegal Property Value");
        EXPECT_EQ(failure.source(), row.source);
    }
    EXPECT_EQ(label->property(row.property), before);
    EXPECT_TRUE(notified.empty());
}

// For both properties the values -1 and 2 are tried, so a check against one bound alone would let
// a row through. The last row passes a plain integer to setProperty, and the setter's exception
// has to come out through that call unchanged.
INSTANTIATE_TEST_SUITE_P(
    Rows, IllegalValue,
    ::testing::Values(IllegalRow{"BackStyle 2",
                                 [](Pennacor &l) { l.setBackStyle(static_cast<Pennacor::BackStyles>(2)); }, "BackStyle",
                                 "Pennacor.BackStyle"},
                      IllegalRow{"BackStyle -1",
                                 [](Pennacor &l) { l.setBackStyle(static_cast<Pennacor::BackStyles>(-1)); },
                                 "BackStyle", "Pennacor.BackStyle"},
                      IllegalRow{"Style 2", [](Pennacor &l) { l.setDisplayStyle(static_cast<Pennacor::Styles>(2)); },
                                 "Style", "Pennacor.Style"},
                      IllegalRow{"Style -1", [](Pennacor &l) { l.setDisplayStyle(static_cast<Pennacor::Styles>(-1)); },
                                 "Style", "Pennacor.Style"},
                      IllegalRow{"Style 5 through the Qt property", [](Pennacor &l) { l.setProperty("Style", 5); },
                                 "Style", "Pennacor.Style"}),
    RowName{});

// ---------------------------------------------------------------------------------------------
// Accessibility

TEST_F(LinkLabelTest, AccessibleAsALinkNamedByItsCaption) {
    label->setUrl(QString::fromStdString(HomePage));
    QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    // No caption has been set yet, so the name is the "lblHome" that the fixture made the label
    // with.
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("lblHome"));
    EXPECT_EQ(accessible->text(QAccessible::Description), QString::fromStdString(HomePage));
    EXPECT_TRUE(accessible->state().focusable);

    // The same interface object is asked again after each change, so it has to read the label's
    // current state and not a copy from when it was made.
    label->setCaption(QStringLiteral("Quillmark home page"));
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Quillmark home page"));
    label->setDisplayStyle(Pennacor::Styles::Graphical);
    EXPECT_EQ(accessible->text(QAccessible::Name), QStringLiteral("Quillmark home page"))
        << "a picture is still named by the caption";
}

} // namespace
} // namespace linklabel_test
