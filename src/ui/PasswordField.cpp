#include "ui/PasswordField.h"

#include <QLineEdit>

namespace tavrin {

void makePasswordField(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    // 42 is '*'; the style sheet is the one place Qt lets a widget choose its mask.
    edit->setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));
}

} // namespace tavrin
