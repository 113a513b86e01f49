/*
 * Runs a child screen modally and gives back its result code.
 */
#include "ui/AppContext.h"

#include "ui/QtUserPrompt.h"

#include <QDialog>

namespace tavrin {

int ScreenOpener::open(QDialog &screen)
{
    ReturnFocus focus;
    return screen.exec();
}

} // namespace tavrin
