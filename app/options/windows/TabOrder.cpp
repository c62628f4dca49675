/*
 * Keeps guarded pointers to the added controls, so one destroyed in the meantime reads as null.
 * SetTabOrder chains the rest and then places the focus.
 */
#include "options/windows/TabOrder.h"

#include <QRadioButton>

namespace qm::options::windows {

void clsTabOrder::Add(QWidget *control) { controls_.emplace_back(control); }

void clsTabOrder::SetTabOrder() {
    QWidget *previous = nullptr;
    for (const QPointer<QWidget> &control : controls_) {
        if (!control) continue; // a control that has gone is skipped, as its statement would fail
        control->setEnabled(true);
        if (previous) QWidget::setTabOrder(previous, control);
        previous = control;
    }
    if (controls_.empty() || !controls_.front()) return;

    QWidget *focus = controls_.front();
    for (const QPointer<QWidget> &control : controls_) {
        auto *option = qobject_cast<QRadioButton *>(control.data());
        // The first control that is no radio button ends the search, so a ticked button further
        // down the list does not draw the focus.
        if (!option) break;
        if (option->isChecked()) {
            focus = option;
            break;
        }
    }
    focus->setFocus(Qt::TabFocusReason);
}

} // namespace qm::options::windows
