#pragma once
// Filling and selecting the dialog's lists: sorted insertion (case ignored, as sorted list boxes
// order), selecting the entry that begins with a text, and selecting by item data.

#include <QComboBox>
#include <QListWidget>
#include <QString>
#include <QVariant>

namespace qm::options::windows {

inline void addSorted(QComboBox &list, const QString &text, const QVariant &data = {}) {
    int at = 0;
    while (at < list.count() && QString::compare(list.itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
    list.insertItem(at, text, data);
}

inline void addSorted(QListWidget &list, const QString &text) {
    int at = 0;
    while (at < list.count() && QString::compare(list.item(at)->text(), text, Qt::CaseInsensitive) <= 0) ++at;
    list.insertItem(at, text);
}

// The first entry whose item data is `number`; -1 when none.
inline int indexOfNumber(const QComboBox &list, int number) {
    for (int i = 0; i < list.count(); ++i)
        if (list.itemData(i).toInt() == number) return i;
    return -1;
}

} // namespace qm::options::windows
