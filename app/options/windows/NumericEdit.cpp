/*
 * Keeps the number as the text of the line edit: value parses it in the widget's locale and
 * setValue writes it back, so no second copy can disagree. validate filters what is typed, while
 * stepBy and focusOutEvent deal with the bounds and report through commitIfChanged. That signals
 * only if the owner has called markChanged since the last commit.
 */
#include "options/windows/NumericEdit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTimer>

#include <cmath>

namespace qm::options::windows {

NumericEdit::NumericEdit(int decimals, QWidget *parent) : QAbstractSpinBox(parent), decimals_(decimals) {
    setCorrectionMode(QAbstractSpinBox::CorrectToPreviousValue);
    setKeyboardTracking(true);
    connect(lineEdit(), &QLineEdit::textChanged, this, &NumericEdit::changed);
}

void NumericEdit::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

// Scales up, rounds to a whole number and scales back: with 2 decimals 0.50038 becomes 50.038,
// then 50, then 0.5.
double NumericEdit::rounded(double number) const {
    const double factor = std::pow(10.0, decimals_);
    return std::nearbyint(number * factor) / factor;
}

std::optional<double> NumericEdit::value() const {
    const QString text = lineEdit()->text().trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool ok = false;
    const double number = locale().toDouble(text, &ok);
    if (!ok) return std::nullopt;
    return rounded(number);
}

void NumericEdit::setValue(std::optional<double> number) {
    const QString text = number ? locale().toString(rounded(*number), 'f', decimals_) : QString();
    // Equal text is not set again, which leaves the cursor and selection alone.
    if (text != lineEdit()->text()) lineEdit()->setText(text);
}

bool NumericEdit::acceptsLeaving() const {
    const std::optional<double> number = value();
    return number && *number >= minimum_;
}

void NumericEdit::commitIfChanged() {
    if (!hasValue() || !changed_) return;
    // Cleared before the signal, so a mark set by a handler of committed() survives.
    changed_ = false;
    emit committed();
}

void NumericEdit::beep() {
    QApplication::beep();
    emit beeped();
}

void NumericEdit::stepBy(int steps) {
    const std::optional<double> number = value();
    if (!number) {
        beep();
        setFocus(Qt::OtherFocusReason);
        return;
    }
    // Downward spins have negative steps. Rounding before the comparisons keeps tiny binary
    // remainders from deciding whether a bound was passed.
    const double next = rounded(*number + steps * increment_);
    if (next > maximum_) {
        beep();
        setValue(maximum_);
    } else if (next < minimum_) {
        beep();
        setValue(minimum_);
    } else {
        setValue(next);
        commitIfChanged();
    }
}

QAbstractSpinBox::StepEnabled NumericEdit::stepEnabled() const {
    // Spins at a bound must still arrive, so that they beep.
    return StepUpEnabled | StepDownEnabled;
}

QValidator::State NumericEdit::validate(QString &input, int & /*pos*/) const {
    const QString text = input.trimmed();
    // Emptiness is accepted while typing; acceptsLeaving refuses it later.
    if (text.isEmpty()) return QValidator::Acceptable;
    const QChar point = locale().decimalPoint().front();
    int digitsAfterPoint = -1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'-' && i == 0 && minimum_ < 0) continue;
        if (c == point && decimals_ > 0 && digitsAfterPoint < 0) {
            digitsAfterPoint = 0;
            continue;
        }
        if (!c.isDigit()) return QValidator::Invalid;
        // With 2 decimals the third digit of "1.234" after the point raises the count to 3 and is
        // refused.
        if (digitsAfterPoint >= 0 && ++digitsAfterPoint > decimals_) return QValidator::Invalid;
    }
    bool ok = false;
    const double number = locale().toDouble(text, &ok);
    if (!ok) return QValidator::Intermediate; // "-" or "." on their own, on the way to a number
    if (number > maximum_) return QValidator::Invalid;
    // A number below the minimum may still grow: in a range of 25 to 150, "1" must be allowed on
    // the way to "100".
    return number < minimum_ ? QValidator::Intermediate : QValidator::Acceptable;
}

int NumericEdit::widestTextWidth() const {
    // The extra space leaves a little slack beside the widest number.
    const QString widest = locale().toString(maximum_, 'f', decimals_) + u' ';
    return fontMetrics().horizontalAdvance(widest);
}

// The spin box base knows no values, so it leaves out the room the text needs.
QSize NumericEdit::sizeHint() const { return QAbstractSpinBox::sizeHint() + QSize(widestTextWidth(), 0); }

QSize NumericEdit::minimumSizeHint() const { return QAbstractSpinBox::minimumSizeHint() + QSize(widestTextWidth(), 0); }

void NumericEdit::focusOutEvent(QFocusEvent *event) {
    const bool leftByUser = event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason ||
                            event->reason() == Qt::MouseFocusReason || event->reason() == Qt::ShortcutFocusReason ||
                            event->reason() == Qt::OtherFocusReason;
    QAbstractSpinBox::focusOutEvent(event);
    if (!leftByUser) return; // another window came to the front: nothing is being left
    if (!acceptsLeaving()) {
        beep();
        // The focus has already moved by the time we hear of it; take it back once it settles.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    commitIfChanged();
}

} // namespace qm::options::windows
