/*
 * Connects the program's message and question hooks to Qt message boxes. Both callbacks go through
 * one helper, which maps the icon, picks the caption and blocks until the user has answered. A box
 * needs a QApplication, so one must exist before the first message is shown.
 */
#include "output/windows/MessageBoxPresenter.h"

#include "common/AppInfo.h"
#include "common/UserMessage.h"

#include <QApplication>
#include <QMessageBox>

namespace qm::output {

namespace {

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Returns the button that closed the box, which the message callback ignores and the question
// callback compares with Yes.
QMessageBox::StandardButton present(const UserMessage &message, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) {
    const std::string &caption = message.caption.empty() ? AppTitle() : message.caption;
    QMessageBox box(boxIcon(message.icon), QString::fromStdString(caption), QString::fromStdString(message.text),
                    buttons, QApplication::activeWindow());
    // The default button is the one Enter presses.
    box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

} // namespace

void installMessageBoxPresenter() {
    setMessagePresenter([](const UserMessage &message) { present(message, QMessageBox::Ok, QMessageBox::Ok); });
    // Anything but Yes counts as a no, Escape included.
    setQuestionPresenter([](const UserMessage &message) {
        return present(message, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes) == QMessageBox::Yes;
    });
}

} // namespace qm::output
