/*
 * Answers accessibility queries from the control's current caption, address and enabled state, and
 * leaves the rest to QAccessibleWidget. createInterface makes the object when Qt asks, once
 * installPennacorAccessibility has registered it. A press goes to followLink, so handlers can
 * cancel it as they can a key press.
 */
#include "PennacorAccessible.h"

#include "qm/linklabel/Pennacor.h"

#include <mutex>

namespace qm::linklabel {

PennacorAccessible::PennacorAccessible(Pennacor *control) : QAccessibleWidget(control, QAccessible::Link) {}

// The cast holds because the constructor accepts nothing but a Pennacor.
Pennacor *PennacorAccessible::control() const { return static_cast<Pennacor *>(widget()); }

QString PennacorAccessible::text(QAccessible::Text kind) const {
    switch (kind) {
    case QAccessible::Name:
        // A name the host set explicitly wins over the caption; the description below treats the
        // address likewise.
        return widget()->accessibleName().isEmpty() ? control()->caption() : widget()->accessibleName();
    case QAccessible::Description:
        return widget()->accessibleDescription().isEmpty() ? control()->url() : widget()->accessibleDescription();
    default: return QAccessibleWidget::text(kind);
    }
}

QAccessible::State PennacorAccessible::state() const {
    QAccessible::State state = QAccessibleWidget::state();
    state.linked = !control()->url().isEmpty();
    return state;
}

QStringList PennacorAccessible::actionNames() const {
    QStringList names = QAccessibleWidget::actionNames();
    if (control()->isEnabled()) names.prepend(pressAction());
    return names;
}

void PennacorAccessible::doAction(const QString &actionName) {
    if (actionName == pressAction() && control()->isEnabled()) control()->followLink();
    else QAccessibleWidget::doAction(actionName);
}

QStringList PennacorAccessible::keyBindingsForAction(const QString &actionName) const {
    if (actionName == pressAction()) return {QStringLiteral("Return"), QStringLiteral("Space")};
    return QAccessibleWidget::keyBindingsForAction(actionName);
}

namespace {

QAccessibleInterface *createInterface(const QString &className, QObject *object) {
    // Qt tries an object's class name first and then those of its base classes. Returning null for
    // other names lets the search go on, and a class derived from Pennacor still arrives here
    // under this name.
    if (className != QLatin1String(Pennacor::staticMetaObject.className())) return nullptr;
    auto *control = qobject_cast<Pennacor *>(object);
    return control ? new PennacorAccessible(control) : nullptr;
}

} // namespace

void installPennacorAccessibility() {
    static std::once_flag once;
    std::call_once(once, [] { QAccessible::installFactory(&createInterface); });
}

} // namespace qm::linklabel
