#pragma once
// Where a host keeps the design-time properties of the controls on its windows, by name.
//
// A control reads each property with the default it would use when the bag holds none, and
// writes each one with the same default, so a bag may leave out values that equal their
// default (MemoryPropertyBag does). Names compare without regard to case.

#include "qm/linklabel/TessavelExport.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <vector>

namespace qm::linklabel {

class TESSAVEL_EXPORT PropertyBag {
public:
    virtual ~PropertyBag();

    virtual QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const = 0;
    virtual void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue) = 0;

protected:
    PropertyBag() = default;
    PropertyBag(const PropertyBag &) = default;
    PropertyBag &operator=(const PropertyBag &) = default;
};

// A bag in memory, for hosts that keep their controls' properties in code and for tests. It
// stores only values that differ from the default given with them, in the order written; writing
// a name again replaces its value (or removes it when it now equals the default).
class TESSAVEL_EXPORT MemoryPropertyBag final : public PropertyBag {
public:
    QVariant ReadProperty(const QString &name, const QVariant &defaultValue) const override;
    void WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue) override;

    // Stores `value` whatever the default, as a bag saved by another program may hold it.
    void setValue(const QString &name, const QVariant &value);
    QStringList names() const;
    bool contains(const QString &name) const;
    void clear();

private:
    struct Entry {
        QString name;
        QVariant value;
    };
    std::vector<Entry>::iterator find(const QString &name);
    std::vector<Entry>::const_iterator find(const QString &name) const;

    std::vector<Entry> entries_;
};

} // namespace qm::linklabel
