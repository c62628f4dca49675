/*
 * Routes messages and yes/no questions to whichever presenters are installed. Both live in
 * function-local statics, so a presenter set once serves every later call in the program, and each
 * setter hands back the one it replaced.
 */
#include "common/UserMessage.h"

#include "qm/TerminalText.h"

#include <iostream>

namespace qm {
namespace {

void presentOnStandardError(const UserMessage &message) {
    std::cerr << terminalSafe((message.caption.empty() ? "" : message.caption + ": ") + message.text) << "\n";
}

MessagePresenter &currentPresenter() {
    static MessagePresenter presenter = presentOnStandardError;
    return presenter;
}

QuestionPresenter &currentQuestionPresenter() {
    static QuestionPresenter presenter;
    return presenter;
}

} // namespace

MessagePresenter setMessagePresenter(MessagePresenter presenter) {
    MessagePresenter previous = std::move(currentPresenter());
    // An empty presenter brings standard error back, so the stored function can be called without
    // a test. The assignment is also needed because the line above moved the old value out.
    currentPresenter() = presenter ? std::move(presenter) : MessagePresenter(presentOnStandardError);
    return previous;
}

void showMessage(const std::string &text, MessageIcon icon, const std::string &caption) {
    currentPresenter()({text, icon, caption});
}

QuestionPresenter setQuestionPresenter(QuestionPresenter presenter) {
    QuestionPresenter previous = std::move(currentQuestionPresenter());
    // Here an empty presenter is stored as it is: askYesNo tests for it and falls back to the
    // message presenter.
    currentQuestionPresenter() = std::move(presenter);
    return previous;
}

bool askYesNo(const std::string &text, MessageIcon icon, const std::string &caption) {
    const UserMessage message{text, icon, caption};
    if (const QuestionPresenter &presenter = currentQuestionPresenter()) return presenter(message);
    currentPresenter()(message);
    return false;
}

} // namespace qm
