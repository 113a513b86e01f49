#pragma once
// The push button of a screen's command: named for the tests, never the dialog's default
// button (Enter presses the focused button, or moves along the screen's chain), with an
// optional hint.
#include <QString>

class QPushButton;
class QWidget;

namespace tavrin {

QPushButton *commandButton(QWidget *parent, const QString &text, const QString &objectName,
                           const QString &hint = QString());

} // namespace tavrin
