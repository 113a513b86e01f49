/*
 * Filters the key presses of a set of fields and sends the focus wherever the `next` function says
 * when Enter is pressed. The target is asked for at each key press, so the route can follow what
 * the fields hold at that moment.
 */
#include "ui/EnterRoute.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

namespace tavrin {

EnterRoute::EnterRoute(QObject *parent, const QList<QWidget *> &fields, std::function<QWidget *(QWidget *)> next)
    : QObject(parent), next_(std::move(next))
{
    for (QWidget *w : fields) {
        fields_ << w;
        w->installEventFilter(this);
    }
}

bool EnterRoute::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<QKeyEvent *>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    auto *from = qobject_cast<QWidget *>(watched);
    if (!from || !fields_.contains(QPointer<QWidget>(from)))
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(from); combo && combo->view()->isVisible())
        return false; // Enter chooses in an open list
    QWidget *to = next_(from);
    if (to && to->isEnabled() && to->isVisible()) {
        // isRealFocusOut() accepts the Tab reason, so a CodeField left this way still fires.
        to->setFocus(Qt::TabFocusReason);
        if (auto *edit = qobject_cast<QLineEdit *>(to))
            edit->selectAll();
    }
    // Consumed even when the target is null, disabled or hidden; otherwise Enter would go on to
    // the field and the dialog's default button.
    return true;
}

} // namespace tavrin
