#include "ui/AppContext.h"

#include <QDialog>

namespace tavrin {

int ScreenOpener::open(QDialog &screen) { return screen.exec(); }

} // namespace tavrin
