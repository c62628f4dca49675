/*
 * Keeps named values in a list, in the order they were first added, and matches names without
 * regard to case. Reading, writing and the presence test all rely on find, a linear scan that
 * gives the end iterator for an unknown name.
 */
#include "qm/linklabel/PropertyBag.h"

#include <algorithm>

namespace qm::linklabel {

PropertyBag::~PropertyBag() = default;

std::vector<MemoryPropertyBag::Entry>::iterator MemoryPropertyBag::find(const QString &name) {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry &entry) { return entry.name.compare(name, Qt::CaseInsensitive) == 0; });
}

std::vector<MemoryPropertyBag::Entry>::const_iterator MemoryPropertyBag::find(const QString &name) const {
    return std::find_if(entries_.begin(), entries_.end(),
                        [&](const Entry &entry) { return entry.name.compare(name, Qt::CaseInsensitive) == 0; });
}

QVariant MemoryPropertyBag::ReadProperty(const QString &name, const QVariant &defaultValue) const {
    const auto entry = find(name);
    return entry == entries_.end() ? defaultValue : entry->value;
}

void MemoryPropertyBag::WriteProperty(const QString &name, const QVariant &value, const QVariant &defaultValue) {
    // A value equal to its default is not stored, and an older entry must go too, or ReadProperty
    // would still return the old value.
    if (value == defaultValue) {
        if (const auto entry = find(name); entry != entries_.end()) entries_.erase(entry);
        return;
    }
    setValue(name, value);
}

void MemoryPropertyBag::setValue(const QString &name, const QVariant &value) {
    // An existing entry keeps its place and first spelling: setting "caption" after "Caption"
    // changes only the value.
    if (const auto entry = find(name); entry != entries_.end()) entry->value = value;
    else entries_.push_back({name, value});
}

QStringList MemoryPropertyBag::names() const {
    QStringList result;
    for (const Entry &entry : entries_) result.append(entry.name);
    return result;
}

bool MemoryPropertyBag::contains(const QString &name) const { return find(name) != entries_.end(); }

void MemoryPropertyBag::clear() { entries_.clear(); }

} // namespace qm::linklabel
