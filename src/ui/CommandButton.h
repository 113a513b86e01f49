#pragma once
// The push button of a screen's command: named for the tests, with an optional hint. By
// default it is never the dialog's default button (Enter presses the focused button, or moves
// along the screen's chain).
#include <QString>

class QPushButton;
class QWidget;

namespace tavrin {

struct ButtonStyle {
    // Keeps Qt's dialog behaviour: in a dialog, the focused button is the default one and
    // Enter anywhere presses it.
    bool enterPresses = false;
    // Takes the focus by Tab only, never by a click: for buttons that work on the field being
    // typed.
    bool tabFocusOnly = false;
};

QPushButton *commandButton(QWidget *parent, const QString &text, const QString &objectName,
                           const QString &hint = QString(), ButtonStyle style = {});

} // namespace tavrin
