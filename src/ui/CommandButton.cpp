#include "ui/CommandButton.h"

#include <QPushButton>

namespace tavrin {

QPushButton *commandButton(QWidget *parent, const QString &text, const QString &objectName, const QString &hint)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

} // namespace tavrin
