#pragma once
// What accessibility tools see of a Pennacor: a link named by its caption, described by its
// address, with a press action that follows it as a click does.

#include <QAccessibleWidget>

namespace qm::linklabel {

class Pennacor;

class PennacorAccessible final : public QAccessibleWidget {
public:
    explicit PennacorAccessible(Pennacor *control);

    QString text(QAccessible::Text kind) const override;
    QAccessible::State state() const override;
    QStringList actionNames() const override;
    void doAction(const QString &actionName) override;
    QStringList keyBindingsForAction(const QString &actionName) const override;

private:
    Pennacor *control() const;
};

// Makes Qt's accessibility ask PennacorAccessible for every Pennacor; once per process.
void installPennacorAccessibility();

} // namespace qm::linklabel
