/*
 * Builds a command's push button and applies the focus and Enter behaviour its style asks for.
 */
#include "ui/CommandButton.h"

#include <QPushButton>

namespace tavrin {

QPushButton *commandButton(QWidget *parent, const QString &text, const QString &objectName, const QString &hint,
                           ButtonStyle style)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    // Qt makes a button placed in a dialog auto-default, which would let Enter press it from
    // another field.
    if (!style.enterPresses)
        b->setAutoDefault(false);
    if (style.tabFocusOnly)
        b->setFocusPolicy(Qt::TabFocus);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace tavrin
