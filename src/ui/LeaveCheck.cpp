/*
 * Runs a step when an edit loses the focus, by means of an event filter that is the edit's child
 * and is deleted with it. The date check is one such step. The filter never consumes the event, so
 * the edit still does its own focus-out work.
 */
#include "ui/LeaveCheck.h"

#include "data/Helpers.h"
#include "ui/CodeField.h"
#include "ui/Fields.h"
#include "ui/UserPrompt.h"

#include <QFocusEvent>
#include <QLineEdit>

namespace tavrin {

namespace {
class LeaveFilter : public QObject {
public:
    LeaveFilter(QLineEdit *edit, std::function<void()> step) : QObject(edit), edit_(edit), step_(std::move(step))
    {
        edit->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == edit_ && event->type() == QEvent::FocusOut && !running_ &&
            isRealFocusOut(static_cast<QFocusEvent *>(event)) && edit_->window()->isVisible()) {
            // A message box or a focus change inside the step can bring another focus-out; the
            // flag keeps it from starting the step again.
            running_ = true;
            step_();
            running_ = false;
        }
        return false;
    }

private:
    QLineEdit *edit_;
    std::function<void()> step_;
    bool running_ = false;
};
} // namespace

void onLeave(QLineEdit *edit, std::function<void()> step)
{
    new LeaveFilter(edit, std::move(step));
}

void checkDateOnLeave(QLineEdit *edit, UserPrompt &prompt)
{
    // `prompt` is held by reference, so it must outlive the edit.
    onLeave(edit, [edit, &prompt] {
        const QString text = dateFieldText(edit);
        if (text.isEmpty() || parseDate(text))
            return;
        prompt.message(invalidDateMessage(text));
        edit->setFocus(Qt::OtherFocusReason);
    });
}

} // namespace tavrin
