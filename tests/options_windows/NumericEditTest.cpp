// The numeric edit's own rules: what typing may produce, spins against the bounds, and the veto
// on leaving an empty edit or one below its minimum.

#include "options/windows/NumericEdit.h"

#include "ActiveWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <optional>

namespace {

using qm::options::windows::NumericEdit;

// One row is one spin: an edit built from scratch, a single stepBy call and what must come of it.
// The start and expected values are optional because an empty edit is a different state from one
// holding 0. The beeps and commits are exact signal counts for that one call.
struct SpinCase {
    const char *name;
    int decimals;
    double minimum, maximum, increment;
    std::optional<double> start;
    int steps;
    std::optional<double> expected;
    int beeps;
    int commits;
};

class NumericEditSpin : public ::testing::TestWithParam<SpinCase> {};

TEST_P(NumericEditSpin, StepsWithinTheBoundsOrBeepsAtThem) {
    const SpinCase &c = GetParam();
    NumericEdit edit(c.decimals);
    edit.setRange(c.minimum, c.maximum);
    edit.setIncrement(c.increment);
    edit.setValue(c.start);
    // A spin commits only on an edit marked changed, so without this line the rows that expect a
    // commit would fail.
    edit.markChanged(); // as the owner's change handler would have
    // Both spies are attached after the set-up, so a signal sent by setRange or setValue is not
    // counted.
    QSignalSpy beeps(&edit, &NumericEdit::beeped);
    QSignalSpy commits(&edit, &NumericEdit::committed);

    edit.stepBy(c.steps);

    // The doubles are compared exactly: a hundredth added to 0.5 has to give the same double as
    // the literal 0.51. An empty edit equals only nullopt.
    EXPECT_EQ(edit.value(), c.expected);
    EXPECT_EQ(beeps.count(), c.beeps);
    EXPECT_EQ(commits.count(), c.commits);
}

// From 0, below the minimum of 1, one step up gives 1 and counts as an ordinary step with a
// commit. From 4.995 the edit ends on exactly 5.0, but with a beep and no commit, like a spin that
// starts at the maximum.
INSTANTIATE_TEST_SUITE_P(Cases, NumericEditSpin,
                         ::testing::Values(SpinCase{"UpWithinRange", 0, 1, 5, 1, 2.0, 1, 3.0, 0, 1},
                                           SpinCase{"UpFromMaximumStays", 0, 1, 5, 1, 5.0, 1, 5.0, 1, 0},
                                           SpinCase{"DownFromMinimumStays", 0, 1, 5, 1, 1.0, -1, 1.0, 1, 0},
                                           SpinCase{"UpFromBelowMinimumEntersRange", 0, 1, 5, 1, 0.0, 1, 1.0, 0, 1},
                                           SpinCase{"MarginStepsByHundredths", 2, 0, 5, 0.01, 0.5, 1, 0.51, 0, 1},
                                           SpinCase{"MarginPastMaximumTakesIt", 2, 0, 5, 0.01, 4.995, 1, 5.0, 1, 0},
                                           SpinCase{"EmptyEditOnlyBeeps", 0, 1, 5, 1, std::nullopt, 1, std::nullopt, 1,
                                                    0}),
                         [](const auto &row) { return std::string(row.param.name); });

// The value still moves from 2 to 3; the missing mark holds back only the signal.
TEST(NumericEdit, SpinWithoutChangeMarkDoesNotCommit) {
    NumericEdit edit(0);
    edit.setRange(1, 5);
    edit.setValue(2);
    QSignalSpy commits(&edit, &NumericEdit::committed);
    edit.stepBy(1);
    EXPECT_EQ(edit.value(), 3.0);
    EXPECT_EQ(commits.count(), 0);
}

TEST(NumericEdit, TypingCannotExceedTheMaximumOrTheDecimals) {
    struct Row {
        const char *typed;
        const char *shown;
    };
    // Keys arrive one at a time, so a refused character is dropped while later ones still count:
    // "-2" leaves "2". "0" is let through although the minimum is 1, since the lower bound is
    // checked on leaving and not while typing.
    const Row rows[] = {{"6", ""}, {"3", "3"}, {"0", "0"}, {"3.", "3"}, {"-2", "2"}};
    for (const Row &row : rows) {
        NumericEdit columns(0);
        columns.setRange(1, 5);
        QTest::keyClicks(&columns, QString::fromLatin1(row.typed));
        EXPECT_EQ(columns.text(), QString::fromLatin1(row.shown)) << row.typed;
    }
    NumericEdit margin(2);
    margin.setRange(0, 5);
    QTest::keyClicks(&margin, QStringLiteral("1.234"));
    EXPECT_EQ(margin.text(), QStringLiteral("1.23"));
    // The edit is emptied first; otherwise the next keys would meet the "1.23" already there.
    margin.setValue(std::nullopt);
    QTest::keyClicks(&margin, QStringLiteral("5.5"));
    // "5." is still within the maximum of 5, but the second 5 would make it 5.5 and is dropped.
    EXPECT_EQ(margin.text(), QStringLiteral("5."));
}

TEST(NumericEdit, ShowsItsDecimalsAndRoundsToThem) {
    NumericEdit margin(2);
    margin.setRange(0, 12.7);
    // The product is 0.50038. Both the text and value() give the rounded number, so the extra
    // digits are not kept behind the display.
    margin.setValue(1.27 * 0.394);
    EXPECT_EQ(margin.text(), QStringLiteral("0.50"));
    EXPECT_EQ(margin.value(), 0.5);
    margin.setValue(std::nullopt);
    EXPECT_FALSE(margin.hasValue());
}

// Leaving with Tab: an empty edit or one below its minimum keeps the focus and beeps; a valid
// one lets it go and commits once when it was marked changed.
TEST(NumericEdit, LeavingIsVetoedWhenEmptyOrBelowTheMinimum) {
    struct Row {
        const char *name;
        std::optional<double> value;
        bool keepsFocus;
        int commits;
    };
    const Row rows[] = {{"empty", std::nullopt, true, 0}, {"below minimum", 0.0, true, 0}, {"valid", 3.0, false, 1}};
    for (const Row &row : rows) {
        QWidget window;
        auto *layout = new QVBoxLayout(&window);
        auto *edit = new NumericEdit(0);
        edit->setRange(1, 5);
        auto *next = new QPushButton(QStringLiteral("next"));
        layout->addWidget(edit);
        layout->addWidget(next);
        window.show();
        ASSERT_TRUE(qm::testing::activate(window));
        edit->setFocus();
        edit->setValue(row.value);
        // Every row is marked changed, so a count of no commits comes from the veto and not from a
        // missing mark.
        edit->markChanged();
        QSignalSpy beeps(edit, &NumericEdit::beeped);
        QSignalSpy commits(edit, &NumericEdit::committed);

        // The key goes to whichever widget holds the focus, which may be a child of the edit; the
        // focus check below allows for the same case.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::qWait(20);

        EXPECT_EQ(QApplication::focusWidget() == edit || edit->isAncestorOf(QApplication::focusWidget()), row.keepsFocus)
            << row.name;
        EXPECT_EQ(beeps.count(), row.keepsFocus ? 1 : 0) << row.name;
        EXPECT_EQ(commits.count(), row.commits) << row.name;
    }
}

} // namespace
