/*
 * Builds the link with its text, address and look as a child of `parent`, whose destruction also
 * deletes it under Qt's ownership rule.
 */
#include "LinkLabel.h"

#include "qm/linklabel/Pennacor.h"

namespace qm::morvida {

QWidget *makeLinkLabel(QWidget *parent, const QString &caption, const QString &address, const QFont &font,
                       const QColor &color) {
    auto *label = new qm::linklabel::Pennacor(parent);
    label->setCaption(caption);
    label->setUrl(address);
    label->setFont(font);
    label->setForeColor(qm::linklabel::fromQColor(color));
    return label;
}

} // namespace qm::morvida
