/*
 * Builds one multi-size icon from PNGs in the Qt resources and makes it the application's default
 * window icon.
 */
#include "ui/ProgramIcon.h"

#include <QApplication>

namespace tavrin {

QIcon programIcon()
{
    QIcon icon;
    for (const int size : {16, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/tavrin-%1.png").arg(size), QSize(size, size));
    return icon;
}

void installProgramIcon()
{
    QApplication::setWindowIcon(programIcon());
}

} // namespace tavrin
