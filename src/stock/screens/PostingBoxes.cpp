/*
 * Turns a posting's refusal of its input into a message and a selected box, so that typing
 * replaces the bad value; other exceptions pass on to the caller, and a null box gets the message
 * alone.
 */
#include "stock/screens/PostingBoxes.h"

#include "stock/Movement.h"
#include "ui/UserPrompt.h"

#include <QLineEdit>

namespace tavrin {

bool postRefocusingBadBox(UserPrompt &prompt, const std::function<void()> &posting, QLineEdit *data,
                          QLineEdit *quantidade)
{
    try {
        posting();
        return true;
    } catch (const PostingInputError &e) {
        prompt.message(e.text());
        QLineEdit *box = e.box() == PostingInputError::Box::Data ? data : quantidade;
        if (box) {
            box->setFocus(Qt::OtherFocusReason);
            box->selectAll();
        }
        return false;
    }
}

} // namespace tavrin
