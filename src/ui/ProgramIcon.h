#pragma once
#include <QIcon>

namespace tavrin {

// The program's icon at every size rendered at build time (16 to 256 pixels).
QIcon programIcon();
// Gives every window of the program that icon.
void installProgramIcon();

} // namespace tavrin
