#pragma once
// A numeric edit that may hold no number at all, with a minimum, a maximum, an increment and
// spin requests (the arrows, the Up and Down keys, the wheel). It keeps the rules its owners
// share, so their handlers only react:
// - typing cannot produce a number above the maximum or with more decimals than allowed;
// - leaving the edit while it is empty or below the minimum beeps and keeps the focus there;
// - a spin adds or subtracts the increment; a result past a bound beeps and takes the bound,
//   one within the bounds counts as leaving the edit; a spin on an empty edit beeps and focuses it.
// "Leaving" reports committed() when the owner marked the edit changed since the last time.

#include <QAbstractSpinBox>

#include <optional>

namespace qm::options::windows {

class NumericEdit : public QAbstractSpinBox {
    Q_OBJECT

public:
    explicit NumericEdit(int decimals, QWidget *parent = nullptr);

    int decimals() const { return decimals_; }
    double minimum() const { return minimum_; }
    double maximum() const { return maximum_; }
    void setRange(double minimum, double maximum);
    void setMaximum(double maximum) { setRange(minimum_, maximum); }
    double increment() const { return increment_; }
    void setIncrement(double increment) { increment_ = increment; }

    // The number shown, rounded to the edit's decimals; nothing while the edit is empty.
    std::optional<double> value() const;
    bool hasValue() const { return value().has_value(); }
    // Shows the number rounded to the edit's decimals (nothing: empties the edit); raises
    // changed() when the text changes.
    void setValue(std::optional<double> number);

    // The owner's mark that the value changed since it was last committed.
    void markChanged() { changed_ = true; }
    bool isMarkedChanged() const { return changed_; }

    // Whether the focus may leave now: a number at or above the minimum is shown.
    bool acceptsLeaving() const;
    // What leaving the edit does once it is allowed: committed() when it holds a number and is
    // marked changed, clearing the mark.
    void commitIfChanged();

    void stepBy(int steps) override;
    QValidator::State validate(QString &input, int &pos) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The text changed, by typing or from code.
    void changed();
    // Left (or spun within the bounds) with a number after a change: time to show its effect.
    void committed();
    // Every beep of the rules above, for those who watch.
    void beeped();

protected:
    StepEnabled stepEnabled() const override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void beep();
    double rounded(double number) const;
    // The widest text the edit shows: its maximum with every decimal.
    int widestTextWidth() const;

    int decimals_;
    double minimum_ = 0;
    double maximum_ = 99;
    double increment_ = 1;
    bool changed_ = false;
};

} // namespace qm::options::windows
