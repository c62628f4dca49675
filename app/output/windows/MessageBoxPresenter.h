#pragma once
// Shows the program's messages and Yes/No questions (UserMessage.h) as message boxes, over the
// active window, with the program's title as caption unless a message names its own.

namespace qm::output {

void installMessageBoxPresenter();

} // namespace qm::output
