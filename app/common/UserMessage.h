#pragma once
// Messages to the user (the message boxes of the program). Windows install a presenter that
// shows a real message box; without a screen the message goes to standard error and the
// default button answers: OK for a message, No for a question.

#include <functional>
#include <string>

namespace qm {

enum class MessageIcon { None, Information, Warning, Critical, Question };

struct UserMessage {
    std::string text;
    MessageIcon icon = MessageIcon::None;
    std::string caption;
};

using MessagePresenter = std::function<void(const UserMessage &)>;

MessagePresenter setMessagePresenter(MessagePresenter presenter);
void showMessage(const std::string &text, MessageIcon icon = MessageIcon::None, const std::string &caption = {});

// A question with Yes and No buttons; true for Yes. Without a question presenter the question
// goes to the message presenter (standard error, or what a test installed) and answers No.
using QuestionPresenter = std::function<bool(const UserMessage &)>;
QuestionPresenter setQuestionPresenter(QuestionPresenter presenter);
bool askYesNo(const std::string &text, MessageIcon icon = MessageIcon::Question, const std::string &caption = {});

} // namespace qm
