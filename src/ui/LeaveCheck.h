#pragma once
// What a field does when the operator leaves it (Tab, Enter along the chain, a click
// elsewhere; not a message box or another window taking the focus):
//
//     checkDateOnLeave(dataBox, ctx.prompt);        // an impossible date is reported, the cursor goes back
//     onLeave(quantBox, [quantBox] { quantBox->setText(numberBoxOr0(quantBox->text())); });
#include <QObject>

#include <functional>

class QLineEdit;

namespace tavrin {

class UserPrompt;

// Runs `step` after each real focus-out of `edit` (not again while it runs).
void onLeave(QLineEdit *edit, std::function<void()> step);

// A date box left holding a text that is not a date: the date parser's message, and the
// cursor back in the box. An empty box is no error.
void checkDateOnLeave(QLineEdit *edit, UserPrompt &prompt);

} // namespace tavrin
