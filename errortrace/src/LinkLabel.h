#pragma once
// The dialog's link to the maker's web site: the hyperlink label Pennacor of the control library
// Tessavel, which opens the address through the desktop's handler when clicked.

#include <QColor>
#include <QFont>
#include <QString>
#include <QWidget>

namespace qm::morvida {

QWidget *makeLinkLabel(QWidget *parent, const QString &caption, const QString &address, const QFont &font,
                       const QColor &color);

} // namespace qm::morvida
