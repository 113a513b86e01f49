#pragma once
// A posting that refuses what one of the screen's boxes holds puts the cursor back in that
// box, with the text as typed. The refusal is the rule's own error type, which says which box
// it refuses: `box()` is `BoxError::Box::Data` (the date box) or another (the quantity box).
//
//     if (!postRefocusingBadBox<PostingInputError>(ctx_.prompt, [&] { post(); }, data_, quantidade_))
//         return;
#include "ui/UserPrompt.h"

#include <QLineEdit>

#include <functional>

namespace tavrin {

// Runs `posting`. When it throws BoxError, the message is shown, the focus goes to the box it
// names (`data`, or `quantidade`) with its text selected, and false is returned: nothing was
// posted.
template <class BoxError>
bool postRefocusingBadBox(UserPrompt &prompt, const std::function<void()> &posting, QLineEdit *data,
                          QLineEdit *quantidade = nullptr)
{
    try {
        posting();
        return true;
    } catch (const BoxError &e) {
        prompt.message(e.text());
        QLineEdit *box = e.box() == BoxError::Box::Data ? data : quantidade;
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return false;
    }
}

} // namespace tavrin
