#include "UserMessage.h"

#include <iostream>

namespace qm {
namespace {

void presentOnStandardError(const UserMessage &message) {
    std::cerr << (message.caption.empty() ? "" : message.caption + ": ") << message.text << "\n";
}

MessagePresenter &currentPresenter() {
    static MessagePresenter presenter = presentOnStandardError;
    return presenter;
}

} // namespace

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    MessagePresenter previous = std::move(currentPresenter());
    currentPresenter() = presenter ? std::move(presenter) : MessagePresenter(presentOnStandardError);
    return previous;
}

void showMessage(const std::string &text, MessageIcon icon, const std::string &caption) {
    currentPresenter()({text, icon, caption});
}

} // namespace qm
