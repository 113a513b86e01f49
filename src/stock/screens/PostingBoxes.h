#pragma once
#include <functional>

class QLineEdit;

namespace tavrin {

class UserPrompt;

// Runs a posting of the movement or invoice screens. When it refuses its date or quantity
// box (PostingInputError), the message is shown, the focus goes to that box with its text
// as typed, and false is returned: nothing was posted.
bool postRefocusingBadBox(UserPrompt &prompt, const std::function<void()> &posting, QLineEdit *data,
                          QLineEdit *quantidade = nullptr);

} // namespace tavrin
